// One leaderboard's scores in memory, best first (ties by the older player, the lower id), for
// the SQLite store: the file has one server (its lock), so every write passes through it and
// the order it keeps here is the file's. Built from the stored scores when the store opens;
// an upload then writes only its own score row, and ranks and rows are read from here. Not
// thread-safe: the store guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace server {

class RankIndex {
 public:
  struct Entry {
    std::int64_t score = 0;
    std::int64_t user = 0;
  };

  // Replaces everything with these scores, one per user, in any order.
  void Load(std::vector<Entry> entries);
  std::size_t size() const { return used_; }

  std::optional<std::int64_t> ScoreOf(std::int64_t user) const;
  // Sets the user's score, adding the user when missing.
  void Set(std::int64_t user, std::int64_t score);
  // The user's 1-based rank; 0 without a score.
  std::int64_t RankOf(std::int64_t user) const;
  // Whether the user is among the first n.
  bool Within(std::int64_t user, std::int64_t n) const;
  // Entries [offset, offset + limit) in rank order.
  std::vector<Entry> Range(std::int64_t offset, std::int64_t limit) const;

 private:
  // Sorted runs of entries, each run after the one before it: an insert moves at most one
  // run's entries, and a rank adds up the run lengths before its own.
  std::vector<std::vector<Entry>> runs_;
  // Beside the runs, so that finding a run and summing the lengths before it stay in cache.
  std::vector<std::uint32_t> lengths_;  // runs_[i].size()
  std::vector<Entry> lasts_;            // runs_[i].back()
  void Refresh(std::size_t run);
  std::size_t RunFor(const Entry& e) const;
  std::int64_t Before(std::size_t run) const;
  void Insert(const Entry& e);
  void Erase(const Entry& e);

  // User to score: open addressing, linear probing; users are never removed.
  struct Slot {
    std::int64_t user;
    std::int64_t score;
  };
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::size_t SlotOf(std::int64_t user) const;
  void Grow();
};

}  // namespace server
