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

namespace {
// A turn about the limb's x axis (the joint's hinge), without the general Euler path.
Quaternion Hinge(float degrees) {
  const float half = degrees * mathf::kDeg2Rad * 0.5f;
  return {std::sin(half), 0, 0, std::cos(half)};
}
}  // namespace

void Animator::Apply(float swing, float armLift) {
  // Legs swing in opposition, arms against the legs; climbing lifts the arms forward.
  const Quaternion leg = Hinge(swing);
  const Quaternion rotations[4] = {leg, leg.Inverse(), Hinge(-swing * 0.8f - armLift), Hinge(swing * 0.8f - armLift)};
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    if (GameObject* g = limbs_[i].Get()) g->transform().SetLocalRotation(rotations[i]);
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
