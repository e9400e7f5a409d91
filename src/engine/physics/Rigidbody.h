// A body moved by its velocity each physics step; gravity and collision response are not
// part of this game's physics. Colliders on the same object become the body's sensors.
#pragma once

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody final : public ComponentOf<Rigidbody> {
 public:
  Rigidbody() = default;

  Vector3 velocity{};

  void CopySettingsFrom(const Rigidbody& o) { velocity = o.velocity; }

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
