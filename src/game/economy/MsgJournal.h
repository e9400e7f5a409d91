// The message list's journal in the key-value store. The list file is saved off the main
// thread, while the money and prosperity that go with a message are stored at once; each
// change of the list is therefore also written as a journal entry in the same store
// transaction as those values, and the file is only written after that transaction. At
// start-up the entries the file does not hold yet are applied to it, so the list and the
// values agree after a kill at any moment. Whether the file holds an entry is told by a sum
// of per-message hashes and the message count, written with each entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/economy/MsgData.h"

namespace game {

class MsgJournal {
 public:
  // The hash sum and count of a list: what an entry says the list is after it.
  struct State {
    std::uint64_t sum = 0;
    std::int64_t count = 0;
    bool operator==(const State&) const = default;
  };
  struct Entry {
    bool add = true;  // false: the removal of one message equal to msg
    MsgData msg;
    State after;
  };

  static std::uint64_t Hash(const MsgData& m);
  static State StateOf(const std::vector<MsgData>& list);
  static State Added(State s, const MsgData& m) { return {s.sum + Hash(m), s.count + 1}; }
  static State Removed(State s, const MsgData& m) { return {s.sum - Hash(m), s.count - 1}; }

  static std::string Format(const Entry& e);
  static std::optional<Entry> Parse(const std::string& text);

  // Applies to a list read from the file the entries it does not hold yet. Returns how
  // many were applied, or nothing when the file matches no point of the journal (it was
  // replaced or damaged): then the list is left as it is.
  static std::optional<int> Replay(std::vector<MsgData>& list, const std::vector<Entry>& entries);
};

}  // namespace game
