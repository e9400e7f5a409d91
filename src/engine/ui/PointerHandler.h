// What a widget hears from the event system: presses, clicks, drags and selection. A UI
// component that wants pointer events derives from it as well as from Component; the
// event system finds it by walking up from the top-most hit widget.
#pragma once

#include "engine/math/Vector.h"

namespace engine {

struct PointerEventData {
  Vector2 position;       // screen pixels from the bottom left
  Vector2 pressPosition;  // where the press began
  Vector2 delta;          // movement since the last event, screen pixels
  float scale = 1;        // screen pixels per canvas unit of the hit widget's canvas
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  // Which events this handler takes: presses (down, up, click) and drags.
  virtual bool HandlesPress() const { return false; }
  virtual bool HandlesDrag() const { return false; }
  // Whether a click makes it the selected widget (input fields).
  virtual bool Selectable() const { return false; }

  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
  // The mouse wheel over a drag handler; delta is in wheel notches, y > 0 scrolls up.
  virtual void OnScroll(const PointerEventData&) {}
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
};

}  // namespace engine
