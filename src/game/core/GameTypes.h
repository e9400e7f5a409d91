// Shared enumerations and the message payload of the game core.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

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

// What model code announces to the interface through the hub instead of calling the
// panels (MainManager::SeedUi); UIManager acts on them.
enum class UiMessageType : std::int32_t {
  ShowTips,         // text
  OpenPanel,        // text: the panel's class name
  HidePanel,        // text: the panel's class name
  MessageCount,     // num: the messages in the list
  DisasterWarning,  // num: the disaster kind; seconds: until it strikes
  ShowRepairs,
  StairsChoice,    // on: show the choice; second: the super-speed ride too
  ShowVideoCover,  // seconds
  HideVideoCover,
  MessageAnimation,  // on
  BrickProgress,     // num: the bricks laid on the floor under construction
};

// The payload of a game message; event messages derive from it.
class MessageBase {
 public:
  MessageBase() = default;
  explicit MessageBase(std::int32_t n) : num(n) {}
  virtual ~MessageBase() = default;
  std::int32_t num = 0;
};

struct UiMessage {
  UiMessage() = default;
  explicit UiMessage(std::string t) : text(std::move(t)) {}
  std::string text;
  std::int32_t num = 0;
  double seconds = 0;
  bool on = false;
  bool second = false;
};

}  // namespace game
