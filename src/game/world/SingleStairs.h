// Moves a figure up or down the staircase beside the tower: a short step to the foot (or
// the top), the vertical ride in a time proportional to the floors, a short step onto the
// roof. A climb checks the level again at the top and climbs on if the tower grew. For the
// builder it announces the climb (InStairs, OutStairs) and re-routes a running climb.
#pragma once

#include <functional>

#include "engine/core/LifeToken.h"
#include "engine/math/Vector.h"

namespace game {

class CharacterBase;

class SingleStairs {
 public:
  void InStairs(CharacterBase* player, bool GoUp, bool SuperSpeed, std::function<void()> complete);

  static engine::Vector3 Foot();
  static engine::Vector3 Top(int level);
  static engine::Vector3 RoofPoint(int level);

 private:
  void InStairsChange(CharacterBase* player, bool GoUp, float t, std::function<void()> complete);
  void ClimbUpFrom(CharacterBase* player, float t, int c, std::function<void()> complete);
  void ArriveTop(CharacterBase* player, float t, int c, std::function<void()> complete);
  void DescendFinish(CharacterBase* player, std::function<void()> complete);
  void FloorChange(CharacterBase* player, int befaultLevel);

  // The rides call back into the staircase; one that has gone lets them do nothing.
  engine::LifeToken life_;
};

}  // namespace game
