#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace engine {

void Animator::Play(const std::string& state) {
  if (state == state_) return;
  state_ = state;
  ++playCount_;
  phase_ = 0;
  if (state == "Move") {
    pose_ = Pose::Walk;
  } else if (state == "ClimbUp" || state == "ClimbDown") {
    pose_ = Pose::Climb;
  } else {
    pose_ = Pose::Rest;
  }
}

void Animator::FindLimbs() {
  found_ = true;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    Transform* t = transform().Find(limbPaths[i]);
    limbs_[i] = t ? GameObjectRef(&t->gameObject()) : GameObjectRef();
  }
}

void Animator::Apply(float swing, float armLift) {
  // Legs swing in opposition, arms against the legs; climbing lifts the arms forward.
  const float angles[4] = {swing, -swing, -swing * 0.8f - armLift, swing * 0.8f - armLift};
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    if (GameObject* g = limbs_[i].Get()) g->transform().SetLocalRotation(Quaternion::Euler({angles[i], 0, 0}));
  }
}

void Animator::Update() {
  if (!found_) FindLimbs();
  if (pose_ == Pose::Rest) {
    // Standing still costs nothing once the limbs are back at rest.
    if (!atRest_) {
      Apply(0, 0);
      atRest_ = true;
    }
    return;
  }
  atRest_ = false;
  const float dt = Engine::Get().time().deltaTime * speed;
  if (pose_ == Pose::Walk) {
    phase_ += dt * 12.0f;
    Apply(std::sin(phase_) * 35.0f, 0);
  } else {
    phase_ += dt * (state_ == "ClimbUp" ? 16.0f : -16.0f);
    Apply(std::sin(phase_) * 25.0f, 120.0f);
  }
}

}  // namespace engine
