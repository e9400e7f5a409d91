// The player's stored values: integers and texts by key, in an SQLite database in the
// persistent folder. Every Set is written through at once (WAL journal), so a kill at any
// moment keeps every value set before it. A database that cannot be read is moved aside
// under a new name and the store starts empty; nothing is deleted.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
 public:
  // An empty path keeps the values in memory only.
  explicit KeyValueStore(const std::filesystem::path& file);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // A key never written reads as 0 or the empty text (or the given fallback).
  int GetInt(std::string_view key, int fallback = 0) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  bool HasKey(std::string_view key) const;
  void SetInt(std::string_view key, int value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Batching: between BeginBatch and CommitBatch the writes go into one transaction, so a
  // long simulation commits once in a while instead of at every change, and a kill before
  // the commit leaves the file as it was at BeginBatch. Reads see every write at once.
  // Calls nest: only the outermost CommitBatch writes. The destructor commits an open batch.
  void BeginBatch();
  void CommitBatch();
  // Drops the open batch, outermost included: the file and the values read back are as
  // they were at the first BeginBatch.
  void RollbackBatch();
  bool batching() const { return batchDepth_ > 0; }

  // Where a damaged database was moved, if it was.
  const std::filesystem::path& movedAside() const { return movedAside_; }

 private:
  struct Value {
    bool isText = false;
    long long number = 0;
    std::string text;
  };
  bool Open(const std::filesystem::path& file);
  bool ReadAll();
  void Close();
  void Write(std::string_view key, const Value& v);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  std::filesystem::path movedAside_;
  int batchDepth_ = 0;
};

}  // namespace engine
