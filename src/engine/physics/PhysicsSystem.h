// The seam for trigger physics: stepped once per fixed step after the fixed updates.
#pragma once

namespace engine {

class PhysicsSystem {
 public:
  virtual ~PhysicsSystem() = default;
  virtual void Step(float fixedDeltaTime) = 0;
  // Whether a step would change nothing (no body moving, no contact to look for or deliver).
  virtual bool Quiet() const { return false; }
};

}  // namespace engine
