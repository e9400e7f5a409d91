/*
 * Captures the rest pose on enabling, computes each frame's pose from that instead of from the
 * previous frame, so errors don't build up, and restores it on disabling.
 */
#include "engine/ui/UiAnimation.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace engine {

std::unique_ptr<Component> UiAnimation::Clone() const {
  auto c = std::make_unique<UiAnimation>();
  c->period = period;
  c->amplitude = amplitude;
  c->tilt = tilt;
  c->SetEnabled(enabled());
  return c;
}

void UiAnimation::OnEnable() {
  // A repeated enable must not capture a swollen pose as the rest pose.
  if (playing_) return;
  restScale_ = transform().localScale();
  restRotation_ = transform().localRotation();
  time_ = 0;
  playing_ = true;
}

void UiAnimation::OnDisable() {
  if (!playing_) return;
  playing_ = false;
  transform().SetLocalScale(restScale_);
  transform().SetLocalRotation(restRotation_);
}

void UiAnimation::Update() {
  // Only the eye sees the swell: when nothing is drawn it waits where it is.
  if (!playing_ || period <= 0 || !Engine::Get().drawing()) return;
  time_ += Engine::Get().time().unscaledDeltaTime;
  const float phase = std::fmod(time_, period) / period * 6.2831853f;
  // With the defaults, 0.4 s is half a period: the scale peaks at 1.12 while the tilt, running
  // twice as fast, passes through zero.
  const float swell = 1 + amplitude * 0.5f * (1 - std::cos(phase));
  transform().SetLocalScale(restScale_ * swell);
  transform().SetLocalRotation(restRotation_ * Quaternion::Euler({0, 0, tilt * std::sin(phase * 2)}));
}

}  // namespace engine
