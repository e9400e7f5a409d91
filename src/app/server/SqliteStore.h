// The embedded store: one SQLite file in write-ahead-log mode, for a single server process.
// Each request thread reads on a connection of its own (readers never wait for each other
// or for the writer); writes take one writer lock and a short immediate transaction, and
// score uploads are committed in batches by one writer thread. Since every write passes
// through this one process, each board's order is kept in memory (RankIndex, built from the
// scores at open): an upload writes only its score row, and ranks are read from memory. An
// in-memory store has a single connection.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/server/ConnectionPool.h"
#include "app/server/RankIndex.h"
#include "app/server/ServerStore.h"
#include "app/server/StoreSql.h"
#include "app/server/UploadQueue.h"

namespace server {

class SqliteStore : public ServerStore {
 public:
  // An empty path keeps everything in memory. Check ok() before use.
  SqliteStore(const std::filesystem::path& file, int connections);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  bool ok() const { return error_.empty(); }
  // The file is held by another server.
  bool inUse() const { return inUse_; }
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
  // The file has one server (its lock), so every write to it passes here. A file no longer
  // the one opened has none: its answers must come from the failing store.
  std::int64_t ChangeStamp() override { return Intact() ? changes_.load(std::memory_order_acquire) : -1; }
  bool Ping() override;
  bool PublishWordList(const std::string& text) override;
  std::int64_t WordListVersion() override;
  std::optional<std::string> WordListText(std::int64_t& version) override;

  class Connection;

 private:
  class Lease;
  friend class Lease;
  // One transaction for every upload queued while the previous one committed.
  void CommitUploads(const std::vector<QueuedUpload*>& batch);
  void WriteUploads(Connection& c, const std::vector<QueuedUpload*>& batch);
  std::unique_ptr<Connection> Open();
  // A board's number; make: create the board when it is missing (needs the writer lock).
  std::optional<std::int64_t> BoardNumber(Connection& c, Realm realm, const Board& board, bool make);
  // Builds the boards' orders from the stored scores: every board, or the one given.
  bool LoadRanks(Connection& c, std::optional<std::int64_t> board);
  // Each board the player has a score on reads differently now.
  void BumpBoardsOf(std::int64_t id);

  // True when a commit went through and what it wrote is in the file that was opened.
  bool Durable(bool committed);
  // The file at the path is still the one opened (not deleted, replaced or moved, its
  // write-ahead log in place); once not, every call fails until the server restarts.
  // now: look at the file again even when it was looked at a moment ago.
  bool Intact(bool now = false);

  std::filesystem::path file_;
  // An open descriptor of the file: its lock keeps other servers off, its inode tells
  // whether the path still names it. Closed after every connection (declared before the
  // pool), since closing a descriptor drops the process's SQLite locks on the file.
  struct Guard {
    int fd = -1;
    ~Guard();
  } guard_;
  std::string walFile_;
  ino_t walInode_ = 0;
  std::atomic<bool> lost_{false};
  std::atomic<std::int64_t> changes_{0};     // commits so far (see ChangeStamp)
  std::atomic<std::int64_t> lastIntact_{0};  // steady-clock ticks of the last good look
  std::mutex lostMutex_;
  std::string lostWhy_;
  bool inUse_ = false;
  std::string openError_;  // why the last Open failed
  ConnectionPool<Connection> pool_;
  // The upload writer's own connection (a file's store only): its page cache stays warm, since
  // SQLite drops a connection's cache whenever another one commits.
  std::unique_ptr<Connection> uploader_;
  // One writer at a time: SQLite allows no more, and waiting here is cheaper than its
  // busy-retry sleeps.
  std::mutex writer_;
  BoardNumbers boards_;
  // Each board's order and its version (see ServerStore::Top), changed only under the writer
  // lock and only once what changed is committed; readers take the shared side.
  struct Ranked {
    RankIndex index;
    std::int64_t version = 1;
  };
  std::shared_mutex ranksMutex_;
  std::unordered_map<std::int64_t, Ranked> ranks_;
  // Copies the write-ahead log back into the file off the request path: a checkpoint waits
  // for the disk, and a writer that ran it would hold every upload up. Once the log passes
  // its limit it is started over, holding the writers only for what the last copy missed.
  void Checkpoints();
  std::mutex checkpointMutex_;
  std::condition_variable checkpointStop_;
  bool stopping_ = false;
  std::thread checkpointer_;
  std::string error_;
  // Last: its writer thread stops before anything it uses goes.
  std::unique_ptr<UploadQueue> uploads_;
};

}  // namespace server
