/*
 * Computes the box's world bounds and registers it with the current physics world while enabled;
 * with no world installed, enabling and disabling do nothing.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

namespace engine {

Aabb BoxCollider::WorldBounds() const {
  const Transform& t = transform();
  const Vector3 s = t.lossyScale();
  const Vector3 c = t.TransformPoint(center);
  // A mirrored object has a negative scale; fabs keeps min below max.
  const Vector3 half{std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f, std::fabs(size.z * s.z) * 0.5f};
  return {c - half, c + half};
}

void BoxCollider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddCollider(*this);
}

void BoxCollider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveCollider(*this);
}

}  // namespace engine
