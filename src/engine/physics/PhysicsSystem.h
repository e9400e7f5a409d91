// The seam for trigger physics: stepped once per fixed step after the fixed updates.
#pragma once

namespace engine {

class PhysicsSystem {
 public:
  virtual ~PhysicsSystem() = default;
  virtual void Step(float fixedDeltaTime) = 0;
};

}  // namespace engine
