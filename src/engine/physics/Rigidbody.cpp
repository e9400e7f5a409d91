/*
 * Keeps the body registered with the current physics world while it is enabled; with no world
 * installed, both calls do nothing.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveBody(*this);
}

}  // namespace engine
