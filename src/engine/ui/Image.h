// A UI rectangle filled with a colour or a texture tinted by the colour. fillAmount below
// 1 shows only that fraction of the rectangle from its left edge (progress bars).
#pragma once

#include <memory>

#include "engine/math/Vector.h"
#include "engine/resources/Assets.h"
#include "engine/scene/Component.h"

namespace engine {

class Image final : public ComponentOf<Image> {
 public:
  Image() = default;

  Color color = Color::White();
  std::shared_ptr<Texture> texture;  // none: a plain colour
  float fillAmount = 1;
  bool raycastTarget = true;  // whether pointer hits stop here

  void CopySettingsFrom(const Image& o) {
    color = o.color;
    texture = o.texture;
    fillAmount = o.fillAmount;
    raycastTarget = o.raycastTarget;
  }
};

}  // namespace engine
