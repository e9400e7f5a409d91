// The small enumerations of the walking figures: where a figure stands with respect to the
// stairs, and which animation state it plays.
#pragma once

#include <cstdint>

namespace game {

enum class CharaState : std::int32_t {
  floor1Normal = 0,
  floor1StairsUp = 1,
  StairsUpFinish = 2,
  roofNormal = 3,
  roofReadyStairs = 4,
  StairsDown = 5,
  floorUpgread = 6,
};
const char* CharaStateName(CharaState s);

// The value's name is the animator state that is played.
enum class AnimType : std::int32_t { Move = 0, Idle = 1, ClimbUp = 2, ClimbDown = 3 };
const char* AnimTypeName(AnimType a);

}  // namespace game
