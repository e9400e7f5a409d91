// Fixed values of the platform facade: the native SDK's advertisement position names, the
// game's mode id, a list of tips, and the minutes:seconds form of a duration.
#pragma once

#include <array>
#include <string>

namespace game {

struct Const {
  // Entry 2 is the rewarded video, entry 3 the express ad.
  static inline const std::array<std::string, 4> AdList = {"banner", "game_chapin", "game_video", "express"};
  static inline const std::string modeId = "KRTA";
  static const std::array<std::string, 13> tipList;

  // "mm:ss": minutes = seconds / 60, padded to two digits below 600 s; seconds padded
  // below 10.
  static std::string StringForTime(int seconds);
};

}  // namespace game
