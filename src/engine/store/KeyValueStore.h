// The player's stored values: integers and texts by key, in an SQLite database in the
// persistent folder. Every Set is written through at once (WAL journal), so a kill at any
// moment keeps every value set before it; a Batch writes several values as one.
//
// Only SQLite's own "corrupt" and "not a database" answers mean a damaged file: it is moved
// aside under a new name and the store starts empty; nothing is deleted. Any other fault
// (disk full, read-only folder, a database locked for too long, an I/O error) leaves the
// file untouched: the values it held are read if they can be, changes are kept in memory
// and written again later, and the problem listener is told once. A file that is a
// symbolic link, a FIFO or anything but a plain file is never opened at all.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
 public:
  enum class Problem { None, DiskFull, ReadOnly, Busy, IoError, Other };
  using ProblemListener = std::function<void(Problem problem, const std::string& detail)>;

  // An empty path keeps the values in memory only.
  explicit KeyValueStore(const std::filesystem::path& file);
  // Makes a last attempt to write what is still unsaved.
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // A key never written reads as 0 or the empty text (or the given fallback). A stored
  // integer beyond the 32-bit range reads as -1.
  int GetInt(std::string_view key, int fallback = 0) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  bool HasKey(std::string_view key) const;
  void SetInt(std::string_view key, int value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // While a Batch lives, changes are held and then written in one transaction when the
  // last Batch ends: after a kill the file holds all of them or none.
  class Batch {
   public:
    explicit Batch(KeyValueStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    KeyValueStore& store_;
  };

  // The same over many frames (a long simulation): BeginBatch holds the changes like a
  // Batch does, CommitBatch ends that hold (writing when it was the last). DiscardBatch
  // ends it too but drops every change held since, so the file stays as it was and the
  // values read back from it (with no file open, the values as they were at BeginBatch);
  // call it outside any other Batch.
  void BeginBatch();
  void CommitBatch();
  void DiscardBatch();

  // A journal beside the values, written in the same transaction as them: for a file
  // saved elsewhere (later, off the main thread) whose changes must agree with the values
  // after any kill. Entries are kept in order under a stream name until dropped.
  struct JournalEntry {
    long long seq;
    std::string text;
  };
  // Adds an entry; its number comes back (higher than every earlier one).
  long long JournalAppend(std::string_view stream, std::string_view text);
  // The entries of a stream, oldest first.
  std::vector<JournalEntry> Journal(std::string_view stream) const;
  // Drops the entries of a stream up to and including seq.
  void JournalDropThrough(std::string_view stream, long long seq);
  // The number the last appended entry got (0 before any).
  long long journalSeq() const { return nextSeq_ - 1; }

  // Runs action once everything set so far is on disk: at once when it is, otherwise after
  // the write that puts it there (the end of the current batch, or a retry after a fault).
  // For files that must never be ahead of the values.
  void AfterCommit(std::function<void()> action);

  // Writes what is unsaved now (no waiting for the next retry time); true when nothing is
  // left unsaved.
  bool RetryUnsaved();
  // Keys whose latest value is not on disk yet.
  std::size_t unsaved() const {
    return dirty_.size() + (clearAll_ ? 1 : 0) + journalAdds_.size() + journalDrops_.size();
  }
  // The fault that keeps values from being saved, None when writes work.
  Problem problem() const { return problem_; }
  const std::string& problemDetail() const { return problemDetail_; }
  // Told once per fault (again only after writes have worked in between); at once when a
  // fault is already known at the time it is set.
  void SetProblemListener(ProblemListener listener);
  static const char* ProblemName(Problem problem);

  // Where a damaged database was moved, if it was.
  const std::filesystem::path& movedAside() const { return movedAside_; }
  // Stored rows that could not be read as a value and were skipped.
  int skippedRows() const { return skippedRows_; }
  // What the open connection was set to keep writes durable: the journal mode ("wal") and
  // the synchronous level (1 is NORMAL); empty and -1 with no file open.
  struct Durability {
    std::string journalMode;
    int synchronous = -1;
  };
  Durability durability() const;

 private:
  struct Value {
    bool isText = false;
    long long number = 0;
    std::string text;
  };
  // SQLITE_OK, or the code of the first step that failed.
  int OpenWritable(bool loadValues);
  // Why the file (or one of its side files) is not a plain file the store may open.
  std::optional<std::string> RefusedFile() const;
  bool refused_ = false;
  int LoadValues(sqlite3* db);
  void LoadReadOnly();
  void Close();
  void Change(std::string_view key, const Value* v);
  bool Flush(bool force);
  int WriteDirty();
  void NoteProblem(int code, int sysErrno, const std::string& message);
  void NoteWorking();

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  // Changed keys not on disk yet, in the order of their first change.
  std::vector<std::string> dirtyOrder_;
  std::set<std::string, std::less<>> dirty_;
  bool clearAll_ = false;
  struct JournalDrop {
    std::string stream;
    long long seq;
  };
  std::map<std::string, std::vector<JournalEntry>, std::less<>> journal_;
  std::vector<std::pair<std::string, JournalEntry>> journalAdds_;  // not on disk yet
  std::vector<JournalDrop> journalDrops_;
  long long nextSeq_ = 1;
  std::vector<std::function<void()>> afterCommit_;
  void RunAfterCommit();
  int LoadJournal(sqlite3* db);
  int batchDepth_ = 0;
  // What DiscardBatch goes back to when there is no file to read back from: the values, the
  // journal and what was unsaved when the outermost BeginBatch came.
  struct Held {
    std::map<std::string, Value, std::less<>> values;
    std::map<std::string, std::vector<JournalEntry>, std::less<>> journal;
    std::vector<std::string> dirtyOrder;
    std::set<std::string, std::less<>> dirty;
    bool clearAll = false;
    std::vector<std::pair<std::string, JournalEntry>> journalAdds;
    std::vector<JournalDrop> journalDrops;
  };
  std::optional<Held> beforeBatch_;
  std::chrono::steady_clock::time_point nextRetry_{};
  Problem problem_ = Problem::None;
  std::string problemDetail_;
  bool logged_ = false;
  bool listenerTold_ = false;
  ProblemListener listener_;
  std::filesystem::path movedAside_;
  int skippedRows_ = 0;
};

}  // namespace engine
