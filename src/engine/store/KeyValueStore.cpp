#include "engine/store/KeyValueStore.h"

#include <sqlite3.h>

#include <system_error>

#include "engine/core/Log.h"
#include "engine/store/DamagedFile.h"

namespace engine {

KeyValueStore::KeyValueStore(const std::filesystem::path& file) {
  if (file.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (Open(file)) return;
  // Unreadable: keep it for inspection and start over with a fresh database.
  Close();
  movedAside_ = DamagedAsideName(file);
  std::filesystem::rename(file, movedAside_, ec);
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = file;
    side += suffix;
    if (std::filesystem::exists(side)) {
      std::filesystem::path sideAside = movedAside_;
      sideAside += suffix;
      std::filesystem::rename(side, sideAside, ec);
    }
  }
  Log::Error("key-value store " + file.string() + " is damaged; moved aside to " + movedAside_.string());
  values_.clear();
  if (!Open(file)) {
    Close();
    Log::Error("key-value store " + file.string() + " cannot be opened; values are kept in memory only");
  }
}

KeyValueStore::~KeyValueStore() {
  if (batchDepth_ > 0) {
    batchDepth_ = 1;
    CommitBatch();
  }
  Close();
}

void KeyValueStore::BeginBatch() {
  if (batchDepth_++ > 0 || !db_) return;
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Log::Error(std::string("key-value store cannot begin a batch: ") + sqlite3_errmsg(db_));
  }
}

void KeyValueStore::RollbackBatch() {
  if (batchDepth_ == 0) return;
  batchDepth_ = 0;
  if (!db_ || sqlite3_get_autocommit(db_)) return;
  if (sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Log::Error(std::string("key-value store batch rollback failed: ") + sqlite3_errmsg(db_));
    return;
  }
  values_.clear();
  if (!ReadAll()) Log::Error("key-value store cannot read its values back after a rollback");
}

void KeyValueStore::CommitBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0 || !db_) return;
  if (sqlite3_get_autocommit(db_)) return;  // the batch never began
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Log::Error(std::string("key-value store batch commit failed: ") + sqlite3_errmsg(db_));
  }
}

bool KeyValueStore::Open(const std::filesystem::path& file) {
  if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) return false;
  sqlite3_busy_timeout(db_, 2000);
  // NORMAL synchronisation in WAL mode: a committed write survives a killed process.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, is_text INTEGER NOT NULL,"
      " num INTEGER NOT NULL DEFAULT 0, txt TEXT NOT NULL DEFAULT '');";
  if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  if (!ReadAll()) return false;
  if (sqlite3_prepare_v2(db_, "INSERT INTO kv(key, is_text, num, txt) VALUES(?1, ?2, ?3, ?4) "
                              "ON CONFLICT(key) DO UPDATE SET is_text=?2, num=?3, txt=?4",
                         -1, &upsert_, nullptr) != SQLITE_OK)
    return false;
  if (sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE key = ?1", -1, &remove_, nullptr) != SQLITE_OK) return false;
  return true;
}

bool KeyValueStore::ReadAll() {
  sqlite3_stmt* read = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, is_text, num, txt FROM kv", -1, &read, nullptr) != SQLITE_OK) return false;
  int rc;
  while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
    Value v;
    v.isText = sqlite3_column_int(read, 1) != 0;
    v.number = sqlite3_column_int64(read, 2);
    const auto* txt = reinterpret_cast<const char*>(sqlite3_column_text(read, 3));
    v.text = txt ? txt : "";
    values_[reinterpret_cast<const char*>(sqlite3_column_text(read, 0))] = std::move(v);
  }
  sqlite3_finalize(read);
  return rc == SQLITE_DONE;
}

void KeyValueStore::Close() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(remove_);
  upsert_ = remove_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

int KeyValueStore::GetInt(std::string_view key, int fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end() || it->second.isText) return fallback;
  return static_cast<int>(it->second.number);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end() || !it->second.isText) return std::string(fallback);
  return it->second.text;
}

bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void KeyValueStore::SetInt(std::string_view key, int value) {
  Value v;
  v.number = value;
  Write(key, v);
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  Value v;
  v.isText = true;
  v.text = value;
  Write(key, v);
}

void KeyValueStore::Write(std::string_view key, const Value& v) {
  values_[std::string(key)] = v;
  if (!upsert_) return;
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(upsert_, 2, v.isText ? 1 : 0);
  sqlite3_bind_int64(upsert_, 3, v.number);
  sqlite3_bind_text(upsert_, 4, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(upsert_) != SQLITE_DONE) {
    Log::Error(std::string("key-value store write failed: ") + sqlite3_errmsg(db_));
  }
  sqlite3_reset(upsert_);
}

void KeyValueStore::DeleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  if (!remove_) return;
  sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_step(remove_);
  sqlite3_reset(remove_);
}

void KeyValueStore::DeleteAll() {
  values_.clear();
  if (db_) sqlite3_exec(db_, "DELETE FROM kv", nullptr, nullptr, nullptr);
}

}  // namespace engine
