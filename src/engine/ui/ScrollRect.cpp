/*
 * Scrolls by changing the content's anchored y, which is the one place the offset is stored. Drags
 * and the wheel go through SetScrollOffset, which clamps to the range that maxOffset derives from
 * the two heights. LateUpdate then lays out, clamps again and clips once per frame. The child
 * nodes are looked up by path at each use, so a clone needs its settings copied but no pointers.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

std::unique_ptr<Component> ScrollRect::Clone() const {
  auto c = std::make_unique<ScrollRect>();
  c->vertical = vertical;
  c->clipRows = clipRows;
  c->wheelStep = wheelStep;
  c->SetEnabled(enabled());
  return c;
}

GameObject* ScrollRect::viewport() const {
  Transform* t = transform().Find("Viewport");
  return t ? &t->gameObject() : nullptr;
}

GameObject* ScrollRect::content() const {
  Transform* t = transform().Find("Viewport/Content");
  return t ? &t->gameObject() : nullptr;
}

float ScrollRect::maxOffset() const {
  GameObject* c = content();
  GameObject* v = viewport();
  if (!c || !v) return 0;
  const auto* cr = c->GetComponent<RectTransform>();
  const auto* vr = v->GetComponent<RectTransform>();
  if (!cr || !vr) return 0;
  // Content 500 high in a viewport 300 high can scroll 200; content that fits gives 0, which pins
  // it to the top.
  return std::max(0.0f, cr->size().y - vr->size().y);
}

float ScrollRect::scrollOffset() const {
  GameObject* c = content();
  auto* cr = c ? c->GetComponent<RectTransform>() : nullptr;
  return cr ? cr->anchoredPosition().y : 0;
}

void ScrollRect::SetScrollOffset(float y) {
  GameObject* c = content();
  auto* cr = c ? c->GetComponent<RectTransform>() : nullptr;
  if (!cr) return;
  const Vector2 p = cr->anchoredPosition();
  cr->SetAnchoredPosition({p.x, std::clamp(y, 0.0f, maxOffset())});
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (e.scale <= 0) return;
  // The delta is in screen pixels and the offset in canvas units: 30 pixels at scale 2 move the
  // content by 15.
  SetScrollOffset(scrollOffset() + e.delta.y / e.scale);
}

void ScrollRect::OnScroll(const PointerEventData& e) {
  if (!vertical) return;
  // The wheel turned up shows what lies above: the content moves down.
  SetScrollOffset(scrollOffset() - e.delta.y * wheelStep);
  if (clipRows) Clip();
}

void ScrollRect::LateUpdate() {
  if (GameObject* c = content()) {
    if (auto* layout = c->GetComponent<VerticalLayoutGroup>()) layout->Layout();
  }
  // Setting the offset to itself looks idle but clamps it again, pulling the content back when it
  // has become shorter. It follows the layout and precedes the clipping so that each works on
  // settled values.
  SetScrollOffset(scrollOffset());
  if (clipRows) Clip();
}

void ScrollRect::Clip() {
  GameObject* c = content();
  GameObject* v = viewport();
  if (!c || !v) return;
  auto* cr = c->GetComponent<RectTransform>();
  auto* vr = v->GetComponent<RectTransform>();
  if (!cr || !vr) return;
  // The content's top sits at the viewport's top when the offset is 0 (top-anchored).
  const float viewHeight = vr->size().y;
  const float offset = cr->anchoredPosition().y;
  for (Transform* child : c->transform().children()) {
    auto* rt = child->gameObject().GetComponent<RectTransform>();
    if (!rt) continue;
    // Rows are top-anchored with their pivot at the top (the layout group's placing).
    const float top = -rt->anchoredPosition().y - offset;
    const float bottom = top + rt->size().y;
    // A row at y = -120, 60 high, with offset 100 spans 20 to 80 and shows in a 300-high view; at
    // offset 150 its top is -30 and it collapses. The half unit absorbs rounding at the edges.
    const bool inside = top >= -0.5f && bottom <= viewHeight + 0.5f;
    const Vector3 s = child->localScale();
    if (inside && s.x == 0) child->SetLocalScale({1, 1, 1});
    if (!inside && s.x != 0) child->SetLocalScale({0, 0, 0});
  }
}

}  // namespace engine
