// A looping attention animation for a widget: it swells and tilts while the component is
// enabled and rests at its own scale and rotation when disabled. The message button
// uses it to call for a repair.
#pragma once

#include <memory>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class UiAnimation final : public Component {
 public:
  UiAnimation() : Component(kUpdate) {}
  std::unique_ptr<Component> Clone() const override;

  float period = 0.8f;     // seconds per swell
  float amplitude = 0.12f; // extra scale at the peak
  float tilt = 8;          // degrees either way

  bool playing() const { return playing_; }
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // It swells only for the eye.
  bool IdleUnseen() const override { return true; }

 private:
  float time_ = 0;
  bool playing_ = false;
  Vector3 restScale_{1, 1, 1};
  Quaternion restRotation_{};
};

}  // namespace engine
