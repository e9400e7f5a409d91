// The reference services' storage: players, leaderboards per season, bonus accounts, used
// payout signatures and the word list, behind one interface with two kinds of store: an
// embedded SQLite file (one server process) and PostgreSQL (any number of server processes
// on one database). What an instance keeps of its own is only what the store's changes keep
// true: the SQLite server, the file's one writer, keeps each board's order in memory; the
// PostgreSQL instances keep answers and players while the database reports no write. Every
// statement is prepared once with bound parameters; texts are stored and
// returned byte for byte as they were sent. Safe to call from any number of request threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

struct RankView {
  RankRow mine;
  std::vector<RankRow> rows;
  std::int64_t version = -1;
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
enum class Realm { Gateway,
                   Account };

// How a player's own rank is found at any board size: besides the board's index (best
// first, for the top rows), the store keeps how many scores fall in each score bucket, at six
// bucket widths (256, 256^2, ... 256^6 points). An own rank is the sum of the buckets above the
// player's inside the next wider bucket (at most 256 rows per width) plus the better scores
// inside the player's own narrowest bucket: a few hundred index entries, whatever the board
// holds, where counting the better scores themselves would walk up to all of them.
inline constexpr int kRankLevels = 6;
inline constexpr int kRankShift = 8;

// How a stored upload went: the player's best, or nullopt with why it was not stored.
using UploadDone = std::function<void(std::optional<std::int64_t> best, const std::string& failure)>;

class ServerStore {
 public:
  virtual ~ServerStore() = default;

  // Finds the player of (source, source id, game) or makes one named defaultName.
  virtual std::optional<Player> Register(Realm realm, const std::string& source, const std::string& sourceId,
                                         const std::string& game, const std::string& defaultName) = 0;
  virtual std::optional<Player> FindPlayer(Realm realm, std::int64_t id) = 0;
  virtual std::optional<Player> ChangeProfile(Realm realm, std::int64_t id, const ProfileChange& change) = 0;

  // Keeps the player's best score on the board; returns that best. Concurrent uploads of one
  // player never lose the best of them.
  virtual std::optional<std::int64_t> UploadScore(Realm realm, const Board& board, std::int64_t id,
                                                  std::int64_t score) = 0;
  // The same without waiting for the commit where the store can: done runs once, on whichever
  // thread finished the upload (here: at once, on the calling thread).
  virtual void UploadScoreLater(Realm realm, const Board& board, std::int64_t id, std::int64_t score,
                                UploadDone done);
  // Rows [offset, offset + limit) by score (higher first; ties by the older player). With
  // version: the board's version the rows belong to (see BoardVersion), or -1 when unknown.
  virtual std::vector<RankRow> Top(Realm realm, const Board& board, std::int64_t offset, std::int64_t limit,
                                   std::int64_t* version = nullptr) = 0;
  // The player's own row; rank 0 and score 0 when the player has no score on the board.
  // Nullopt for an unknown player or a storage failure. With version: as for Top, read
  // together with the row.
  virtual std::optional<RankRow> OwnRank(Realm realm, const Board& board, std::int64_t id,
                                         std::int64_t* version = nullptr) = 0;

  // The player's own row and the rows [offset, offset + limit) as of one moment, with the
  // board's version then (-1 when the board has no rows yet). Nullopt as for OwnRank.
  virtual std::optional<RankView> View(Realm realm, const Board& board, std::int64_t offset, std::int64_t limit,
                                       std::int64_t id) = 0;

  // The player's best score over every board of the realm; 0 without any.
  virtual std::int64_t BestScore(Realm realm, std::int64_t id) = 0;

  // Many scores at once, for seeding tests and benchmarks: players named "玩家N" with random
  // scores (in a fresh store their ids are 1..count).
  virtual bool SeedScores(Realm realm, const Board& board, std::int64_t count, std::uint64_t seed) = 0;

  // Bonus accounts belong to account-server players.
  virtual std::optional<BonusAccount> Bonus(std::int64_t userId) = 0;
  // What the account could still be paid; nullopt when there is no such account-server
  // player.
  virtual std::optional<std::int64_t> BonusAvailable(std::int64_t userId) = 0;
  // Records a pending payout when the account can afford it, keeping the sign with its
  // (user, amount). A sign already kept for another (user, amount) is refused; the same
  // request while its payout is still pending answers the account without paying again; once
  // that payout is settled or deleted the pair may be paid again. Nullopt with reason
  // otherwise ("unknown user", "amount not available", "sign belongs to another payout",
  // "storage error").
  virtual std::optional<BonusAccount> TakeBonus(std::int64_t userId, std::int64_t amount, bool isOpen,
                                                const std::string& sign, std::string& reason) = 0;
  virtual std::optional<BonusAccount> DeletePendingBonus(std::int64_t userId) = 0;

  // A number that changes whenever this store commits a write, read without asking the
  // database; -1 where that cannot be known so. Where other instances write too, their
  // writes move it within a bound the store states.
  virtual std::int64_t ChangeStamp() { return -1; }

  // The store answers a trivial query now (for health checks).
  virtual bool Ping() = 0;

  // The word list every instance checks texts against: Publish stores a list when it differs
  // from the stored one (a new version); WordListVersion is cheap, WordListText reads it.
  // Version 0: none stored.
  virtual bool PublishWordList(const std::string& text) = 0;
  virtual std::int64_t WordListVersion() = 0;
  virtual std::optional<std::string> WordListText(std::int64_t& version) = 0;
};

// Storage failures of the calling thread: a store notes why a call failed (the database
// down or frozen, the file gone), so a caller can tell "not there" from "could not look".
void NoteStoreFailure(std::string reason);
// Why a store call failed since the last ClearStoreFailure on this thread; empty: none did.
const std::string& StoreFailure();
void ClearStoreFailure();

// Where the store lives: "sqlite:PATH" (an empty PATH or ":memory:" keeps it in memory) or a
// PostgreSQL connection URI ("postgresql://..." or "postgres://..."). connections: how many
// database connections the store may hold open. Null with a one-line error when the store
// cannot be opened or its schema cannot be brought up to date.
// timeout: the longest a database statement or connection attempt may take. inUse: set when
// the store is held by another server (an SQLite file).
std::unique_ptr<ServerStore> OpenStore(const std::string& location, int connections, std::string& error,
                                       std::chrono::milliseconds timeout = std::chrono::milliseconds(5000),
                                       bool* inUse = nullptr);

// Bucket of a score at a level (0: the narrowest).
inline std::int64_t RankBucket(std::int64_t score, int level) { return score >> (kRankShift * (level + 1)); }

}  // namespace server
