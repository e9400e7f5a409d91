/*
 * Pins each child to the top centre of its parent and moves a running offset down past it, then
 * derives the parent's height from the final offset.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

std::unique_ptr<Component> VerticalLayoutGroup::Clone() const {
  auto c = std::make_unique<VerticalLayoutGroup>();
  c->spacing = spacing;
  c->paddingTop = paddingTop;
  c->paddingBottom = paddingBottom;
  c->controlHeight = controlHeight;
  c->SetEnabled(enabled());
  return c;
}

void VerticalLayoutGroup::Layout() {
  RectTransform* self = gameObject().GetComponent<RectTransform>();
  if (!self) return;
  float y = paddingTop;
  bool any = false;
  for (Transform* child : transform().children()) {
    GameObject& g = child->gameObject();
    if (!g.activeSelf() || g.IsDestroyed()) continue;
    RectTransform* rt = g.GetComponent<RectTransform>();
    if (!rt) continue;
    // Spacing goes between placed children only, so a skipped child leaves no gap.
    if (any) y += spacing;
    any = true;
    rt->anchorMin = {0.5f, 1};
    rt->anchorMax = {0.5f, 1};
    rt->pivot = {0.5f, 1};
    rt->SetAnchoredPosition({0, -y});
    y += rt->size().y;
  }
  if (!controlHeight) return;
  // With the defaults, two children 40 high sit at -12 and -64, y ends at 104 and the height is
  // 116.
  const float height = y + paddingBottom;
  // Only the span beyond the anchors is ours to set.
  const float anchored = self->size().y - self->sizeDelta.y;
  self->sizeDelta.y = height - anchored;
}

}  // namespace engine
