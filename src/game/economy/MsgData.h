// One event message of the message list (damage, good and bad business, milestone). It is
// also the payload of the hub's Broken, Fixed, Good, Begative and Milestone messages: the
// list keeps the very object it was sent, and the message panel sends that object back.
#pragma once

#include <cstdint>

#include "game/core/GameTypes.h"
#include "game/economy/DisType.h"

namespace game {

enum class MsgType : std::int32_t {
  MsgA = 0,  // damage: pay Money to repair Broken floors
  MsgB = 1,  // good business: collect Busy prosperity and Money
  MsgC = 2,  // bad business: win Busy back by watching an advertisement
  MsgD = 3,  // milestone: collect Money
};

class MsgData : public MessageBase {
 public:
  MsgType Type = MsgType::MsgA;
  DisType Icon = DisType::A;
  std::int32_t MsgNum1 = 0;
  std::int32_t MsgNum2 = 0;
  std::int32_t Broken = 0;
  std::int32_t Busy = 0;
  std::int32_t Money = 0;

  bool SameContent(const MsgData& o) const {
    return Type == o.Type && Icon == o.Icon && MsgNum1 == o.MsgNum1 && MsgNum2 == o.MsgNum2 &&
           Broken == o.Broken && Busy == o.Busy && Money == o.Money && num == o.num;
  }
};

// The hub message that resolves a message of this type; also the kind's name in the run
// counters ("Broken", "Good", "Begative", "Milestone").
inline MessageType ResolvingMessage(MsgType t) {
  switch (t) {
    case MsgType::MsgA: return MessageType::Fixed;
    case MsgType::MsgB: return MessageType::Good;
    case MsgType::MsgC: return MessageType::Begative;
    case MsgType::MsgD: return MessageType::Milestone;
  }
  return MessageType::Fixed;
}

inline const char* MsgKindName(MsgType t) {
  switch (t) {
    case MsgType::MsgA: return "Broken";
    case MsgType::MsgB: return "Good";
    case MsgType::MsgC: return "Begative";
    case MsgType::MsgD: return "Milestone";
  }
  return "Broken";
}

}  // namespace game
