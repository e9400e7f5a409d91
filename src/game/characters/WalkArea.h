// Where the builder can walk: on the ground inside the yard around the tower, around the
// trees and, once the tower has a floor, around its walls; on the roof within the roof and
// the stair head. The engine's bodies only move by their velocity, so the builder's walk is
// cut short here, one axis at a time, which lets him slide along what stops him.
#pragma once

#include <vector>

#include "engine/math/Vector.h"

namespace engine {
class GameObject;
}

namespace game {

class WalkArea {
 public:
  // A rectangle on the ground plane (x, z), bounds included.
  struct Rect {
    float x0, z0, x1, z1;
    bool Contains(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
  };

  // Half the builder's width: his body stops this far from a wall or a trunk.
  static constexpr float kRadius = 0.4f;
  // The yard: up to the ring of trees and the pavement of the road.
  static constexpr Rect kMap{-25.0f, -18.0f, 30.0f, 21.0f};
  // The roof where his whole body stands on it (inside the rectangle in which the floor lift
  // takes him along), and the stair head beside it.
  static constexpr Rect kRoof{-1.75f + kRadius, -0.95f + kRadius, 16.75f - kRadius, 12.05f - kRadius};
  static constexpr Rect kStairHead{0.4f, -2.1f, 2.0f, kRoof.z0};
  // The finished wall below the construction floor.
  static constexpr Rect kTower{-1.75f, -0.95f, 16.75f, 12.05f};
  // A tree's trunk with a little of its crown.
  static constexpr float kTreeHalf = 0.5f;

  // Takes the trees of a map ("Tree" objects under its "Scenery").
  void SetTrees(const engine::GameObject* map);
  bool HasTrees() const { return !trees_.empty(); }
  const std::vector<Rect>& trees() const { return trees_; }

  // Where a walk from `from` by `step` (x and z; y is kept) ends. onRoof: the roof's edge
  // holds him; otherwise the yard's edge, the trees and, when towerStands, the tower do.
  // A builder already outside what holds him (placed there) is let walk back in.
  engine::Vector3 Walk(engine::Vector3 from, engine::Vector3 step, bool onRoof, bool towerStands) const;

 private:
  std::vector<Rect> trees_;
};

}  // namespace game
