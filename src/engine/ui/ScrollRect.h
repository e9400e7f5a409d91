// A scroll view: drags and the mouse wheel move the content node ("Viewport/Content") up
// and down inside the viewport, held within its ends. Rows that do not lie wholly inside the
// viewport are collapsed (zero scale) so they neither draw over the frame nor take clicks;
// the draw list has no clipping of its own.
#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class ScrollRect final : public Component, public PointerHandler {
 public:
  ScrollRect() : Component(kLateUpdate) {}
  std::unique_ptr<Component> Clone() const override;

  bool vertical = true;
  bool clipRows = true;
  float wheelStep = 100;  // canvas units per wheel notch

  GameObject* content() const;
  GameObject* viewport() const;
  // How far the content is scrolled down from its top, in canvas units.
  float scrollOffset() const;
  void SetScrollOffset(float y);
  float maxOffset() const;

  bool HandlesDrag() const override { return vertical; }
  void OnDrag(const PointerEventData& e) override;
  void OnScroll(const PointerEventData& e) override;
  void LateUpdate() override;

 private:
  void Clip();
};

}  // namespace engine
