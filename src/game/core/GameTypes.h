// Shared enumerations and the message payload of the game core.
#pragma once

#include <cstdint>

namespace game {

enum class GameState : std::int32_t { Runtime = 0, Stop = 1 };

enum class GameStep : std::int32_t { Ready = 0, Start = 1, Pause = 2 };

enum class MessageType : std::int32_t {
  Broken = 0,
  Fixed = 1,
  Good = 2,
  Begative = 3,
  Milestone = 4,
  InHandlePattern = 5,
  InLandscapePattern = 6,
  Upgread = 7,
  UpgreadTen = 8,
  InStairs = 9,
  OutStairs = 10,
};

// The payload of a game message; event messages derive from it.
class MessageBase {
 public:
  MessageBase() = default;
  explicit MessageBase(std::int32_t n) : num(n) {}
  virtual ~MessageBase() = default;
  std::int32_t num = 0;
};

}  // namespace game
