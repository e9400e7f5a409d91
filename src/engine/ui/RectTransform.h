// The rectangle of a UI widget inside its parent's rectangle: anchors (fractions of the
// parent), pivot (fraction of its own size), anchored position (pivot offset from the
// anchor point, in canvas units) and size delta (size beyond the anchors' span).
//
// The anchored position and the object's Transform local position are two views of one
// place: setting either moves the widget, and a parent that changes size moves its
// anchored children with it. The local position is relative to the parent's pivot, so
// tweens on the Transform move widgets as expected.
#pragma once

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

// A rectangle in the widget's own space: x, y of the lower-left corner relative to the pivot.
struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class RectTransform final : public ComponentOf<RectTransform> {
 public:
  RectTransform() = default;
  // For templates, before the widget has a parent.
  explicit RectTransform(Vector2 anchoredPosition) : anchored_(anchoredPosition) {}

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};

  Vector2 anchoredPosition();
  void SetAnchoredPosition(Vector2 p);
  // The widget's rectangle in its own space.
  UiRect rect() const;
  Vector2 size() const;

  // Brings the Transform and the anchored position into agreement (the layout pass calls
  // it once per frame, parents first).
  void Sync();
  // A widget placed by the game before its first layout pass keeps that place.
  void Awake() override;

  // The screen size canvases measure against: the engine's screen, unless a draw-list
  // pass sets its own for its walk (zero clears it).
  static void SetScreenSize(Vector2 pixels);
  static Vector2 ScreenSize();

  void CopySettingsFrom(const RectTransform& o);

 private:
  Vector2 ParentSize() const;
  Vector2 AnchorReference() const;
  bool IsCanvasRoot() const;

  Vector2 anchored_{0, 0};
  Vector2 written_{0, 0};  // the local position last agreed on
  bool synced_ = false;
  bool placed_ = false;  // written_ holds the place it was made at
};

}  // namespace engine
