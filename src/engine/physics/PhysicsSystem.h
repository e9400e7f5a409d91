// The seam for trigger physics: stepped once per fixed step after the fixed updates.
#pragma once

#include <cstddef>

#include "engine/math/Vector.h"

namespace engine {

class BoxCollider;

class PhysicsSystem {
 public:
  virtual ~PhysicsSystem() = default;
  virtual void Step(float fixedDeltaTime) = 0;
  // Whether a step would change nothing (no body moving, no contact to look for or deliver).
  virtual bool Quiet() { return false; }
  // Whether the sensor, carried in a straight line by delta, stays clear of every zone.
  virtual bool SweepClear(const BoxCollider&, Vector3) { return false; }
  // Bodies moving by their velocity: whether any does, whether `steps` fixed steps carry
  // every one clear of the zones, and one such step with only the moves.
  virtual bool Moving() const { return false; }
  virtual bool MovesClear(std::size_t, float) { return false; }
  virtual void MoveBodies(float) {}
};

}  // namespace engine
