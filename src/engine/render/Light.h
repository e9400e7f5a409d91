// A directional light: it shines along its object's forward axis. The first enabled one
// lights the scene; without one the renderer uses a soft default from above.
#pragma once

#include "engine/render/ActiveList.h"
#include "engine/scene/Component.h"
#include "engine/math/Vector.h"

namespace engine {

class Light final : public ComponentOf<Light> {
 public:
  Light() = default;
  ~Light() override { ActiveList<Light>::Remove(this); }

  Color color{1.0f, 0.97f, 0.92f, 1};
  float intensity = 1;
  // Light that reaches every surface, as a fraction of the colour.
  float ambient = 0.45f;

  void CopySettingsFrom(const Light& o) {
    color = o.color;
    intensity = o.intensity;
    ambient = o.ambient;
  }
  void OnEnable() override { ActiveList<Light>::Add(this); }
  void OnDisable() override { ActiveList<Light>::Remove(this); }

 private:
  friend class ActiveList<Light>;
  std::size_t activeIndex_ = ActiveList<Light>::kNone;
};

}  // namespace engine
