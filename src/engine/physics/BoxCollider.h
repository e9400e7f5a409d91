// An axis-aligned box trigger: a centre and a size in the object's local space, scaled by
// the object's world scale (rotation is ignored: every zone of the game is axis-aligned).
// While enabled and active it belongs to the installed physics world; a collider on an
// object with a Rigidbody moves with the body and receives the contacts.
#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

struct Aabb {
  Vector3 min, max;
  bool Overlaps(const Aabb& o) const {
    return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y && min.z < o.max.z &&
           o.min.z < max.z;
  }
};

class BoxCollider final : public ComponentOf<BoxCollider> {
 public:
  BoxCollider() = default;

  Vector3 center{};
  Vector3 size{1, 1, 1};
  bool isTrigger = true;

  Aabb WorldBounds() const;

  void CopySettingsFrom(const BoxCollider& o) {
    center = o.center;
    size = o.size;
    isTrigger = o.isTrigger;
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  std::uint32_t worldSlot_ = UINT32_MAX;  // index in the world while registered
};

}  // namespace engine
