/*
 * Encodes list changes as text entries and replays onto a loaded list those it lacks. Each entry
 * carries the hash sum and count of the list after it, and Replay compares these with the loaded
 * list to find where to resume. Hash, Format and Parse share one field order, so stored entries
 * stay usable only while that order and the hash stay the same.
 */
#include "game/economy/MsgJournal.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace game {
namespace {

// Spreads each input bit over the whole word, so that small field values give sums that rarely
// coincide.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

std::int32_t Field(const MsgData& m, int i) {
  switch (i) {
    case 0: return static_cast<std::int32_t>(m.Type);
    case 1: return static_cast<std::int32_t>(m.Icon);
    case 2: return m.MsgNum1;
    case 3: return m.MsgNum2;
    case 4: return m.Broken;
    case 5: return m.Busy;
    case 6: return m.Money;
    default: return m.num;
  }
}

bool Same(const MsgData& a, const MsgData& b) {
  for (int i = 0; i < 8; ++i) {
    if (Field(a, i) != Field(b, i)) return false;
  }
  return true;
}

}  // namespace

std::uint64_t MsgJournal::Hash(const MsgData& m) {
  std::uint64_t h = 0x5ca1ab1eull;
  // Chaining makes a value's position count: Busy 5 and Money 5 hash differently.
  for (int i = 0; i < 8; ++i) h = Mix(h ^ static_cast<std::uint32_t>(Field(m, i)));
  return h;
}

MsgJournal::State MsgJournal::StateOf(const std::vector<MsgData>& list) {
  State s;
  // The sum ignores order and wraps at 64 bits, so Removed exactly undoes Added.
  for (const MsgData& m : list) s = Added(s, m);
  return s;
}

std::string MsgJournal::Format(const Entry& e) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s %" PRIu64 " %" PRId64 " %d %d %d %d %d %d %d %d", e.add ? "add" : "del", e.after.sum,
                e.after.count, Field(e.msg, 0), Field(e.msg, 1), Field(e.msg, 2), Field(e.msg, 3), Field(e.msg, 4),
                Field(e.msg, 5), Field(e.msg, 6), Field(e.msg, 7));
  return buf;
}

std::optional<MsgJournal::Entry> MsgJournal::Parse(const std::string& text) {
  std::istringstream in(text);
  std::string op;
  Entry e;
  std::int32_t v[8];
  in >> op >> e.after.sum >> e.after.count;
  for (auto& x : v) in >> x;
  // A short or non-numeric text fails the stream; the ranges are checked before the enum casts.
  if (!in || (op != "add" && op != "del") || v[0] < 0 || v[0] > 3 || v[1] < 0 || v[1] > 3) return std::nullopt;
  e.add = op == "add";
  e.msg.Type = static_cast<MsgType>(v[0]);
  e.msg.Icon = static_cast<DisType>(v[1]);
  e.msg.MsgNum1 = v[2];
  e.msg.MsgNum2 = v[3];
  e.msg.Broken = v[4];
  e.msg.Busy = v[5];
  e.msg.Money = v[6];
  e.msg.num = v[7];
  return e;
}

std::optional<int> MsgJournal::Replay(std::vector<MsgData>& list, const std::vector<Entry>& entries) {
  if (entries.empty()) return 0;
  const State file = StateOf(list);
  // The newest entry the file already holds; before the first one, the state it began from.
  std::size_t from = entries.size() + 1;
  // Searched from the newest, because adding and then removing a message brings back an earlier
  // state. If the file matches the second of three entries, only the third is applied.
  for (std::size_t i = entries.size(); i-- > 0;) {
    if (entries[i].after == file) {
      from = i + 1;
      break;
    }
  }
  if (from > entries.size()) {
    const Entry& first = entries.front();
    // Undoes the first entry to get the state before it; a file in that state needs every entry.
    const State before = first.add ? Removed(first.after, first.msg) : Added(first.after, first.msg);
    if (!(before == file)) return std::nullopt;
    from = 0;
  }
  int applied = 0;
  for (std::size_t i = from; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (e.add) {
      list.push_back(e.msg);
    } else {
      const auto it = std::find_if(list.begin(), list.end(), [&](const MsgData& m) { return Same(m, e.msg); });
      // Later entries assume this removal happened, so replay ends here and reports what was
      // applied.
      if (it == list.end()) return applied;
      list.erase(it);
    }
    ++applied;
  }
  return applied;
}

}  // namespace game
