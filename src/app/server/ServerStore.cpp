#include "app/server/ServerStore.h"

#include <sqlite3.h>

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <random>
#include <system_error>

namespace server {
namespace {

// One prepared statement; parameters are bound by position, never pasted into the text.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  Statement& Bind(int i, std::int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, const std::string& v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int i, const OptText& v) {
    if (v) return Bind(i, *v);
    sqlite3_bind_null(stmt_, i);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  OptText Text(int col) const {
    if (sqlite3_column_type(stmt_, col) == SQLITE_NULL) return std::nullopt;
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
    const int n = sqlite3_column_bytes(stmt_, col);
    return std::string(p ? p : "", static_cast<std::size_t>(n));
  }
  std::string TextOr(int col, const char* fallback) const { return Text(col).value_or(fallback); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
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
    // The leaderboard is read straight from this index, best first.
    "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(realm, game, season, check_point, score DESC, user_id);"
    "CREATE INDEX IF NOT EXISTS scores_by_user ON scores(user_id, realm);"
    "CREATE TABLE IF NOT EXISTS bonus_accounts ("
    " user_id INTEGER PRIMARY KEY, nick_name TEXT NOT NULL, head_image TEXT NOT NULL,"
    " share_code TEXT NOT NULL, download_url TEXT NOT NULL, max_amount INTEGER NOT NULL,"
    " total_amount INTEGER NOT NULL, pending_amount INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS bonus_payouts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL, amount INTEGER NOT NULL,"
    " is_open INTEGER NOT NULL, pending INTEGER NOT NULL DEFAULT 1);"
    // Every signature a payout was made with: a signature pays once.
    "CREATE TABLE IF NOT EXISTS used_signs (sign TEXT PRIMARY KEY) WITHOUT ROWID;";

constexpr const char* kPlayerColumns =
    "id, name, image, phone, props, skins, sex, exp, gold, diamonds, gate_all";

// Reads the columns of kPlayerColumns starting at column `first`.
Player ReadPlayer(const Statement& s, int first) {
  Player p;
  p.id = s.Int(first);
  p.name = s.Text(first + 1);
  p.image = s.Text(first + 2);
  p.phone = s.Text(first + 3);
  p.props = s.Text(first + 4);
  p.skins = s.Text(first + 5);
  p.sex = s.Int(first + 6);
  p.exp = s.Int(first + 7);
  p.gold = s.Int(first + 8);
  p.diamonds = s.Int(first + 9);
  p.gateAll = s.Int(first + 10);
  return p;
}

// What a new bonus account may be paid in all.
constexpr std::int64_t kNewBonusMaxAmount = 100;

std::int64_t RealmId(Realm r) { return r == Realm::Gateway ? 1 : 2; }

Statement& BindBoard(Statement& s, Realm realm, const Board& b) {
  return s.Bind(1, RealmId(realm)).Bind(2, b.game).Bind(3, b.season).Bind(4, b.checkPoint);
}

std::optional<Player> FindLocked(sqlite3* db, Realm realm, std::int64_t id) {
  Statement s(db, (std::string("SELECT ") + kPlayerColumns + " FROM players WHERE realm=?1 AND id=?2").c_str());
  s.Bind(1, RealmId(realm)).Bind(2, id);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  return ReadPlayer(s, 0);
}

std::optional<BonusAccount> BonusLocked(sqlite3* db, std::int64_t userId) {
  Statement s(db,
              "SELECT user_id, nick_name, head_image, share_code, download_url, max_amount, total_amount,"
              " pending_amount FROM bonus_accounts WHERE user_id=?1");
  s.Bind(1, userId);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  BonusAccount a;
  a.userId = s.Int(0);
  a.nickName = s.TextOr(1, "");
  a.headImage = s.TextOr(2, "");
  a.shareCode = s.TextOr(3, "");
  a.downloadUrl = s.TextOr(4, "");
  a.maxAmount = s.Int(5);
  a.totalAmount = s.Int(6);
  a.pendingAmount = s.Int(7);
  return a;
}

std::optional<BonusAccount> BonusOrCreateLocked(sqlite3* db, std::int64_t userId) {
  if (std::optional<BonusAccount> a = BonusLocked(db, userId)) return a;
  // A bonus account opens on first sight of an account-server player.
  std::optional<Player> p = FindLocked(db, Realm::Account, userId);
  if (!p) return std::nullopt;
  Statement add(db,
                "INSERT INTO bonus_accounts(user_id, nick_name, head_image, share_code, download_url, max_amount,"
                " total_amount, pending_amount) VALUES(?1, ?2, ?3, ?4, '', ?5, 0, 0)");
  add.Bind(5, kNewBonusMaxAmount).Bind(1, userId).Bind(2, p->name.value_or("")).Bind(3, p->image.value_or("0")).Bind(4, "SP" + std::to_string(userId));
  if (add.Step() != SQLITE_DONE) return std::nullopt;
  return BonusLocked(db, userId);
}

std::string BoardKey(Realm realm, const Board& b) {
  return std::to_string(RealmId(realm)) + '\x1f' + b.game + '\x1f' + b.season + '\x1f' + b.checkPoint;
}

}  // namespace

// Scores of one board ordered best first (higher score, then the older player).
class ServerStore::RankIndex {
 public:
  using Key = std::pair<std::int64_t, std::int64_t>;  // score, user id
  struct Better {
    bool operator()(const Key& a, const Key& b) const {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    }
  };
  void Insert(Key k) { tree_.insert(k); }
  void Erase(Key k) { tree_.erase(k); }
  // How many entries are better than k.
  std::int64_t Before(Key k) const { return static_cast<std::int64_t>(tree_.order_of_key(k)); }

 private:
  __gnu_pbds::tree<Key, __gnu_pbds::null_type, Better, __gnu_pbds::rb_tree_tag,
                   __gnu_pbds::tree_order_statistics_node_update>
      tree_;
};

ServerStore::RankIndex* ServerStore::Index(Realm realm, const Board& board) {
  auto& slot = rankIndexes_[BoardKey(realm, board)];
  if (slot) return slot.get();
  auto index = std::make_unique<RankIndex>();
  Statement all(db_, "SELECT score, user_id FROM scores WHERE realm=?1 AND game=?2 AND season=?3 AND check_point=?4");
  BindBoard(all, realm, board);
  int rc;
  while ((rc = all.Step()) == SQLITE_ROW) index->Insert({all.Int(0), all.Int(1)});
  if (rc != SQLITE_DONE) {
    rankIndexes_.erase(BoardKey(realm, board));
    return nullptr;
  }
  slot = std::move(index);
  return slot.get();
}

ServerStore::ServerStore(const std::filesystem::path& file) {
  std::string name = ":memory:";
  if (!file.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    name = file.string();
  }
  if (sqlite3_open(name.c_str(), &db_) != SQLITE_OK) {
    error_ = db_ ? sqlite3_errmsg(db_) : "cannot open database";
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_busy_timeout(db_, 5000);
  if (!Exec(kSchema)) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

ServerStore::~ServerStore() { sqlite3_close(db_); }

bool ServerStore::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error_ = message ? message : "sqlite error";
  sqlite3_free(message);
  return false;
}

std::optional<Player> ServerStore::Register(Realm realm, const std::string& source, const std::string& sourceId,
                                            const std::string& game, const std::string& defaultName) {
  std::lock_guard lock(mutex_);
  Statement find(db_, "SELECT id FROM players WHERE realm=?1 AND source=?2 AND source_id=?3 AND game=?4");
  find.Bind(1, RealmId(realm)).Bind(2, source).Bind(3, sourceId).Bind(4, game);
  if (find.Step() == SQLITE_ROW) return FindLocked(db_, realm, find.Int(0));
  Statement add(db_, "INSERT INTO players(realm, source, source_id, game, name, image) VALUES(?1, ?2, ?3, ?4, ?5, '0')");
  add.Bind(1, RealmId(realm)).Bind(2, source).Bind(3, sourceId).Bind(4, game).Bind(5, defaultName);
  if (add.Step() != SQLITE_DONE) return std::nullopt;
  std::optional<Player> p = FindLocked(db_, realm, sqlite3_last_insert_rowid(db_));
  if (p) p->isNew = true;
  return p;
}

std::optional<Player> ServerStore::FindPlayer(Realm realm, std::int64_t id) {
  std::lock_guard lock(mutex_);
  return FindLocked(db_, realm, id);
}

std::optional<Player> ServerStore::ChangeProfile(Realm realm, std::int64_t id, const ProfileChange& c) {
  std::lock_guard lock(mutex_);
  // COALESCE keeps a column whose new value was not sent (bound as NULL).
  Statement s(db_,
              "UPDATE players SET name=COALESCE(?3, name), image=COALESCE(?4, image), phone=COALESCE(?5, phone),"
              " props=COALESCE(?6, props), skins=COALESCE(?7, skins), sex=COALESCE(?8, sex), exp=COALESCE(?9, exp)"
              " WHERE realm=?1 AND id=?2");
  s.Bind(1, RealmId(realm)).Bind(2, id).Bind(3, c.name).Bind(4, c.image).Bind(5, c.phone).Bind(6, c.props).Bind(7, c.skins);
  if (c.sex) s.Bind(8, *c.sex);
  if (c.exp) s.Bind(9, *c.exp);
  if (s.Step() != SQLITE_DONE) return std::nullopt;
  return FindLocked(db_, realm, id);
}

std::optional<std::int64_t> ServerStore::UploadScore(Realm realm, const Board& board, std::int64_t id,
                                                     std::int64_t score) {
  std::lock_guard lock(mutex_);
  if (!FindLocked(db_, realm, id)) return std::nullopt;
  Statement current(db_,
                    "SELECT score FROM scores WHERE realm=?1 AND game=?2 AND season=?3 AND check_point=?4 AND user_id=?5");
  BindBoard(current, realm, board).Bind(5, id);
  std::optional<std::int64_t> before;
  if (current.Step() == SQLITE_ROW) before = current.Int(0);
  if (before && *before >= score) return before;  // the best stays
  Statement s(db_,
              "INSERT INTO scores(realm, game, season, check_point, user_id, score) VALUES(?1, ?2, ?3, ?4, ?5, ?6)"
              " ON CONFLICT DO UPDATE SET score=excluded.score");
  BindBoard(s, realm, board).Bind(5, id).Bind(6, score);
  if (s.Step() != SQLITE_DONE) return std::nullopt;
  const auto it = rankIndexes_.find(BoardKey(realm, board));
  if (it != rankIndexes_.end()) {
    if (before) it->second->Erase({*before, id});
    it->second->Insert({score, id});
  }
  return score;
}

std::vector<RankRow> ServerStore::Top(Realm realm, const Board& board, std::int64_t offset, std::int64_t limit) {
  std::lock_guard lock(mutex_);
  std::vector<RankRow> rows;
  if (limit <= 0 || offset < 0) return rows;
  Statement s(db_, (std::string("SELECT s.score, ") + "p.id, p.name, p.image, p.phone, p.props, p.skins, p.sex, p.exp,"
                    " p.gold, p.diamonds, p.gate_all FROM scores s JOIN players p ON p.id = s.user_id"
                    " WHERE s.realm=?1 AND s.game=?2 AND s.season=?3 AND s.check_point=?4"
                    " ORDER BY s.score DESC, s.user_id ASC LIMIT ?5 OFFSET ?6")
                       .c_str());
  BindBoard(s, realm, board).Bind(5, limit).Bind(6, offset);
  std::int64_t rank = offset;
  while (s.Step() == SQLITE_ROW) {
    RankRow row;
    row.rank = ++rank;
    row.score = s.Int(0);
    row.player = ReadPlayer(s, 1);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<RankRow> ServerStore::OwnRank(Realm realm, const Board& board, std::int64_t id) {
  std::lock_guard lock(mutex_);
  std::optional<Player> p = FindLocked(db_, realm, id);
  if (!p) return std::nullopt;
  RankRow row;
  row.player = *p;
  Statement mine(db_, "SELECT score FROM scores WHERE realm=?1 AND game=?2 AND season=?3 AND check_point=?4 AND user_id=?5");
  BindBoard(mine, realm, board).Bind(5, id);
  if (mine.Step() != SQLITE_ROW) return row;
  row.score = mine.Int(0);
  RankIndex* index = Index(realm, board);
  if (!index) return std::nullopt;
  row.rank = index->Before({row.score, id}) + 1;
  return row;
}

std::int64_t ServerStore::BestScore(Realm realm, std::int64_t id) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT COALESCE(MAX(score), 0) FROM scores WHERE realm=?1 AND user_id=?2");
  s.Bind(1, RealmId(realm)).Bind(2, id);
  return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

bool ServerStore::SeedScores(Realm realm, const Board& board, std::int64_t count, std::uint64_t seed) {
  std::lock_guard lock(mutex_);
  if (!Exec("BEGIN")) return false;
  Statement player(db_, "INSERT INTO players(realm, source, source_id, game, name, image) VALUES(?1, 'seed', ?2, ?3, ?4, '0')");
  Statement score(db_,
                  "INSERT INTO scores(realm, game, season, check_point, user_id, score) VALUES(?1, ?2, ?3, ?4, ?5, ?6)"
                  " ON CONFLICT DO UPDATE SET score=MAX(score, excluded.score)");
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<std::int64_t> scores(0, 10'000'000);
  for (std::int64_t i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    player.Bind(1, RealmId(realm)).Bind(2, "seed-" + n).Bind(3, board.game).Bind(4, "玩家" + n);
    if (player.Step() != SQLITE_DONE) {
      Exec("ROLLBACK");
      return false;
    }
    player.Reset();
    BindBoard(score, realm, board).Bind(5, sqlite3_last_insert_rowid(db_)).Bind(6, scores(random));
    if (score.Step() != SQLITE_DONE) {
      Exec("ROLLBACK");
      return false;
    }
    score.Reset();
  }
  // The board changed behind the rank index's back: rebuild it on next use.
  rankIndexes_.erase(BoardKey(realm, board));
  return Exec("COMMIT");
}

std::optional<BonusAccount> ServerStore::Bonus(std::int64_t userId) {
  std::lock_guard lock(mutex_);
  return BonusOrCreateLocked(db_, userId);
}

std::optional<std::int64_t> ServerStore::BonusAvailable(std::int64_t userId) {
  std::lock_guard lock(mutex_);
  if (std::optional<BonusAccount> a = BonusLocked(db_, userId)) return a->maxAmount - a->totalAmount;
  if (!FindLocked(db_, Realm::Account, userId)) return std::nullopt;
  return kNewBonusMaxAmount;
}

std::optional<BonusAccount> ServerStore::TakeBonus(std::int64_t userId, std::int64_t amount, bool isOpen,
                                                   const std::string& sign, std::string& reason) {
  std::lock_guard lock(mutex_);
  std::optional<BonusAccount> a = BonusOrCreateLocked(db_, userId);
  if (!a) {
    reason = "unknown user";
    return std::nullopt;
  }
  Statement used(db_, "SELECT 1 FROM used_signs WHERE sign=?1");
  used.Bind(1, sign);
  if (used.Step() == SQLITE_ROW) {
    reason = "sign already used";
    return std::nullopt;
  }
  if (amount <= 0 || amount > a->maxAmount - a->totalAmount) {
    reason = "amount not available";
    return std::nullopt;
  }
  Statement spend(db_, "INSERT INTO used_signs(sign) VALUES(?1)");
  spend.Bind(1, sign);
  Statement pay(db_, "INSERT INTO bonus_payouts(user_id, amount, is_open) VALUES(?1, ?2, ?3)");
  pay.Bind(1, userId).Bind(2, amount).Bind(3, std::int64_t{isOpen ? 1 : 0});
  Statement sum(db_,
                "UPDATE bonus_accounts SET total_amount = total_amount + ?2, pending_amount = pending_amount + ?2"
                " WHERE user_id=?1");
  sum.Bind(1, userId).Bind(2, amount);
  if (!Exec("BEGIN")) return std::nullopt;
  if (spend.Step() != SQLITE_DONE || pay.Step() != SQLITE_DONE || sum.Step() != SQLITE_DONE) {
    Exec("ROLLBACK");
    reason = "storage error";
    return std::nullopt;
  }
  if (!Exec("COMMIT")) return std::nullopt;
  return BonusLocked(db_, userId);
}

std::optional<BonusAccount> ServerStore::DeletePendingBonus(std::int64_t userId) {
  std::lock_guard lock(mutex_);
  std::optional<BonusAccount> a = BonusOrCreateLocked(db_, userId);
  if (!a) return std::nullopt;
  Statement drop(db_, "DELETE FROM bonus_payouts WHERE user_id=?1 AND pending=1");
  drop.Bind(1, userId);
  Statement sum(db_, "UPDATE bonus_accounts SET total_amount = total_amount - pending_amount, pending_amount = 0"
                     " WHERE user_id=?1");
  sum.Bind(1, userId);
  if (!Exec("BEGIN")) return std::nullopt;
  if (drop.Step() != SQLITE_DONE || sum.Step() != SQLITE_DONE) {
    Exec("ROLLBACK");
    return std::nullopt;
  }
  if (!Exec("COMMIT")) return std::nullopt;
  return BonusLocked(db_, userId);
}

}  // namespace server
