// Routes the primary pointer to the UI: a press goes to the top-most hit widget across
// all screen canvases (found by UiRaycastAll), a release over the same widget is a click,
// a press that moves on becomes a drag of the scroll view under it, and the wheel scrolls
// the scroll view under the pointer. A press on a widget
// marks the frame's input as over the UI, so the joystick ignores it. Clicking a
// selectable widget (an input field) selects it; clicking anywhere else deselects it.
//
// Put one on an object of the main scene that updates before the game's own behaviours.
#pragma once

#include <memory>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {

class PointerHandler;

class EventSystem final : public Component {
 public:
  EventSystem() : Component(kUpdate) {}
  std::unique_ptr<Component> Clone() const override { return std::make_unique<EventSystem>(); }

  float dragThreshold = 12;  // screen pixels before a press becomes a drag

  // The top-most widget under a screen point and the handler that would take its press.
  static GameObject* TopHit(Vector2 point, float* scale = nullptr);
  // The selected widget (an input field being edited); a widget may select itself.
  static GameObject* selected() { return selected_.Get(); }
  static void SetSelected(GameObject* owner, PointerHandler* handler);
  void Update() override;
  // With no press being followed, a frame without input does nothing.
  bool IdleUnseen() const override { return !tracking_; }

 private:
  struct Target {
    GameObjectRef owner;
    PointerHandler* handler = nullptr;
    PointerHandler* Get() const { return owner ? handler : nullptr; }
  };
  static Target FindHandler(GameObject* hit, bool drag);
  void Press(Vector2 p);
  void Release(Vector2 p);
  void Wheel(Vector2 p, Vector2 notches);

  Target press_, drag_;
  static inline GameObjectRef selected_;
  static inline PointerHandler* selectedHandler_ = nullptr;
  bool tracking_ = false;
  bool dragging_ = false;
  Vector2 pressPos_{}, lastPos_{};
  float scale_ = 1;
};

}  // namespace engine
