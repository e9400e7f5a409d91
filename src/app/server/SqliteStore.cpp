#include "app/server/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <array>
#include <chrono>
#include <random>
#include <system_error>
#include <unordered_map>

#include "app/server/StoreSql.h"

namespace server {
namespace {

// The schema by version; a database is brought from its PRAGMA user_version to the last.
// Version 1 is the single-file layout of earlier servers, so their files carry over.
constexpr std::array<const char*, 4> kMigrations = {
    "CREATE TABLE IF NOT EXISTS players ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, realm INTEGER NOT NULL,"
    " source TEXT NOT NULL, source_id TEXT NOT NULL, game TEXT NOT NULL,"
    " name TEXT, image TEXT, phone TEXT, props TEXT, skins TEXT,"
    " sex INTEGER NOT NULL DEFAULT 0, exp INTEGER NOT NULL DEFAULT 0, gold INTEGER NOT NULL DEFAULT 0,"
    " diamonds INTEGER NOT NULL DEFAULT 0, gate_all INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE(realm, source, source_id, game));"
    "CREATE TABLE IF NOT EXISTS scores ("
    " realm INTEGER NOT NULL, game TEXT NOT NULL, season TEXT NOT NULL, check_point TEXT NOT NULL,"
    " user_id INTEGER NOT NULL, score INTEGER NOT NULL,"
    " PRIMARY KEY(realm, game, season, check_point, user_id)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS bonus_accounts ("
    " user_id INTEGER PRIMARY KEY, nick_name TEXT NOT NULL, head_image TEXT NOT NULL,"
    " share_code TEXT NOT NULL, download_url TEXT NOT NULL, max_amount INTEGER NOT NULL,"
    " total_amount INTEGER NOT NULL, pending_amount INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS bonus_payouts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL, amount INTEGER NOT NULL,"
    " is_open INTEGER NOT NULL, pending INTEGER NOT NULL DEFAULT 1);"
    "CREATE TABLE IF NOT EXISTS used_signs (sign TEXT PRIMARY KEY) WITHOUT ROWID;",

    // Boards by number with a version that changes with their top rows, scores by board, the
    // per-bucket counts for own ranks, and named settings (the word list).
    "CREATE TABLE boards (id INTEGER PRIMARY KEY, realm INTEGER NOT NULL, game TEXT NOT NULL, season TEXT NOT NULL,"
    " check_point TEXT NOT NULL, version INTEGER NOT NULL, UNIQUE(realm, game, season, check_point));"
    "CREATE TABLE board_scores (board_id INTEGER NOT NULL, user_id INTEGER NOT NULL, score INTEGER NOT NULL,"
    " PRIMARY KEY(board_id, user_id)) WITHOUT ROWID;"
    "CREATE INDEX board_scores_by_rank ON board_scores(board_id, score DESC, user_id);"
    "CREATE INDEX board_scores_by_user ON board_scores(user_id);"
    "CREATE TABLE rank_buckets (board_id INTEGER NOT NULL, level INTEGER NOT NULL, bucket INTEGER NOT NULL,"
    " n INTEGER NOT NULL, PRIMARY KEY(board_id, level, bucket)) WITHOUT ROWID;"
    "CREATE TABLE settings (name TEXT PRIMARY KEY, version INTEGER NOT NULL, value TEXT NOT NULL);"
    "INSERT INTO boards(realm, game, season, check_point, version)"
    " SELECT DISTINCT realm, game, season, check_point, 1 FROM scores;"
    "INSERT INTO board_scores(board_id, user_id, score) SELECT b.id, s.user_id, s.score FROM scores s"
    " JOIN boards b ON b.realm = s.realm AND b.game = s.game AND b.season = s.season AND b.check_point = s.check_point;"
    "DROP TABLE scores;",

    // Each payout sign with the (user, amount) it paid, and the sign of each payout.
    "ALTER TABLE used_signs ADD COLUMN user_id INTEGER;"
    "ALTER TABLE used_signs ADD COLUMN amount INTEGER;"
    "ALTER TABLE bonus_payouts ADD COLUMN sign TEXT;"
    "CREATE INDEX bonus_payouts_by_user ON bonus_payouts(user_id, amount);",

    // The boards' order is kept in memory (RankIndex), built from board_scores at open: an
    // upload rewrites its own score row and nothing else.
    "DROP INDEX IF EXISTS board_scores_by_rank;"
    "DROP TABLE IF EXISTS rank_buckets;",
};

// How large the write-ahead log may grow before the checkpoints start it over.
constexpr std::int64_t kLogLimit = std::int64_t{64} << 20;

// SQLite reads $N as a named parameter; ?N is its numbered form.
std::string ForSqlite(const char* sql) {
  // "$1" becomes "?1". Every dollar sign is replaced, also inside quotes, so a statement's text
  // must not hold one as data.
  std::string s(sql);
  for (char& c : s) {
    if (c == '$') c = '?';
  }
  return s;
}

const char* TextFor(Sql s) {
  // One writer at a time already: the row "lock" is the immediate transaction.
  if (s == Sql::LockBonus) return "SELECT 1 FROM bonus_accounts WHERE user_id=$1";
  return StatementText(s);
}

}  // namespace

class SqliteStore::Connection {
 public:
  explicit Connection(sqlite3* db) : db_(db) {}
  ~Connection() {
    // Statements go first: sqlite3_close refuses to close a handle that still has some. Slots
    // never used are null, which sqlite3_finalize ignores.
    for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* db() const { return db_; }
  // Prepared on first use, kept for the connection's life; null when it does not compile.
  sqlite3_stmt* Prepared(Sql s) {
    sqlite3_stmt*& slot = statements_[static_cast<std::size_t>(s)];
    if (!slot) sqlite3_prepare_v3(db_, ForSqlite(TextFor(s)).c_str(), -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr);
    return slot;
  }
  bool Exec(const char* sql, std::string* error = nullptr) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    NoteStoreFailure(std::string("SQLite: ") + (message ? message : "error"));
    if (error) *error = message ? message : "sqlite error";
    sqlite3_free(message);
    return false;
  }

 private:
  sqlite3* db_;
  std::array<sqlite3_stmt*, static_cast<std::size_t>(Sql::Count)> statements_{};
};

namespace {

using Connection = SqliteStore::Connection;

// One run of a prepared statement; reset (and its bindings cleared) when it goes.
class Query {
 public:
  // The statement belongs to the connection and is shared by every Query for the same Sql, so two
  // of them must not be alive at once on one connection. A statement that failed to prepare is
  // null here: binding then does nothing and the first Row or Run reports the failure.
  Query(Connection& c, Sql s) : db_(c.db()), stmt_(c.Prepared(s)) {}
  ~Query() {
    if (stmt_) {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& Bind(int i, std::int64_t v) {
    if (stmt_) sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Query& Bind(int i, const std::string& v) {
    if (stmt_) sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Query& Bind(int i, const OptText& v) {
    if (v) return Bind(i, *v);
    if (stmt_) sqlite3_bind_null(stmt_, i);
    return *this;
  }
  Query& Bind(int i, const std::optional<std::int64_t>& v) {
    if (v) return Bind(i, *v);
    if (stmt_) sqlite3_bind_null(stmt_, i);
    return *this;
  }
  // True while there is a row.
  bool Row() {
    rc_ = stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR;
    if (rc_ != SQLITE_ROW && rc_ != SQLITE_DONE) NoteStoreFailure(std::string("SQLite: ") + sqlite3_errmsg(db_));
    return rc_ == SQLITE_ROW;
  }
  // Runs a statement without rows; true when it succeeded.
  bool Run() {
    Row();
    return rc_ == SQLITE_DONE;
  }
  bool failed() const { return rc_ != SQLITE_ROW && rc_ != SQLITE_DONE; }
  int changes() const { return sqlite3_changes(db_); }

  bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  OptText Text(int col) const {
    if (IsNull(col)) return std::nullopt;
    // The length comes from SQLite rather than from a terminating zero, so embedded zero bytes
    // survive. An empty value gives a null pointer, which is why p is tested. The copy is needed
    // because the pointer dies with the next step or reset.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
    const int n = sqlite3_column_bytes(stmt_, col);
    return std::string(p ? p : "", static_cast<std::size_t>(n));
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  int rc_ = SQLITE_OK;
};

// A transaction that rolls back unless committed.
class Transaction {
 public:
  // BEGIN IMMEDIATE takes the database's write lock at the start. A plain BEGIN that reads first
  // and writes later could find that another process has written in between, and fail halfway.
  Transaction(Connection& c, bool write) : c_(c) { open_ = c_.Exec(write ? "BEGIN IMMEDIATE" : "BEGIN"); }
  ~Transaction() {
    if (open_) c_.Exec("ROLLBACK");
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  bool ok() const { return open_; }
  bool Commit() {
    if (!open_) return false;
    // Cleared before COMMIT so that the destructor does not roll back a second time. A failed
    // COMMIT can leave the transaction open, and the connection goes back to the pool, so it is
    // rolled back here.
    open_ = false;
    if (c_.Exec("COMMIT")) return true;
    c_.Exec("ROLLBACK");
    return false;
  }

 private:
  Connection& c_;
  bool open_ = false;
};

// Reads eleven neighbouring columns in this fixed order, starting at first. In TopIn the score is
// column 0, the player 1 to 11 and the version 12; in OwnRankIn the player is 0 to 10, followed by
// score, rank and version. A change to the column list of a statement must be matched here and in
// the callers' numbers.
Player ReadPlayer(const Query& q, int first) {
  Player p;
  p.id = q.Int(first);
  p.name = q.Text(first + 1);
  p.image = q.Text(first + 2);
  p.phone = q.Text(first + 3);
  p.props = q.Text(first + 4);
  p.skins = q.Text(first + 5);
  p.sex = q.Int(first + 6);
  p.exp = q.Int(first + 7);
  p.gold = q.Int(first + 8);
  p.diamonds = q.Int(first + 9);
  p.gateAll = q.Int(first + 10);
  return p;
}

// Does not tell a missing player from a failed read: both give nullopt.
std::optional<Player> FindIn(Connection& c, Realm realm, std::int64_t id) {
  Query q(c, Sql::FindPlayer);
  q.Bind(1, RealmId(realm)).Bind(2, id);
  if (!q.Row()) return std::nullopt;
  return ReadPlayer(q, 0);
}

std::optional<std::int64_t> BoardIn(Connection& c, Realm realm, const Board& b) {
  Query q(c, Sql::FindBoard);
  q.Bind(1, RealmId(realm)).Bind(2, b.game).Bind(3, b.season).Bind(4, b.checkPoint);
  if (!q.Row()) return std::nullopt;
  return q.Int(0);
}

// The lookup and the insert are separate statements; callers hold the writer lock, so no other
// thread of this store can add the board in between. The second BoardIn fetches the number of the
// new row.
std::optional<std::int64_t> MakeBoardIn(Connection& c, Realm realm, const Board& b) {
  if (std::optional<std::int64_t> id = BoardIn(c, realm, b)) return id;
  Query add(c, Sql::InsertBoard);
  add.Bind(1, RealmId(realm)).Bind(2, b.game).Bind(3, b.season).Bind(4, b.checkPoint);
  if (!add.Run()) return std::nullopt;
  return BoardIn(c, realm, b);
}

std::optional<BonusAccount> BonusIn(Connection& c, std::int64_t userId) {
  Query q(c, Sql::Bonus);
  q.Bind(1, userId);
  if (!q.Row()) return std::nullopt;
  BonusAccount a;
  a.userId = q.Int(0);
  a.nickName = q.Text(1).value_or("");
  a.headImage = q.Text(2).value_or("");
  a.shareCode = q.Text(3).value_or("");
  a.downloadUrl = q.Text(4).value_or("");
  a.maxAmount = q.Int(5);
  a.totalAmount = q.Int(6);
  a.pendingAmount = q.Int(7);
  return a;
}

// A bonus account opens on first sight of an account-server player.
std::optional<BonusAccount> BonusOrCreateIn(Connection& c, std::int64_t userId) {
  // May insert, so callers need a writing Lease. The player is looked up in the Account realm
  // only, and a gateway id without a matching account player gives nullopt.
  if (std::optional<BonusAccount> a = BonusIn(c, userId)) return a;
  std::optional<Player> p = FindIn(c, Realm::Account, userId);
  if (!p) return std::nullopt;
  Query add(c, Sql::AddBonus);
  add.Bind(1, userId).Bind(2, p->name.value_or("")).Bind(3, p->image.value_or("0")).Bind(4, "SP" + std::to_string(userId));
  add.Bind(5, kNewBonusMaxAmount);
  if (!add.Run()) return std::nullopt;
  return BonusIn(c, userId);
}

}  // namespace

// A connection borrowed for one store call; a writing call also holds the writer lock,
// taken first and released last.
class SqliteStore::Lease {
 public:
  Lease(SqliteStore& store, bool write)
      : writer_(write ? std::unique_lock(store.writer_) : std::unique_lock<std::mutex>()),
        intact_(store.Intact()),
        c_(store.pool_) {
    if (!c_) NoteStoreFailure("SQLite: cannot open " + store.file_.string());
  }

  // False when no connection could be had or the file is no longer the one opened.
  explicit operator bool() const { return intact_ && static_cast<bool>(c_); }
  Connection& operator*() { return *c_; }

 private:
  std::unique_lock<std::mutex> writer_;
  const bool intact_;
  ConnectionPool<Connection>::Lease c_;
};

bool SqliteStore::Durable(bool committed) {
  // Counted once the commit is visible to readers, before anyone hears of it.
  if (committed) changes_.fetch_add(1, std::memory_order_acq_rel);
  return committed && Intact(true);
}

SqliteStore::Guard::~Guard() {
  if (fd >= 0) ::close(fd);
}

bool SqliteStore::Intact(bool now) {
  if (file_.empty()) return true;
  if (lost_) {
    NoteStoreFailure(lostWhy_);
    return false;
  }
  // Before a call, a look a few milliseconds old will do; after a commit it must be fresh.
  const std::int64_t tick =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  constexpr std::int64_t kFresh = std::chrono::nanoseconds(std::chrono::milliseconds(20)).count();
  if (!now && tick - lastIntact_.load(std::memory_order_relaxed) < kFresh) return true;
  struct stat opened {
  }, named{}, wal{};
  std::string why;
  if (::fstat(guard_.fd, &opened) != 0 || opened.st_nlink == 0) {
    why = "was deleted";
  } else if (::stat(file_.c_str(), &named) != 0 || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev) {
    why = "was replaced or moved";
  } else if (walInode_ != 0 && (::stat(walFile_.c_str(), &wal) != 0 || wal.st_ino != walInode_)) {
    why = "lost its write-ahead log";
  }
  if (why.empty()) {
    lastIntact_.store(tick, std::memory_order_relaxed);
    return true;
  }
  std::lock_guard lock(lostMutex_);
  if (!lost_) {
    lostWhy_ = "SQLite: the database file " + file_.string() + " " + why + " while open; restart the server to reopen it";
    lost_ = true;
  }
  NoteStoreFailure(lostWhy_);
  return false;
}

// Looks in the boards_ cache first, then in the database. A board that is not found is not cached,
// because a later upload may create it. With make, the caller must hold a writing Lease.
std::optional<std::int64_t> SqliteStore::BoardNumber(Connection& c, Realm realm, const Board& board, bool make) {
  if (std::optional<std::int64_t> known = boards_.Find(realm, board)) return known;
  // Outside any transaction (make runs under the writer lock): a number is remembered only
  // once its board is committed.
  std::optional<std::int64_t> id = make ? MakeBoardIn(c, realm, board) : BoardIn(c, realm, board);
  if (id) boards_.Put(realm, board, *id);
  return id;
}

bool SqliteStore::LoadRanks(Connection& c, std::optional<std::int64_t> board) {
  std::unordered_map<std::int64_t, std::vector<RankIndex::Entry>> scores;
  if (board) scores[*board];
  sqlite3_stmt* q = nullptr;
  const char* sql = board ? "SELECT board_id, user_id, score FROM board_scores WHERE board_id=?1"
                          : "SELECT board_id, user_id, score FROM board_scores";
  int rc = sqlite3_prepare_v2(c.db(), sql, -1, &q, nullptr);
  if (rc == SQLITE_OK && board) sqlite3_bind_int64(q, 1, *board);
  while (rc == SQLITE_OK && (rc = sqlite3_step(q)) == SQLITE_ROW) {
    scores[sqlite3_column_int64(q, 0)].push_back(RankIndex::Entry{sqlite3_column_int64(q, 2), sqlite3_column_int64(q, 1)});
    rc = SQLITE_OK;
  }
  sqlite3_finalize(q);
  if (rc != SQLITE_DONE) {
    NoteStoreFailure(std::string("SQLite: ") + sqlite3_errmsg(c.db()));
    return false;
  }
  std::unique_lock lock(ranksMutex_);
  for (auto& [id, entries] : scores) {
    Ranked& r = ranks_[id];
    r.index.Load(std::move(entries));
    ++r.version;
  }
  return true;
}

void SqliteStore::BumpBoardsOf(std::int64_t id) {
  std::unique_lock lock(ranksMutex_);
  for (auto& [board, r] : ranks_) {
    if (r.index.ScoreOf(id)) ++r.version;
  }
}

std::unique_ptr<SqliteStore::Connection> SqliteStore::Open() {
  const std::string name = file_.empty() ? ":memory:" : file_.string();
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    const int why = db ? sqlite3_system_errno(db) : ENOMEM;
    openError_ = why ? std::strerror(why) : (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  auto c = std::make_unique<Connection>(db);
  sqlite3_busy_timeout(db, 5000);
  // With the write-ahead log, a commit is written to the file before it is acknowledged, so it
  // survives the process being killed; only a power loss can take the last commits back.
  // Waiting for the disk on every commit (FULL) more than halves uploads on a busy disk.
  c->Exec("PRAGMA synchronous=NORMAL");
  c->Exec("PRAGMA wal_autocheckpoint=0");  // see Checkpoints
  // A log that started over is cut back to this when it grew past it.
  c->Exec(("PRAGMA journal_size_limit=" + std::to_string(kLogLimit)).c_str());
  return c;
}

SqliteStore::SqliteStore(const std::filesystem::path& file, int connections)
    : file_(file),
      // An in-memory database lives in its one connection.
      pool_(file.empty() ? 1 : static_cast<std::size_t>(std::max(1, connections)), [this] { return Open(); }) {
  if (!file.empty()) {
    std::error_code ec;
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    if (!std::filesystem::is_directory(folder, ec)) {
      error_ = "the folder " + folder.string() + " does not exist";
      return;
    }
    // SQLite would fall back to reading only, and fail later with a vaguer reason; the file
    // and its folder (for the write-ahead log) must be writable.
    if ((std::filesystem::exists(file, ec) && ::access(file.c_str(), R_OK | W_OK) != 0) ||
        ::access(folder.c_str(), W_OK | X_OK) != 0) {
      error_ = std::strerror(errno);
      return;
    }
  }
  std::unique_ptr<Connection> c = Open();
  if (!c) {
    error_ = openError_;
    return;
  }
  if (!file.empty()) {
    // One server per file: a second one would keep its own idea of the boards and cache.
    guard_.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (guard_.fd < 0) {
      error_ = std::strerror(errno);
      return;
    }
    if (::flock(guard_.fd, LOCK_EX | LOCK_NB) != 0) {
      error_ = errno == EWOULDBLOCK ? "in use by another skyperch-server" : std::strerror(errno);
      inUse_ = errno == EWOULDBLOCK;
      return;
    }
  }
  // Readers on their own connections see a consistent snapshot while the writer works.
  if (!file.empty() && !c->Exec("PRAGMA journal_mode=WAL", &error_)) return;
  // Several processes starting at once: the immediate transaction lets one migrate at a time.
  if (!c->Exec("BEGIN IMMEDIATE", &error_)) return;
  std::int64_t version = 0;
  {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(c->db(), "PRAGMA user_version", -1, &s, nullptr);
    if (s && sqlite3_step(s) == SQLITE_ROW) version = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
  }
  for (std::size_t v = static_cast<std::size_t>(version); v < kMigrations.size(); ++v) {
    // Version 2 also counts the scores it carried over into the rank buckets.
    if (!c->Exec(kMigrations[v], &error_) || (v == 1 && !c->Exec(FillBucketsText("").c_str(), &error_))) {
      error_ = "schema version " + std::to_string(v + 1) + ": " + error_;
      c->Exec("ROLLBACK");
      return;
    }
  }
  if (!c->Exec(("PRAGMA user_version=" + std::to_string(kMigrations.size())).c_str(), &error_) ||
      !c->Exec("COMMIT", &error_)) {
    c->Exec("ROLLBACK");
    return;
  }
  if (!LoadRanks(*c, std::nullopt)) {
    error_ = "cannot read the scores: " + StoreFailure();
    return;
  }
  error_.clear();
  if (!file.empty()) {
    walFile_ = file.string() + "-wal";
    struct stat wal {};
    if (::stat(walFile_.c_str(), &wal) == 0) walInode_ = wal.st_ino;
  }
  pool_.Adopt(std::move(c));
  if (!file.empty()) {
    uploader_ = Open();
    // Room for a large board's score rows, so that an upload rarely reads its page from disk.
    if (uploader_) uploader_->Exec("PRAGMA cache_size=-65536");
  }
  uploads_ = std::make_unique<UploadQueue>([this](const std::vector<QueuedUpload*>& batch) { CommitUploads(batch); });
  if (!file.empty()) checkpointer_ = std::thread([this] { Checkpoints(); });
}

// stopping_ is set under the mutex so that the thread cannot miss it between testing the flag and
// going to sleep.
SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(checkpointMutex_);
    stopping_ = true;
  }
  checkpointStop_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
}

void SqliteStore::Checkpoints() {
  std::unique_ptr<Connection> c = Open();
  if (!c) return;
  std::unique_lock lock(checkpointMutex_);
  std::int64_t pageSize = 4096;
  {
    sqlite3_stmt* size = nullptr;
    sqlite3_prepare_v2(c->db(), "PRAGMA page_size", -1, &size, nullptr);
    if (size && sqlite3_step(size) == SQLITE_ROW) pageSize = sqlite3_column_int64(size, 0);
    sqlite3_finalize(size);
  }
  const std::int64_t restartFrames = kLogLimit / (pageSize + 24);  // a frame is a page and its header
  while (!checkpointStop_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopping_; })) {
    lock.unlock();
    // Passive: copies what no reader still needs, never waiting for readers or the writer.
    int logFrames = 0;
    sqlite3_wal_checkpoint_v2(c->db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, nullptr);
    if (logFrames >= restartFrames) {
      // Under steady writes the log never starts over by itself (there is always a commit
      // after the last copy). Writers wait while the little written since the passive copy
      // goes too and the log starts again from its beginning.
      std::lock_guard writers(writer_);
      sqlite3_wal_checkpoint_v2(c->db(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    }
    lock.lock();
  }
  lock.unlock();
  // A last full copy at shutdown.
  sqlite3_wal_checkpoint_v2(c->db(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

std::optional<Player> SqliteStore::Register(Realm realm, const std::string& source, const std::string& sourceId,
                                            const std::string& game, const std::string& defaultName) {
  Lease c(*this, true);
  if (!c) return std::nullopt;
  Transaction t(*c, true);
  std::optional<std::int64_t> id;
  bool made = false;
  {
    Query find(*c, Sql::FindPlayerId);
    find.Bind(1, RealmId(realm)).Bind(2, source).Bind(3, sourceId).Bind(4, game);
    if (find.Row()) id = find.Int(0);
  }
  if (!id) {
    Query add(*c, Sql::InsertPlayer);
    add.Bind(1, RealmId(realm)).Bind(2, source).Bind(3, sourceId).Bind(4, game).Bind(5, defaultName);
    if (!add.Row()) return std::nullopt;
    id = add.Int(0);
    made = true;
  }
  std::optional<Player> p = FindIn(*c, realm, *id);
  if (!p || !Durable(t.Commit())) return std::nullopt;
  p->isNew = made;
  return p;
}

std::optional<Player> SqliteStore::FindPlayer(Realm realm, std::int64_t id) {
  Lease c(*this, false);
  if (!c) return std::nullopt;
  return FindIn(*c, realm, id);
}

std::optional<Player> SqliteStore::ChangeProfile(Realm realm, std::int64_t id, const ProfileChange& change) {
  Lease c(*this, true);
  if (!c) return std::nullopt;
  Transaction t(*c, true);
  {
    Query q(*c, Sql::ChangeProfile);
    q.Bind(1, RealmId(realm)).Bind(2, id).Bind(3, change.name).Bind(4, change.image).Bind(5, change.phone);
    q.Bind(6, change.props).Bind(7, change.skins).Bind(8, change.sex).Bind(9, change.exp);
    if (!q.Run() || q.changes() == 0) return std::nullopt;
  }
  std::optional<Player> p = FindIn(*c, realm, id);
  if (!p) return std::nullopt;
  const bool committed = t.Commit();
  // The player's rows on every board now read differently.
  if (committed) BumpBoardsOf(id);
  if (!Durable(committed)) return std::nullopt;
  return p;
}

std::optional<std::int64_t> SqliteStore::UploadScore(Realm realm, const Board& board, std::int64_t id,
                                                     std::int64_t score) {
  // Uploads that arrive while another batch commits go together in the next transaction: one
  // commit writes the shared pages (buckets, board, index) once for all of them.
  if (!uploads_) return std::nullopt;
  return uploads_->Upload(realm, board, id, score);
}

void SqliteStore::UploadScoreLater(Realm realm, const Board& board, std::int64_t id, std::int64_t score,
                                   UploadDone done) {
  if (!uploads_) return done(std::nullopt, error_.empty() ? "the store is not open" : error_);
  uploads_->Enqueue(realm, board, id, score, std::move(done));
}

namespace {

// A board's rows that change for everyone when an upload lands among them.
constexpr std::int64_t kTopRows = 100;

struct BoardUser {
  std::int64_t board, user;
  bool operator==(const BoardUser&) const = default;
};
struct BoardUserHash {
  std::size_t operator()(const BoardUser& k) const {
    return std::hash<std::int64_t>()(k.board * 0x9e3779b97f4a7c15LL ^ k.user);
  }
};

// Reads the players of entries as rows ranked from offset + 1; false when the store failed.
bool RowsIn(Connection& c, Realm realm, const std::vector<RankIndex::Entry>& entries, std::int64_t offset,
            std::vector<RankRow>& rows) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Query q(c, Sql::FindPlayer);
    q.Bind(1, RealmId(realm)).Bind(2, entries[i].user);
    if (q.Row()) {
      rows.push_back(RankRow{offset + static_cast<std::int64_t>(i) + 1, entries[i].score, ReadPlayer(q, 0)});
    } else if (q.failed()) {
      return false;
    }
  }
  return true;
}

}  // namespace

void SqliteStore::CommitUploads(const std::vector<QueuedUpload*>& batch) {
  if (uploader_) {
    std::lock_guard lock(writer_);
    if (Intact()) WriteUploads(*uploader_, batch);
    return;
  }
  Lease c(*this, true);
  if (c) WriteUploads(*c, batch);
}

void SqliteStore::WriteUploads(Connection& c, const std::vector<QueuedUpload*>& batch) {
  // A player's uploads to one board in a batch are one write of their best; each caller still
  // hears the best as of its own upload, in the order they came.
  struct Write {
    Realm realm;
    std::int64_t board, user;
    std::optional<std::int64_t> before;  // the stored best
    std::int64_t best;                   // the best of the batch
    bool known = true;
  };
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<Write> writes;
  std::vector<std::size_t> writeOf(batch.size(), kNone);
  {
    std::unordered_map<BoardUser, std::size_t, BoardUserHash> seen;
    seen.reserve(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const QueuedUpload& u = *batch[i];
      const std::optional<std::int64_t> board = BoardNumber(c, u.realm, u.board, true);
      if (!board) continue;
      const auto [at, fresh] = seen.try_emplace(BoardUser{*board, u.id}, writes.size());
      writeOf[i] = at->second;
      if (!fresh) {
        writes[at->second].best = std::max(writes[at->second].best, u.score);
        continue;
      }
      // Only this thread changes the orders (under the writer lock), so it reads them unlocked.
      const auto ranked = ranks_.find(*board);
      writes.push_back(Write{u.realm, *board, u.id,
                             ranked == ranks_.end() ? std::nullopt : ranked->second.index.ScoreOf(u.id), u.score});
    }
  }
  Transaction t(c, true);
  if (!t.ok()) return;
  for (Write& w : writes) {
    // A player with a score on a board of the realm is known: players are never removed.
    if (!w.before) {
      // Only whether the player is there: the row's texts are not needed.
      Query known(c, Sql::PlayerKnown);
      known.Bind(1, RealmId(w.realm)).Bind(2, w.user);
      if (!known.Row()) {
        // A statement that failed part way leaves the batch's changes unknown: none of it is kept.
        if (known.failed()) return;
        w.known = false;
        continue;
      }
    }
    if (w.before && *w.before >= w.best) continue;  // the best stays
    Query q(c, w.before ? Sql::UpdateScore : Sql::InsertScore);
    q.Bind(1, w.board).Bind(2, w.user).Bind(3, w.best);
    if (!q.Run()) return;
  }
  const bool committed = t.Commit();
  if (committed) {
    // Readers see the new order only once it is in the file, and before anyone hears of it.
    std::unique_lock lock(ranksMutex_);
    std::vector<std::int64_t> topChanged;
    for (const Write& w : writes) {
      if (!w.known || (w.before && *w.before >= w.best)) continue;
      Ranked& r = ranks_[w.board];
      r.index.Set(w.user, w.best);
      // Scores only rise, so a row that ends below the top ones moved nothing in them.
      if (r.index.Within(w.user, kTopRows) &&
          std::find(topChanged.begin(), topChanged.end(), w.board) == topChanged.end()) {
        topChanged.push_back(w.board);
        ++r.version;
      }
    }
  }
  // Acknowledged only once committed.
  if (!Durable(committed)) return;
  std::vector<std::optional<std::int64_t>> running(writes.size());
  for (std::size_t k = 0; k < writes.size(); ++k) running[k] = writes[k].before;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (writeOf[i] == kNone || !writes[writeOf[i]].known) continue;
    std::optional<std::int64_t>& best = running[writeOf[i]];
    best = best ? std::max(*best, batch[i]->score) : batch[i]->score;
    batch[i]->best = best;
  }
}

std::vector<RankRow> SqliteStore::Top(Realm realm, const Board& board, std::int64_t offset, std::int64_t limit,
                                      std::int64_t* version) {
  if (version) *version = -1;
  std::vector<RankRow> rows;
  Lease c(*this, false);
  if (!c) return rows;
  const std::optional<std::int64_t> boardId = BoardNumber(*c, realm, board, false);
  if (!boardId) return rows;
  std::vector<RankIndex::Entry> entries;
  std::int64_t v = -1;
  {
    std::shared_lock lock(ranksMutex_);
    if (const auto r = ranks_.find(*boardId); r != ranks_.end()) {
      entries = r->second.index.Range(offset, limit);
      v = r->second.version;
    }
  }
  // The order first, then the players: a profile change commits before it moves the version
  // on, so rows read after the version are never older than it.
  Transaction t(*c, false);
  if (!RowsIn(*c, realm, entries, offset, rows)) return {};
  if (version && !rows.empty()) *version = v;
  return rows;
}

std::optional<RankRow> SqliteStore::OwnRank(Realm realm, const Board& board, std::int64_t id, std::int64_t* version) {
  if (version) *version = -1;
  Lease c(*this, false);
  if (!c) return std::nullopt;
  const std::optional<std::int64_t> boardId = BoardNumber(*c, realm, board, false);
  RankRow row;
  std::int64_t v = -1;
  if (boardId) {
    std::shared_lock lock(ranksMutex_);
    const auto r = ranks_.find(*boardId);
    v = r == ranks_.end() ? 1 : r->second.version;  // a board without scores is at its first version
    if (r != ranks_.end()) {
      if (const std::optional<std::int64_t> score = r->second.index.ScoreOf(id)) {
        row.score = *score;
        row.rank = r->second.index.RankOf(id);
      }
    }
  }
  std::optional<Player> p = FindIn(*c, realm, id);
  if (!p) return std::nullopt;
  row.player = std::move(*p);
  if (version) *version = v;
  return row;
}

std::optional<RankView> SqliteStore::View(Realm realm, const Board& board, std::int64_t offset, std::int64_t limit,
                                          std::int64_t id) {
  Lease c(*this, false);
  if (!c) return std::nullopt;
  const std::optional<std::int64_t> boardId = BoardNumber(*c, realm, board, false);
  RankView view;
  std::vector<RankIndex::Entry> entries;
  std::int64_t v = -1;
  if (boardId) {
    // The own row and the rows from one moment of the order.
    std::shared_lock lock(ranksMutex_);
    if (const auto r = ranks_.find(*boardId); r != ranks_.end()) {
      if (const std::optional<std::int64_t> score = r->second.index.ScoreOf(id)) {
        view.mine.score = *score;
        view.mine.rank = r->second.index.RankOf(id);
      }
      entries = r->second.index.Range(offset, limit);
      v = r->second.version;
    }
  }
  Transaction t(*c, false);
  std::optional<Player> p = FindIn(*c, realm, id);
  if (!p) return std::nullopt;
  view.mine.player = std::move(*p);
  if (!RowsIn(*c, realm, entries, offset, view.rows)) return std::nullopt;
  if (!view.rows.empty()) view.version = v;
  return view;
}

std::int64_t SqliteStore::BestScore(Realm realm, std::int64_t id) {
  Lease c(*this, false);
  if (!c) return 0;
  Query q(*c, Sql::BestScore);
  q.Bind(1, RealmId(realm)).Bind(2, id);
  // 0 also stands for a failed read. A null in the column is read as 0 as well.
  return q.Row() ? q.Int(0) : 0;
}

bool SqliteStore::SeedScores(Realm realm, const Board& board, std::int64_t count, std::uint64_t seed) {
  Lease c(*this, true);
  if (!c) return false;
  const std::optional<std::int64_t> boardId = BoardNumber(*c, realm, board, true);
  if (!boardId) return false;
  Transaction t(*c, true);
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<std::int64_t> scores(0, 10'000'000);
  for (std::int64_t i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    std::int64_t id = 0;
    {
      Query player(*c, Sql::SeedPlayer);
      player.Bind(1, RealmId(realm)).Bind(2, "seed-" + std::to_string(seed) + "-" + n).Bind(3, board.game);
      player.Bind(4, "玩家" + n);
      if (!player.Row()) return false;
      id = player.Int(0);
    }
    Query score(*c, Sql::SeedScore);
    score.Bind(1, *boardId).Bind(2, id).Bind(3, scores(random));
    if (!score.Run()) return false;
  }
  return Durable(t.Commit() && LoadRanks(*c, *boardId));
}

std::optional<BonusAccount> SqliteStore::Bonus(std::int64_t userId) {
  Lease c(*this, true);
  if (!c) return std::nullopt;
  Transaction t(*c, true);
  std::optional<BonusAccount> a = BonusOrCreateIn(*c, userId);
  if (!a || !Durable(t.Commit())) return std::nullopt;
  return a;
}

std::optional<std::int64_t> SqliteStore::BonusAvailable(std::int64_t userId) {
  Lease c(*this, false);
  if (!c) return std::nullopt;
  if (std::optional<BonusAccount> a = BonusIn(*c, userId)) return a->maxAmount - a->totalAmount;
  if (!FindIn(*c, Realm::Account, userId)) return std::nullopt;
  // Answers for a player without an account what BonusOrCreateIn would store as the maximum,
  // without writing, so a reading Lease is enough.
  return kNewBonusMaxAmount;
}

std::optional<BonusAccount> SqliteStore::TakeBonus(std::int64_t userId, std::int64_t amount, bool isOpen,
                                                   const std::string& sign, std::string& reason) {
  reason = "storage error";
  Lease c(*this, true);
  if (!c) return std::nullopt;
  Transaction t(*c, true);
  if (!t.ok()) return std::nullopt;
  if (!BonusOrCreateIn(*c, userId)) {
    reason = "unknown user";
    return std::nullopt;
  }
  {
    Query spend(*c, Sql::UseSign);
    spend.Bind(1, sign).Bind(2, userId).Bind(3, amount);
    if (!spend.Row()) return std::nullopt;
    if (spend.Int(0) != userId || spend.Int(1) != amount) {
      reason = "sign belongs to another payout";
      return std::nullopt;
    }
  }
  {
    // The same request again while its payout is pending: the payout it made, once.
    Query pending(*c, Sql::PendingPayout);
    pending.Bind(1, userId).Bind(2, amount).Bind(3, sign);
    if (pending.Row()) {
      std::optional<BonusAccount> a = BonusIn(*c, userId);
      if (!a || !Durable(t.Commit())) return std::nullopt;
      return a;
    }
    if (pending.failed()) return std::nullopt;
  }
  {
    Query add(*c, Sql::AddToBonus);
    add.Bind(1, userId).Bind(2, amount);
    if (!add.Run()) return std::nullopt;
    if (amount <= 0 || add.changes() == 0) {
      reason = "amount not available";
      return std::nullopt;
    }
  }
  {
    Query pay(*c, Sql::Pay);
    pay.Bind(1, userId).Bind(2, amount).Bind(3, std::int64_t{isOpen ? 1 : 0}).Bind(4, sign);
    if (!pay.Run()) return std::nullopt;
  }
  std::optional<BonusAccount> a = BonusIn(*c, userId);
  if (!a || !Durable(t.Commit())) return std::nullopt;
  return a;
}

std::optional<BonusAccount> SqliteStore::DeletePendingBonus(std::int64_t userId) {
  Lease c(*this, true);
  if (!c) return std::nullopt;
  Transaction t(*c, true);
  if (!BonusOrCreateIn(*c, userId)) return std::nullopt;
  for (const Sql s : {Sql::DropPending, Sql::ClearPending}) {
    Query q(*c, s);
    q.Bind(1, userId);
    if (!q.Run()) return std::nullopt;
  }
  std::optional<BonusAccount> a = BonusIn(*c, userId);
  if (!a || !Durable(t.Commit())) return std::nullopt;
  return a;
}

bool SqliteStore::Ping() {
  Lease c(*this, false);
  return c && (*c).Exec("SELECT 1");
}

bool SqliteStore::PublishWordList(const std::string& text) {
  Lease c(*this, true);
  if (!c) return false;
  Transaction t(*c, true);
  {
    Query q(*c, Sql::Setting);
    q.Bind(1, std::string(kWordListSetting));
    if (q.Row() && q.Text(0) == text) return Durable(t.Commit());
  }
  Query put(*c, Sql::PutSetting);
  put.Bind(1, std::string(kWordListSetting)).Bind(2, text);
  return put.Run() && Durable(t.Commit());
}

// 0 means that no list is stored, or that the read failed.
std::int64_t SqliteStore::WordListVersion() {
  Lease c(*this, false);
  if (!c) return 0;
  Query q(*c, Sql::SettingVersion);
  q.Bind(1, std::string(kWordListSetting));
  return q.Row() ? q.Int(0) : 0;
}

std::optional<std::string> SqliteStore::WordListText(std::int64_t& version) {
  version = 0;
  Lease c(*this, false);
  if (!c) return std::nullopt;
  Query q(*c, Sql::Setting);
  q.Bind(1, std::string(kWordListSetting));
  if (!q.Row()) return std::nullopt;
  // Text and version come from the same row, so they belong together even if a new list is
  // published meanwhile.
  version = q.Int(1);
  return q.Text(0);
}

}  // namespace server
