// The reference services' storage: players, leaderboards and bonus accounts in one SQLite
// database (a file in the data folder, or memory). Every statement is prepared with bound
// parameters; texts are stored and returned byte for byte as they were sent. Safe to call
// from the server's request threads: one connection behind one mutex.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace server {

using OptText = std::optional<std::string>;

struct Player {
  std::int64_t id = 0;
  bool isNew = false;
  OptText name, image, phone, props, skins;
  std::int64_t sex = 0, exp = 0, gold = 0, diamonds = 0, gateAll = 0;
};

// The profile members a change request may set; absent ones stay as they are.
struct ProfileChange {
  OptText name, image, phone, props, skins;
  std::optional<std::int64_t> sex, exp;
};

struct RankRow {
  std::int64_t rank = 0;  // 1 for the best; 0 when the player has no score
  std::int64_t score = 0;
  Player player;
};

// Which leaderboard: the gateway's by game, season and check point; the account server's by
// rank type (its game and check point are fixed).
struct Board {
  std::string game, season, checkPoint;
};

struct BonusAccount {
  std::int64_t userId = 0;
  std::string nickName, headImage, shareCode, downloadUrl;
  std::int64_t maxAmount = 0, totalAmount = 0, pendingAmount = 0;
};

// The two kinds of player records live apart: gateway players and account-server players.
enum class Realm { Gateway, Account };

class ServerStore {
 public:
  // An empty path keeps everything in memory. Check ok() before use.
  explicit ServerStore(const std::filesystem::path& file);
  ~ServerStore();
  ServerStore(const ServerStore&) = delete;
  ServerStore& operator=(const ServerStore&) = delete;

  bool ok() const { return db_ != nullptr; }
  const std::string& error() const { return error_; }

  // Finds the player of (source, source id, game) or makes one named defaultName.
  std::optional<Player> Register(Realm realm, const std::string& source, const std::string& sourceId,
                                 const std::string& game, const std::string& defaultName);
  std::optional<Player> FindPlayer(Realm realm, std::int64_t id);
  std::optional<Player> ChangeProfile(Realm realm, std::int64_t id, const ProfileChange& change);

  // Keeps the player's best score on the board; returns that best.
  std::optional<std::int64_t> UploadScore(Realm realm, const Board& board, std::int64_t id, std::int64_t score);
  // Rows [offset, offset + limit) by score (higher first; ties by the older player).
  std::vector<RankRow> Top(Realm realm, const Board& board, std::int64_t offset, std::int64_t limit);
  // The player's own row; rank 0 and score 0 when the player has no score on the board.
  std::optional<RankRow> OwnRank(Realm realm, const Board& board, std::int64_t id);

  // The player's best score over every board of the realm; 0 without any.
  std::int64_t BestScore(Realm realm, std::int64_t id);

  // Many scores in one transaction, for seeding benchmarks: players id 1..count are made.
  bool SeedScores(Realm realm, const Board& board, std::int64_t count, std::uint64_t seed);

  // Bonus accounts belong to account-server players.
  std::optional<BonusAccount> Bonus(std::int64_t userId);
  // What the account could still be paid; nullopt when there is no such account-server
  // player.
  std::optional<std::int64_t> BonusAvailable(std::int64_t userId);
  // Records a pending payout when the account can afford it and the signature was never
  // used for a payout; the signature is then used up. Nullopt with reason otherwise
  // ("unknown user", "amount not available", "sign already used", "storage error").
  std::optional<BonusAccount> TakeBonus(std::int64_t userId, std::int64_t amount, bool isOpen, const std::string& sign,
                                        std::string& reason);
  std::optional<BonusAccount> DeletePendingBonus(std::int64_t userId);

 private:
  class RankIndex;
  bool Exec(const char* sql);
  // The board's rank index, built from the table on first use.
  RankIndex* Index(Realm realm, const Board& board);
  std::mutex mutex_;
  // Own ranks come from an in-memory order-statistics tree per board (logarithmic), since
  // counting the better scores in SQLite costs a walk over them.
  std::map<std::string, std::unique_ptr<RankIndex>> rankIndexes_;
  sqlite3* db_ = nullptr;
  std::string error_;
};

}  // namespace server
