#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace engine {

void Animator::Play(const std::string& state) {
  if (state == state_) return;
  state_ = state;
  ++playCount_;
  phase_ = 0;
  const auto it = motions.find(state);
  motion_ = it != motions.end() ? it->second : Motion::Rest;
}

void Animator::FindLimbs() {
  found_ = true;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    Transform* t = transform().Find(limbPaths[i]);
    limbs_[i] = t ? GameObjectRef(&t->gameObject()) : GameObjectRef();
  }
}

namespace {

// A turn about the limb's x axis (the joint's hinge).
Quaternion Hinge(float degrees) {
  const float half = degrees * mathf::kDeg2Rad * 0.5f;
  return {std::sin(half), 0, 0, std::cos(half)};
}

// The limb turns of one cycle of a pose, sampled finely enough that a frame never shows a
// step: legs swing in opposition, arms against the legs, climbing lifts the arms forward.
constexpr int kSamples = 128;
using PoseTable = std::array<std::array<Quaternion, 4>, kSamples>;

PoseTable MakeTable(float swing, float armScale, float armLift) {
  PoseTable t{};
  for (int i = 0; i < kSamples; ++i) {
    const float a = std::sin(static_cast<float>(i) * 6.2831853f / kSamples) * swing;
    t[static_cast<std::size_t>(i)] = {Hinge(a), Hinge(-a), Hinge(-a * armScale - armLift), Hinge(a * armScale - armLift)};
  }
  return t;
}

const PoseTable& WalkTable() {
  static const PoseTable t = MakeTable(35.0f, 0.8f, 0.0f);
  return t;
}

const PoseTable& ClimbTable() {
  static const PoseTable t = MakeTable(25.0f, 0.8f, 120.0f);
  return t;
}

}  // namespace

void Animator::Apply(const std::array<Quaternion, 4>& rotations) {
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    if (GameObject* g = limbs_[i].Get()) g->transform().SetLocalRotation(rotations[i]);
  }
}

void Animator::Update() {
  if (!found_) FindLimbs();
  const std::int64_t frame = Engine::Get().time().frameCount;
  const std::int64_t missed = lastFrame_ >= 0 && frame > lastFrame_ + 1 ? frame - lastFrame_ - 1 : 0;
  lastFrame_ = frame;
  if (motion_ == Motion::Rest) {
    // Standing still costs nothing once the limbs are back at rest.
    if (!atRest_) {
      const Quaternion rest{};
      Apply({rest, rest, rest, rest});
      atRest_ = true;
    }
    return;
  }
  atRest_ = false;
  const float dt = Engine::Get().time().deltaTime * speed * static_cast<float>(1 + missed);
  // Phase in cycles: a walk step is 12 rad/s, a climb 16 rad/s (backwards going down).
  constexpr float kTwoPi = 6.2831853f;
  const bool walk = motion_ == Motion::Walk;
  const float rate = walk ? 12.0f : (motion_ == Motion::Climb ? 16.0f : -16.0f);
  phase_ += dt * rate / kTwoPi;
  phase_ -= std::floor(phase_);
  const int index = std::min(kSamples - 1, static_cast<int>(phase_ * kSamples));
  Apply((walk ? WalkTable() : ClimbTable())[static_cast<std::size_t>(index)]);
}

}  // namespace engine
