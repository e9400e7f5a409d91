/*
 * Spells out the two enumerations as text, one switch each; the animation names must match the
 * animator's states exactly, so renaming one here changes which state is played.
 */
#include "game/characters/CharacterTypes.h"

namespace game {

const char* CharaStateName(CharaState s) {
  switch (s) {
    case CharaState::floor1Normal: return "floor1Normal";
    case CharaState::floor1StairsUp: return "floor1StairsUp";
    case CharaState::StairsUpFinish: return "StairsUpFinish";
    case CharaState::roofNormal: return "roofNormal";
    case CharaState::roofReadyStairs: return "roofReadyStairs";
    case CharaState::StairsDown: return "StairsDown";
    case CharaState::floorUpgread: return "floorUpgread";
  }
  // Reached only by a number cast to the enumeration without a matching case.
  return "";
}

const char* AnimTypeName(AnimType a) {
  switch (a) {
    case AnimType::Move: return "Move";
    case AnimType::Idle: return "Idle";
    case AnimType::ClimbUp: return "ClimbUp";
    case AnimType::ClimbDown: return "ClimbDown";
  }
  return "";
}

}  // namespace game
