/*
 * Holds each score twice: in a hash table from user to score and in sorted runs that give the
 * order. Set keeps the two in step by reading the old score from the table, which is what lets it
 * find and erase the exact old entry in the runs before it inserts the new one. Rank questions go
 * the other way round: the table gives the score, score and id together give the place in the
 * runs. The runs, their lengths and their last entries are parallel vectors, so a change to one
 * must reach all three at the same index.
 */
#include "app/server/RankIndex.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace server {
namespace {

// No player id is this (ids are positive): it marks a free slot.
constexpr std::int64_t kFree = std::numeric_limits<std::int64_t>::min();
// A run is split in two past kRunMax; loaded runs are half full, so early inserts split none.
constexpr std::size_t kRunMax = 512;
constexpr std::size_t kRunLoaded = kRunMax / 2;

// Rank order: the higher score first, then the older (lower) id.
bool Ahead(const RankIndex::Entry& a, const RankIndex::Entry& b) {
  return a.score != b.score ? a.score > b.score : a.user < b.user;
}

// Linear probing slows down when ids that follow one another land side by side, so the bits are
// mixed before the low ones pick a slot.
std::uint64_t Mix(std::int64_t v) {
  auto x = static_cast<std::uint64_t>(v);
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

void RankIndex::Load(std::vector<Entry> entries) {
  std::sort(entries.begin(), entries.end(), Ahead);
  // The smallest power of two, from 16 up, that stays at most 70% full: 11 entries fit in 16 slots
  // (112 against 110), 12 need 32. SlotOf depends on both the power of two and the free slots.
  std::size_t capacity = 16;
  while (capacity * 7 < entries.size() * 10) capacity *= 2;
  slots_.assign(capacity, Slot{kFree, 0});
  used_ = 0;
  for (const Entry& e : entries) {
    Slot& s = slots_[SlotOf(e.user)];
    if (s.user == kFree) ++used_;
    s = Slot{e.user, e.score};
  }
  runs_.clear();
  lengths_.clear();
  lasts_.clear();
  // 600 entries become runs of 256, 256 and 88.
  for (std::size_t at = 0; at < entries.size(); at += kRunLoaded) {
    const auto from = entries.begin() + static_cast<std::ptrdiff_t>(at);
    runs_.emplace_back(from, from + static_cast<std::ptrdiff_t>(std::min(kRunLoaded, entries.size() - at)));
    lengths_.push_back(static_cast<std::uint32_t>(runs_.back().size()));
    lasts_.push_back(runs_.back().back());
  }
}

// The run must not be empty, since its last entry is read.
void RankIndex::Refresh(std::size_t run) {
  lengths_[run] = static_cast<std::uint32_t>(runs_[run].size());
  lasts_[run] = runs_[run].back();
}

// Gives the user's slot, or the free one where the user would go. The walk ends only because the
// table is never full, and the first free slot proves absence only because users are never
// removed.
std::size_t RankIndex::SlotOf(std::int64_t user) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = Mix(user) & mask;; i = (i + 1) & mask) {
    if (slots_[i].user == user || slots_[i].user == kFree) return i;
  }
}

void RankIndex::Grow() {
  std::vector<Slot> old(std::max<std::size_t>(16, slots_.size() * 2), Slot{kFree, 0});
  old.swap(slots_);
  // A slot depends on the table's size, so every user is placed anew.
  for (const Slot& s : old) {
    if (s.user != kFree) slots_[SlotOf(s.user)] = s;
  }
}

std::optional<std::int64_t> RankIndex::ScoreOf(std::int64_t user) const {
  // Looking for kFree itself would match a free slot.
  if (slots_.empty() || user == kFree) return std::nullopt;
  const Slot& s = slots_[SlotOf(user)];
  if (s.user != user) return std::nullopt;
  return s.score;
}

void RankIndex::Set(std::int64_t user, std::int64_t score) {
  // Grown before the slot is looked up, because growing would leave the reference dangling. An
  // empty table grows here too, to 16 slots.
  if ((used_ + 1) * 10 > slots_.size() * 7) Grow();
  Slot& s = slots_[SlotOf(user)];
  if (s.user == user) {
    Erase(Entry{s.score, user});
  } else {
    s.user = user;
    ++used_;
  }
  s.score = score;
  Insert(Entry{score, user});
}

// Needs at least one run: with none, the size minus one would wrap round.
std::size_t RankIndex::RunFor(const Entry& e) const {
  // The first run that does not end ahead of e; the last one when e goes after them all.
  const auto it = std::partition_point(lasts_.begin(), lasts_.end(), [&](const Entry& last) { return Ahead(last, e); });
  return std::min(static_cast<std::size_t>(it - lasts_.begin()), runs_.size() - 1);
}

std::int64_t RankIndex::Before(std::size_t run) const {
  return std::accumulate(lengths_.begin(), lengths_.begin() + static_cast<std::ptrdiff_t>(run), std::int64_t{0});
}

void RankIndex::Insert(const Entry& e) {
  if (runs_.empty()) {
    runs_.push_back({e});
    lengths_.push_back(1);
    lasts_.push_back(e);
    return;
  }
  const std::size_t r = RunFor(e);
  std::vector<Entry>& run = runs_[r];
  run.insert(std::lower_bound(run.begin(), run.end(), e, Ahead), e);
  // 513 entries split into 256 and 257. The runs vector is changed last, since inserting into it
  // invalidates the reference held here and the tail is moved away.
  if (run.size() > kRunMax) {
    const auto half = run.begin() + static_cast<std::ptrdiff_t>(run.size() / 2);
    std::vector<Entry> tail(half, run.end());
    run.erase(half, run.end());
    const auto next = static_cast<std::ptrdiff_t>(r + 1);
    lengths_.insert(lengths_.begin() + next, static_cast<std::uint32_t>(tail.size()));
    lasts_.insert(lasts_.begin() + next, tail.back());
    runs_.insert(runs_.begin() + next, std::move(tail));
  }
  Refresh(r);
}

void RankIndex::Erase(const Entry& e) {
  if (runs_.empty()) return;
  const std::size_t r = RunFor(e);
  std::vector<Entry>& run = runs_[r];
  const auto at = std::lower_bound(run.begin(), run.end(), e, Ahead);
  if (at == run.end() || at->user != e.user || at->score != e.score) return;
  run.erase(at);
  if (!run.empty()) return Refresh(r);
  // An empty run has no last entry for RunFor to compare, so it goes from all three vectors.
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r));
  lengths_.erase(lengths_.begin() + static_cast<std::ptrdiff_t>(r));
  lasts_.erase(lasts_.begin() + static_cast<std::ptrdiff_t>(r));
}

std::int64_t RankIndex::RankOf(std::int64_t user) const {
  const std::optional<std::int64_t> score = ScoreOf(user);
  if (!score) return 0;
  const Entry e{*score, user};
  const std::size_t r = RunFor(e);
  const std::vector<Entry>& run = runs_[r];
  // With 256 entries in the run above and three ahead in its own, the rank is 256 + 3 + 1 = 260.
  return Before(r) + (std::lower_bound(run.begin(), run.end(), e, Ahead) - run.begin()) + 1;
}

bool RankIndex::Within(std::int64_t user, std::int64_t n) const {
  const std::optional<std::int64_t> score = ScoreOf(user);
  if (!score || n <= 0) return false;
  // Against the n-th entry: the walk to it is short, where a rank sums every run above.
  const std::vector<Entry> nth = Range(n - 1, 1);
  // With fewer than n entries everyone is within; the n-th user is too, as no entry is ahead of
  // itself.
  return nth.empty() || !Ahead(nth.front(), Entry{*score, user});
}

std::vector<RankIndex::Entry> RankIndex::Range(std::int64_t offset, std::int64_t limit) const {
  std::vector<Entry> out;
  if (offset < 0 || limit <= 0) return out;
  std::size_t r = 0;
  // Whole runs are passed over by length: with runs of 256, offset 300 leaves 44 to skip in the
  // second. Only the first run read has a skip; later ones start at 0.
  auto skip = static_cast<std::uint64_t>(offset);
  while (r < runs_.size() && skip >= lengths_[r]) skip -= lengths_[r++];
  for (; r < runs_.size() && out.size() < static_cast<std::uint64_t>(limit); ++r, skip = 0) {
    const std::vector<Entry>& run = runs_[r];
    const std::size_t take = std::min<std::size_t>(run.size() - skip, static_cast<std::size_t>(limit) - out.size());
    out.insert(out.end(), run.begin() + static_cast<std::ptrdiff_t>(skip),
               run.begin() + static_cast<std::ptrdiff_t>(skip + take));
  }
  return out;
}

}  // namespace server
