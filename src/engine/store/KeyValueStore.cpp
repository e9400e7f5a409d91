/*
 * Serves integer and text values and numbered journal entries from memory, and mirrors them to a
 * SQLite file. A change updates the maps first and records what is unsaved; outside a batch it
 * then goes straight to Flush, which writes all pending records in one transaction through
 * WriteDirty and clears them only after the commit. A failed write keeps those records, so a later
 * Flush carries them along with newer changes. Opening either loads the file, sets a damaged one
 * aside and starts fresh, or falls back to a read-only load while later flushes try to open it for
 * writing. With an empty path nothing is recorded as unsaved and everything lives in memory.
 */
#include "engine/store/KeyValueStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstring>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/store/DamagedFile.h"
#include "engine/store/PlainFile.h"

namespace engine {
namespace {

// A failed write is tried again at the next change, but not more often than this.
constexpr auto kRetryEvery = std::chrono::seconds(1);
// Another process holding the database is waited for this long per attempt.
constexpr int kBusyTimeoutMs = 2000;

// Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267
// & 0xff gives 11, SQLITE_CORRUPT. Without the mask such variants would not count as damage.
bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The system error is looked at first because it is more exact: SQLITE_IOERR with ENOSPC becomes
// DiskFull, not IoError. With sysErrno 0, or one not listed, the SQLite code decides.
KeyValueStore::Problem Classify(int code, int sysErrno) {
  switch (sysErrno) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return KeyValueStore::Problem::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM: return KeyValueStore::Problem::ReadOnly;
    default: break;
  }
  switch (code & 0xff) {
    case SQLITE_FULL: return KeyValueStore::Problem::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return KeyValueStore::Problem::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return KeyValueStore::Problem::Busy;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: return KeyValueStore::Problem::IoError;
    default: return KeyValueStore::Problem::Other;
  }
}

// The length comes from sqlite3_column_bytes, so text with a zero byte inside is kept whole. A
// NULL column gives an empty string.
std::string ColumnText(sqlite3_stmt* s, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

}  // namespace

const char* KeyValueStore::ProblemName(Problem problem) {
  switch (problem) {
    case Problem::None: return "none";
    case Problem::DiskFull: return "the disk is full";
    case Problem::ReadOnly: return "the folder or file is read-only";
    case Problem::Busy: return "another program holds the database";
    case Problem::IoError: return "an input/output error";
    case Problem::Other: return "an unexpected database error";
  }
  return "unknown";
}

// After a failure here db_ is null and the store still works from memory; the problem is noted,
// and a listener set later hears of it through SetProblemListener.
KeyValueStore::KeyValueStore(const std::filesystem::path& file) : file_(file) {
  if (file.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (const auto why = RefusedFile()) {
    // Never opened, not even to read: the values stay in memory for this run.
    refused_ = true;
    NoteProblem(SQLITE_CANTOPEN, 0, *why);
    return;
  }
  int rc = OpenWritable(true);
  if (rc == SQLITE_OK) return;
  // The error number and message belong to the open handle, so they are read before Close frees
  // it.
  const int sysErrno = db_ ? sqlite3_system_errno(db_) : 0;
  const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  Close();
  // The failed open may have loaded some rows before it stopped, so the next load starts from
  // nothing.
  values_.clear();
  skippedRows_ = 0;
  if (!IsDamage(rc)) {
    // A healthy file that cannot be written now: play on from what it holds.
    LoadReadOnly();
    NoteProblem(rc, sysErrno, message);
    return;
  }
  // Unreadable: keep it for inspection and start over with a fresh database.
  movedAside_ = DamagedAsideName(file);
  std::filesystem::rename(file, movedAside_, ec);
  // The side files move with the database: SQLite finds them by name, so one left behind would sit
  // beside the fresh file, and the copy kept aside would lack its own log.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = file;
    side += suffix;
    if (std::filesystem::exists(side)) {
      std::filesystem::path sideAside = movedAside_;
      sideAside += suffix;
      std::filesystem::rename(side, sideAside, ec);
    }
  }
  Log::Error("key-value store " + file.string() + " is damaged (" + message + "); moved aside to " +
             movedAside_.string());
  values_.clear();
  rc = OpenWritable(true);
  if (rc != SQLITE_OK) {
    const int err = db_ ? sqlite3_system_errno(db_) : 0;
    const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Close();
    NoteProblem(rc, err, why);
  }
}

// The listener and the waiting actions are dropped first, so the last flush calls no code outside
// the store. That flush is forced and ignores the retry spacing.
KeyValueStore::~KeyValueStore() {
  listener_ = nullptr;
  afterCommit_.clear();
  if (unsaved() > 0) Flush(true);
  Close();
}

// The side names are checked as well as the database, since SQLite opens those files by itself
// beside the main one. The first one refused decides the message.
std::optional<std::string> KeyValueStore::RefusedFile() const {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::path f = file_;
    f += suffix;
    if (const auto what = NotAPlainFile(f)) return f.string() + " is " + *what + ", not a database file";
  }
  return std::nullopt;
}

// On failure db_ may be left set so that the caller can read the error from it; the caller must
// then call Close. loadValues is false when memory is already newer than the file.
int KeyValueStore::OpenWritable(bool loadValues) {
  // Keeps later flushes from opening a file the constructor refused.
  if (refused_) return SQLITE_CANTOPEN;
  int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(db_, 1);
  // A database another process holds is waited for, never taken for damage.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // NORMAL synchronisation in WAL mode: a committed write survives a killed process.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, is_text INTEGER NOT NULL,"
      " num INTEGER NOT NULL DEFAULT 0, txt TEXT NOT NULL DEFAULT '');"
      "CREATE TABLE IF NOT EXISTS journal (seq INTEGER PRIMARY KEY, stream TEXT NOT NULL, entry TEXT NOT NULL);";
  // SQLite puts off reading the file until a statement needs it, so a damaged file usually shows
  // itself here and not at the open above.
  rc = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  // A file opened without write access (SQLite falls back to reading) is a fault too.
  if (sqlite3_db_readonly(db_, "main") == 1) return SQLITE_READONLY;
  if (loadValues) {
    rc = LoadValues(db_);
    if (rc != SQLITE_OK) return rc;
  }
  // Both statements are prepared once and reused by WriteDirty for each changed key; Close
  // finalizes them.
  rc = sqlite3_prepare_v2(db_,
                          "INSERT INTO kv(key, is_text, num, txt) VALUES(?1, ?2, ?3, ?4) "
                          "ON CONFLICT(key) DO UPDATE SET is_text=?2, num=?3, txt=?4",
                          -1, &upsert_, nullptr);
  if (rc != SQLITE_OK) return rc;
  return sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE key = ?1", -1, &remove_, nullptr);
}

// Asks the open connection which settings are in force, rather than repeating what the setup
// requested. Without an open database the default values come back.
KeyValueStore::Durability KeyValueStore::durability() const {
  Durability d;
  if (!db_) return d;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
    d.journalMode = ColumnText(q, 0);
  sqlite3_finalize(q);
  q = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA synchronous", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
    d.synchronous = sqlite3_column_int(q, 0);
  sqlite3_finalize(q);
  return d;
}

// Adds to values_ without clearing it, so a caller empties the map first. The journal is loaded
// over the same connection. Any code but SQLITE_OK means the maps may be only partly filled.
int KeyValueStore::LoadValues(sqlite3* db) {
  sqlite3_stmt* read = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, is_text, num, txt FROM kv", -1, &read, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
    // The game never writes rows of another shape; one found is skipped, not trusted.
    const bool keyOk = sqlite3_column_type(read, 0) == SQLITE_TEXT;
    const bool kindOk = sqlite3_column_type(read, 1) == SQLITE_INTEGER &&
                        (sqlite3_column_int64(read, 1) == 0 || sqlite3_column_int64(read, 1) == 1);
    const bool isText = kindOk && sqlite3_column_int64(read, 1) == 1;
    // The column that matters depends on the kind: a text row needs text in txt, a number row an
    // integer in num. With is_text 2, kindOk is false and the row is skipped whatever the other
    // columns hold.
    const bool valueOk = kindOk && (isText ? sqlite3_column_type(read, 3) == SQLITE_TEXT
                                           : sqlite3_column_type(read, 2) == SQLITE_INTEGER);
    const std::string key = keyOk ? ColumnText(read, 0) : std::string("(no key)");
    if (!keyOk || !kindOk || !valueOk) {
      ++skippedRows_;
      Log::Warning("key-value store " + file_.string() + ": skipped a stored row of the wrong shape, key " + key);
      continue;
    }
    Value v;
    v.isText = isText;
    v.number = isText ? 0 : sqlite3_column_int64(read, 2);
    v.text = isText ? ColumnText(read, 3) : std::string();
    if (!isText && (v.number < INT_MIN || v.number > INT_MAX)) {
      Log::Warning("key-value store " + file_.string() + ": " + key + " holds " + std::to_string(v.number) +
                   ", beyond the 32-bit range; it reads as -1");
    }
    values_[key] = std::move(v);
  }
  sqlite3_finalize(read);
  // The loop also ends on an error, and only SQLITE_DONE means that every row was seen.
  if (rc != SQLITE_DONE) return rc;
  return LoadJournal(db);
}

// Rebuilds journal_ from the table. Reading in seq order leaves each stream's list ascending,
// which JournalDropThrough relies on when it looks only at the first entry.
int KeyValueStore::LoadJournal(sqlite3* db) {
  journal_.clear();
  sqlite3_stmt* read = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT seq, stream, entry FROM journal ORDER BY seq", -1, &read, nullptr);
  // A store from before the journal existed (opened read-only) has no table: no entries.
  if (rc != SQLITE_OK) return SQLITE_OK;
  while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
    if (sqlite3_column_type(read, 1) != SQLITE_TEXT || sqlite3_column_type(read, 2) != SQLITE_TEXT) continue;
    const long long seq = sqlite3_column_int64(read, 0);
    journal_[ColumnText(read, 1)].push_back({seq, ColumnText(read, 2)});
    // Numbering continues after the highest entry loaded: with 41 as the highest, the next append
    // gets 42. The maximum keeps a reload from moving the counter back.
    nextSeq_ = std::max(nextSeq_, seq + 1);
  }
  sqlite3_finalize(read);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// One counter serves all streams, so a stream's numbers rise but may have gaps: with nextSeq_ at
// 7, appends to a, b and a give 7, 8 and 9, and a holds 7 and 9. The number comes back even when
// the write fails; the entry then stays pending.
long long KeyValueStore::JournalAppend(std::string_view stream, std::string_view text) {
  const long long seq = nextSeq_++;
  auto it = journal_.find(stream);
  if (it == journal_.end()) it = journal_.emplace(std::string(stream), std::vector<JournalEntry>{}).first;
  it->second.push_back({seq, std::string(text)});
  if (!file_.empty()) {
    journalAdds_.push_back({std::string(stream), {seq, std::string(text)}});
    if (batchDepth_ == 0) Flush(false);
  }
  return seq;
}

// Returns a copy, so the caller can append or drop entries while walking it.
std::vector<KeyValueStore::JournalEntry> KeyValueStore::Journal(std::string_view stream) const {
  const auto it = journal_.find(stream);
  return it == journal_.end() ? std::vector<JournalEntry>{} : it->second;
}

// Drops entries up to and including seq: from 4, 7 and 9, dropping through 7 leaves 9, and
// dropping through 3 returns early because the first entry is already higher.
void KeyValueStore::JournalDropThrough(std::string_view stream, long long seq) {
  const auto it = journal_.find(stream);
  if (it == journal_.end() || it->second.empty() || it->second.front().seq > seq) return;
  std::erase_if(it->second, [seq](const JournalEntry& e) { return e.seq <= seq; });
  if (file_.empty()) return;
  // Entries not yet written are simply forgotten; the recorded drop takes care of those already in
  // the file.
  std::erase_if(journalAdds_, [&](const auto& a) { return a.first == stream && a.second.seq <= seq; });
  journalDrops_.push_back({std::string(stream), seq});
  if (batchDepth_ == 0) Flush(false);
}

// Uses a handle of its own and leaves db_ null, which is what makes the next Flush try to open the
// file for writing.
void KeyValueStore::LoadReadOnly() {
  // The plain read first: it sees what a killed run left in the journal. When the journal's
  // side files cannot be made (read-only folder, no space), the file alone is read: after a
  // clean exit it holds everything.
  for (const bool immutable : {false, true}) {
    values_.clear();
    skippedRows_ = 0;
    sqlite3* db = nullptr;
    // immutable=1 tells SQLite that the file cannot change, so it reads without locks or side
    // files. The option is only understood in a URI name, hence SQLITE_OPEN_URI below.
    const std::string name = immutable ? "file:" + file_.string() + "?immutable=1" : file_.string();
    int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0), nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
      rc = LoadValues(db);
    }
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    if (rc == SQLITE_OK) return;
    if (immutable) Log::Warning("key-value store " + file_.string() + ": cannot be read either: " + message);
  }
  values_.clear();
}

// Statements go before the connection, because sqlite3_close refuses to close while any are left.
// Finalizing null does nothing, so this also works after a half-finished open and when called
// twice.
void KeyValueStore::Close() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(remove_);
  upsert_ = remove_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// A missing key or a text value gives the fallback, but a stored number outside the int range
// gives -1: 3000000000 reads as -1 whatever the fallback is.
int KeyValueStore::GetInt(std::string_view key, int fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end() || it->second.isText) return fallback;
  const long long n = it->second.number;
  return n < INT_MIN || n > INT_MAX ? -1 : static_cast<int>(n);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end() || !it->second.isText) return std::string(fallback);
  return it->second.text;
}

// True for either kind, so a key can be present here while GetInt or GetString answers with its
// fallback.
bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// Replaces the whole value, kind included: a text stored under the key before is gone.
void KeyValueStore::SetInt(std::string_view key, int value) {
  Value v;
  v.number = value;
  Change(key, &v);
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  Value v;
  v.isText = true;
  v.text = value;
  Change(key, &v);
}

// An absent key returns early, so nothing is marked unsaved and no write is attempted.
void KeyValueStore::DeleteKey(std::string_view key) {
  if (values_.find(key) == values_.end()) return;
  Change(key, nullptr);
}

// Clears the values only; journal entries and their pending records stay. Changes made after this
// are recorded as usual, and WriteDirty empties the table before it writes them, so DeleteAll
// followed by SetInt leaves exactly that one key.
void KeyValueStore::DeleteAll() {
  values_.clear();
  dirty_.clear();
  dirtyOrder_.clear();
  if (file_.empty()) return;
  clearAll_ = true;
  if (batchDepth_ == 0) Flush(false);
}

// A null v deletes the key.
void KeyValueStore::Change(std::string_view key, const Value* v) {
  if (v) {
    values_[std::string(key)] = *v;
  } else if (const auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
  }
  if (file_.empty()) return;
  // Only the key is recorded, once, in the order of first change; WriteDirty takes the value
  // current at that time. Setting a key to 1, 2 and 3 within a batch writes one row holding 3.
  if (dirty_.insert(std::string(key)).second) dirtyOrder_.emplace_back(key);
  if (batchDepth_ == 0) Flush(false);
}

KeyValueStore::Batch::Batch(KeyValueStore& store) : store_(store) { ++store_.batchDepth_; }

KeyValueStore::Batch::~Batch() {
  // Batches nest by depth, and only the end of the outermost one flushes. Waiting actions alone
  // are reason enough, since Flush also runs them when nothing is unsaved.
  if (--store_.batchDepth_ == 0 && (store_.unsaved() > 0 || !store_.afterCommit_.empty())) store_.Flush(false);
}

void KeyValueStore::BeginBatch() {
  // With a file open, a discard reads the values back from it; only without one are they
  // copied now.
  if (batchDepth_++ == 0) {
    if (db_) {
      beforeBatch_.reset();
    } else {
      // The snapshot includes the records that were unsaved before the batch, so a discard brings
      // those back too and they are still written later.
      beforeBatch_ = Held{values_, journal_, dirtyOrder_, dirty_, clearAll_, journalAdds_, journalDrops_};
    }
  }
}

// A call without an open batch does nothing, so the depth never goes below zero here.
void KeyValueStore::CommitBatch() {
  if (batchDepth_ > 0 && --batchDepth_ == 0) {
    beforeBatch_.reset();
    if (unsaved() > 0 || !afterCommit_.empty()) Flush(false);
  }
}

// Actions waiting for a commit are dropped, since the changes they waited for will not be written.
// The old state then comes from the snapshot or, with a database open, from the file.
void KeyValueStore::DiscardBatch() {
  if (batchDepth_ > 0) --batchDepth_;
  afterCommit_.clear();
  std::optional<Held> before = std::move(beforeBatch_);
  // A moved-from optional still counts as holding a value, so it is reset by hand.
  beforeBatch_.reset();
  if (!db_ && before) {
    values_ = std::move(before->values);
    journal_ = std::move(before->journal);
    dirtyOrder_ = std::move(before->dirtyOrder);
    dirty_ = std::move(before->dirty);
    clearAll_ = before->clearAll;
    journalAdds_ = std::move(before->journalAdds);
    journalDrops_ = std::move(before->journalDrops);
    return;
  }
  dirty_.clear();
  dirtyOrder_.clear();
  clearAll_ = false;
  journalAdds_.clear();
  journalDrops_.clear();
  if (!db_) return;
  values_.clear();
  if (LoadValues(db_) != SQLITE_OK) Log::Error("key-value store " + file_.string() + " cannot read its values back");
}

// Tries at once, even inside the retry spacing. True also when there was nothing to save.
bool KeyValueStore::RetryUnsaved() { return Flush(true); }

// Runs the action right away when no batch is open and nothing is unsaved; otherwise it waits for
// a flush that succeeds.
void KeyValueStore::AfterCommit(std::function<void()> action) {
  if (!action) return;
  afterCommit_.push_back(std::move(action));
  if (batchDepth_ == 0 && unsaved() == 0) RunAfterCommit();
}

void KeyValueStore::RunAfterCommit() {
  // Actions queued by these actions wait for the next commit.
  std::vector<std::function<void()>> now;
  // The list is swapped out first, so an action that queues another does not grow the vector being
  // walked.
  now.swap(afterCommit_);
  for (auto& a : now) a();
}

// Returns true when nothing was left to save or the commit succeeded. On false the pending records
// are untouched, and a later call writes them.
bool KeyValueStore::Flush(bool force) {
  if (file_.empty() || unsaved() == 0) {
    if (!afterCommit_.empty()) RunAfterCommit();
    return true;
  }
  const auto now = std::chrono::steady_clock::now();
  // While a fault lasts, every change would pay for a failing attempt: space them out.
  if (problem_ != Problem::None && !force && now < nextRetry_) return false;
  // The spacing counts only while a problem stands: after a failed attempt, an unforced flush 0.4
  // seconds later returns false without touching the file, and one 1.2 seconds later tries again.
  nextRetry_ = now + kRetryEvery;
  if (!db_) {
    // The values are not loaded here: memory holds changes the file lacks, and reading would
    // overwrite them with old rows.
    const int rc = OpenWritable(false);
    if (rc != SQLITE_OK) {
      const int err = db_ ? sqlite3_system_errno(db_) : 0;
      const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      Close();
      NoteProblem(rc, err, message);
      return false;
    }
  }
  const int rc = WriteDirty();
  if (rc != SQLITE_OK) {
    // The error is read before the ROLLBACK, which would replace it on the connection.
    NoteProblem(rc, sqlite3_system_errno(db_), sqlite3_errmsg(db_));
    // Ends the transaction WriteDirty left open; otherwise the next BEGIN would fail. If BEGIN
    // itself was what failed, this has no effect.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  // The pending records are cleared before the actions run, so a change made by an action is
  // recorded afresh and not wiped here.
  dirty_.clear();
  dirtyOrder_.clear();
  clearAll_ = false;
  journalAdds_.clear();
  journalDrops_.clear();
  NoteWorking();
  RunAfterCommit();
  return true;
}

// Returns SQLITE_OK after the commit. On any other code the transaction may still be open, and the
// caller must roll it back.
int KeyValueStore::WriteDirty() {
  // One transaction: after a kill the file holds every change of this write or none.
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  // Emptying the table comes first, or it would delete the rows written below for keys set after
  // DeleteAll.
  if (clearAll_) {
    rc = sqlite3_exec(db_, "DELETE FROM kv", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  for (const std::string& key : dirtyOrder_) {
    const auto it = values_.find(key);
    // A changed key that is no longer in memory was deleted, so its row is removed.
    sqlite3_stmt* s = it == values_.end() ? remove_ : upsert_;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (it != values_.end()) {
      const Value& v = it->second;
      sqlite3_bind_int(s, 2, v.isText ? 1 : 0);
      sqlite3_bind_int64(s, 3, v.number);
      sqlite3_bind_text(s, 4, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
    }
    rc = sqlite3_step(s);
    // A stepped statement must be reset before it can be bound again for the next key; the result
    // of the step is already held in rc.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) return rc;
  }
  // Drops go before adds: after a drop through 100 with 5 the highest entry, a new entry 6 is
  // still pending, and the drop would delete it if it ran second.
  for (const JournalDrop& d : journalDrops_) {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db_, "DELETE FROM journal WHERE stream = ?1 AND seq <= ?2", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(s, 1, d.stream.data(), static_cast<int>(d.stream.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(s, 2, d.seq);
      rc = sqlite3_step(s);
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return rc == SQLITE_OK ? SQLITE_ERROR : rc;
  }
  for (const auto& [stream, e] : journalAdds_) {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO journal(seq, stream, entry) VALUES(?1, ?2, ?3)", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_int64(s, 1, e.seq);
      sqlite3_bind_text(s, 2, stream.data(), static_cast<int>(stream.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 3, e.text.data(), static_cast<int>(e.text.size()), SQLITE_TRANSIENT);
      rc = sqlite3_step(s);
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return rc == SQLITE_OK ? SQLITE_ERROR : rc;
  }
  return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

// Logs once per run of failures. If a busy database is followed by a full disk, problem_ and its
// detail change, but no second line is logged and the listener is not called again.
void KeyValueStore::NoteProblem(int code, int sysErrno, const std::string& message) {
  const Problem p = Classify(code, sysErrno);
  const bool fresh = problem_ == Problem::None;
  problem_ = p;
  problemDetail_ = message + (sysErrno ? std::string(" (") + std::strerror(sysErrno) + ")" : std::string());
  if (fresh || !logged_) {
    logged_ = true;
    Log::Error("key-value store " + file_.string() + ": progress cannot be saved, " + ProblemName(p) + ": " +
               problemDetail_ + "; the values are kept in memory and written again later");
  }
  if (listener_ && !listenerTold_) {
    // Set before the call, so a listener that causes another failing write is not called again
    // from within itself.
    listenerTold_ = true;
    listener_(problem_, problemDetail_);
  }
}

// Clearing both flags lets the next fault be logged and reported anew.
void KeyValueStore::NoteWorking() {
  if (problem_ == Problem::None) return;
  Log::Info("key-value store " + file_.string() + ": values are saved again");
  problem_ = Problem::None;
  problemDetail_.clear();
  logged_ = false;
  listenerTold_ = false;
}

void KeyValueStore::SetProblemListener(ProblemListener listener) {
  listener_ = std::move(listener);
  // Reports a fault that began before the listener was set, such as one from the constructor. A
  // listener that replaces one already told hears nothing until the next fault.
  if (listener_ && problem_ != Problem::None && !listenerTold_) {
    listenerTold_ = true;
    listener_(problem_, problemDetail_);
  }
}

}  // namespace engine
