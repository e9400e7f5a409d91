/*
 * Resets only the run-time values: staircase time from its constant, scales to one, positions to
 * zero.
 */
#include "game/core/CommonHandle.h"

namespace game {

void CommonHandle::ResetRuntimeValues() {
  StairsTime = StairsOriginTime;
  DefenseScale = 1.0f;
  EarningsScale = 1.0f;
  GetBrickPointPos = {};
  GetFloorStairsPos = {};
  GetFloorRoofPos = {};
}

}  // namespace game
