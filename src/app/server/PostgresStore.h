// The shared store: one PostgreSQL database that any number of server processes use at once.
// A pool of connections, each with every statement prepared once; a score upload is one call
// of a function in the database, so its row locks are held for one round trip only. The
// schema is brought up to date at start-up under an advisory lock, so instances that start
// together migrate once.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "app/server/ConnectionPool.h"
#include "app/server/ServerStore.h"
#include "app/server/StoreSql.h"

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
  bool Ping() override;
  bool PublishWordList(const std::string& text) override;
  std::int64_t WordListVersion() override;
  std::optional<std::string> WordListText(std::int64_t& version) override;

  class Connection;

 private:
  using Lease = ConnectionPool<Connection>::Lease;
  // migrate: bring the schema up to date first (the store's first connection).
  std::unique_ptr<Connection> Open(std::string* error, bool migrate);
  bool Migrate(Connection& c);
  // A board's number (boards are never renamed or removed, so numbers are remembered);
  // make: create the board when it is missing.
  std::optional<std::int64_t> BoardId(Connection& c, Realm realm, const Board& board, bool make);

  const std::string uri_;
  const std::chrono::milliseconds timeout_;
  ConnectionPool<Connection> pool_;
  BoardNumbers boards_;
  std::string error_;
};

}  // namespace server
