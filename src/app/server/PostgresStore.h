// The shared store: one PostgreSQL database that any number of server processes use at once.
// A pool of connections, each with every statement prepared once. Score uploads wait in a
// queue whose writer sends what waited as one call of a function in the database, one
// transaction and one round trip for the whole batch, and answers each upload only once it is
// committed. Each writer counts in rows of its own (a slot), so instances do not queue for
// one another's row locks. The schema is brought up to date at start-up
// under an advisory lock, so instances that start together migrate once.
// Change stamp: a watcher asks the database every few milliseconds whether any transaction
// ended since it last asked (other instances write too); the stamp moves then and after each of
// this instance's own writes, so a read cached under it is at most kStampFreshFor old and this
// instance's own writes are seen at once. When the watcher falls behind the stamp is -1.
// Players found are kept the same way, against a count of profile changes the database keeps.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/server/ConnectionPool.h"
#include "app/server/ServerStore.h"
#include "app/server/StoreSql.h"
#include "app/server/UploadQueue.h"

namespace server {

class PostgresStore : public ServerStore {
 public:
  // uri: a libpq connection URI or key=value text. timeout: the longest a statement or a
  // connection attempt may take (a frozen database must not hold a request for ever). Check
  // ok() before use.
  PostgresStore(const std::string& uri, int connections,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  std::optional<Player> Register(Realm realm, const std::string& source, const std::string& sourceId,
                                 const std::string& game, const std::string& defaultName) override;
  std::optional<Player> FindPlayer(Realm realm, std::int64_t id) override;
  std::optional<Player> ChangeProfile(Realm realm, std::int64_t id, const ProfileChange& change) override;
  std::optional<std::int64_t> UploadScore(Realm realm, const Board& board, std::int64_t id,
                                          std::int64_t score) override;
  void UploadScoreLater(Realm realm, const Board& board, std::int64_t id, std::int64_t score,
                        UploadDone done) override;
  std::vector<RankRow> Top(Realm realm, const Board& board, std::int64_t offset, std::int64_t limit,
                           std::int64_t* version) override;
  std::optional<RankRow> OwnRank(Realm realm, const Board& board, std::int64_t id, std::int64_t* version) override;
  std::optional<RankView> View(Realm realm, const Board& board, std::int64_t offset, std::int64_t limit,
                               std::int64_t id) override;
  std::int64_t BestScore(Realm realm, std::int64_t id) override;
  bool SeedScores(Realm realm, const Board& board, std::int64_t count, std::uint64_t seed) override;
  std::optional<BonusAccount> Bonus(std::int64_t userId) override;
  std::optional<std::int64_t> BonusAvailable(std::int64_t userId) override;
  std::optional<BonusAccount> TakeBonus(std::int64_t userId, std::int64_t amount, bool isOpen, const std::string& sign,
                                        std::string& reason) override;
  std::optional<BonusAccount> DeletePendingBonus(std::int64_t userId) override;
  std::int64_t ChangeStamp() override;
  bool Ping() override;
  bool PublishWordList(const std::string& text) override;
  std::int64_t WordListVersion() override;
  std::optional<std::string> WordListText(std::int64_t& version) override;

  class Connection;

  // How old a change another instance made may be when a read cached before it is still
  // served; past it without news from the database the stamp is -1.
  static constexpr std::chrono::milliseconds kStampFreshFor{100};

 private:
  using Lease = ConnectionPool<Connection>::Lease;
  // migrate: bring the schema up to date first (the store's first connection).
  std::unique_ptr<Connection> Open(std::string* error, bool migrate, std::chrono::milliseconds timeout);
  bool Migrate(Connection& c);
  // A board's number (boards are never renamed or removed, so numbers are remembered);
  // make: create the board when it is missing.
  std::optional<std::int64_t> BoardId(Connection& c, Realm realm, const Board& board, bool make);
  // Stores one queue's batch (UploadQueue::Commit).
  void CommitUploads(const std::vector<QueuedUpload*>& batch);
  // The change stamp's watcher (see the top).
  void Watch();
  // After a write of this instance, before its caller hears of it.
  void Changed() { changes_.fetch_add(1, std::memory_order_acq_rel); }
  // Changed() when a write call ends, however it ends; profiles: it may have changed one.
  struct WriteDone {
    explicit WriteDone(PostgresStore& s, bool profile = false) : store(s), profiles(profile) {}
    ~WriteDone() {
      if (profiles) store.profileChanges_.fetch_add(1, std::memory_order_acq_rel);
      store.Changed();
    }
    WriteDone(const WriteDone&) = delete;
    WriteDone& operator=(const WriteDone&) = delete;
    PostgresStore& store;
    const bool profiles;
  };
  // As ChangeStamp, for players' profiles only (uploads leave it).
  std::int64_t ProfileStamp() const;
  void KeepPlayer(Realm realm, std::int64_t stamp, const Player& p);

  const std::string uri_;
  const std::chrono::milliseconds timeout_;
  ConnectionPool<Connection> pool_;
  BoardNumbers boards_;
  std::string error_;

  std::atomic<std::int64_t> changes_{0};
  std::atomic<std::int64_t> profileChanges_{0};
  // Players as last read by realm, each with the profile stamp it was read under: an upload's
  // check of its player is answered from here while no profile changed.
  struct KeptPlayer {
    std::int64_t stamp;
    Player player;
  };
  std::mutex playersMutex_;
  std::unordered_map<std::int64_t, KeptPlayer> players_[2];
  std::size_t playerBytes_ = 0;
  // When the watcher's last answered question was asked (steady clock, ns); 0: never.
  std::atomic<std::int64_t> heardAt_{0};
  std::mutex watchMutex_;
  std::condition_variable watchStop_;
  bool stopping_ = false;
  std::thread watcher_;
  // Last: its writer still commits what waits when it goes, with everything above.
  std::unique_ptr<UploadQueue> uploads_;
};

}  // namespace server
