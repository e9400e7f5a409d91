/*
 * Works out a widget's size and local position from its anchors, pivot and size delta, and keeps
 * that position agreed with the Transform's. Sizes are computed on request by climbing the parents
 * until a canvas or the screen supplies one. Sync compares the Transform with written_, the last
 * agreed place, to tell a move made from outside from a shift caused by the parent; reading and
 * setting the anchored position both go through it.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {
Vector2 g_override{0, 0};
}

void RectTransform::SetScreenSize(Vector2 pixels) { g_override = pixels; }

Vector2 RectTransform::ScreenSize() {
  if (g_override.x > 0 && g_override.y > 0) return g_override;
  if (Engine* e = Engine::TryGet()) {
    const Screen& s = e->app().screen;
    if (s.width > 0 && s.height > 0) return {static_cast<float>(s.width), static_cast<float>(s.height)};
    return e->app().referenceResolution;
  }
  return {0, 0};
}

void RectTransform::CopySettingsFrom(const RectTransform& o) {
  anchorMin = o.anchorMin;
  anchorMax = o.anchorMax;
  pivot = o.pivot;
  sizeDelta = o.sizeDelta;
  anchored_ = o.anchored_;
  written_ = o.written_;
  synced_ = o.synced_;
  placed_ = o.placed_;
}

bool RectTransform::IsCanvasRoot() const { return gameObject().GetComponent<Canvas>() != nullptr; }

Vector2 RectTransform::size() const {
  if (IsCanvasRoot()) {
    const Canvas* c = gameObject().GetComponent<Canvas>();
    if (!c->worldSpace) return c->Size(ScreenSize());
    return sizeDelta;
  }
  const Vector2 parent = ParentSize();
  // Anchors at 0 and 1 in a parent 200 wide with sizeDelta.x = -20 give -20 + 200 = 180; equal
  // anchors leave sizeDelta alone.
  return {sizeDelta.x + (anchorMax.x - anchorMin.x) * parent.x, sizeDelta.y + (anchorMax.y - anchorMin.y) * parent.y};
}

UiRect RectTransform::rect() const {
  const Vector2 s = size();
  const Vector2 p = IsCanvasRoot() ? Vector2{0.5f, 0.5f} : pivot;
  return {-p.x * s.x, -p.y * s.y, s.x, s.y};
}

Vector2 RectTransform::ParentSize() const {
  const Transform* parent = transform().parent();
  if (parent) {
    if (const auto* r = parent->gameObject().GetComponent<RectTransform>()) return r->size();
    if (const auto* c = parent->gameObject().GetComponent<Canvas>()) return c->worldSpace ? Vector2{} : c->Size(ScreenSize());
  }
  return ScreenSize();
}

// The anchor point measured from the parent's pivot. Both anchors at (0, 1) in a 200 x 100 parent
// with a centred pivot give (-100, 50), so an anchored position of (10, -20) becomes local (-90,
// 30).
Vector2 RectTransform::AnchorReference() const {
  const Transform* parent = transform().parent();
  const Vector2 ps = ParentSize();
  Vector2 parentPivot{0.5f, 0.5f};
  if (parent) {
    const auto* r = parent->gameObject().GetComponent<RectTransform>();
    if (r && !r->IsCanvasRoot()) parentPivot = r->pivot;
  }
  const float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
  const float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
  return {(ax - parentPivot.x) * ps.x, (ay - parentPivot.y) * ps.y};
}

void RectTransform::Awake() {
  if (synced_) return;
  // The place it was made at; a move before the first pass is the game's and wins.
  const Vector3 lp = transform().localPosition();
  written_ = {lp.x, lp.y};
  placed_ = true;
}

void RectTransform::Sync() {
  if (IsCanvasRoot()) return;
  const Vector2 ref = AnchorReference();
  const Vector3 lp = transform().localPosition();
  // Someone moved the Transform since the last agreement: its place wins.
  if ((synced_ || placed_) && (lp.x != written_.x || lp.y != written_.y)) anchored_ = {lp.x - ref.x, lp.y - ref.y};
  // Without an outside move anchored_ stands, so a changed ref alone carries the widget along with
  // its parent.
  const Vector2 want{ref.x + anchored_.x, ref.y + anchored_.y};
  if (lp.x != want.x || lp.y != want.y) transform().SetLocalPosition({want.x, want.y, lp.z});
  written_ = want;
  synced_ = true;
}

Vector2 RectTransform::anchoredPosition() {
  Sync();
  return anchored_;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
  // Takes in any pending Transform move first; otherwise the second Sync would see that move and
  // overwrite p with it.
  Sync();
  anchored_ = p;
  Sync();
}

}  // namespace engine
