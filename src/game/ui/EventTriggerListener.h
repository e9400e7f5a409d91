// A pointer-event relay for a scene object: each pointer or selection event the event
// system delivers calls the matching callback with the object. Get adds one when the
// object has none. Two identical copies live in the game's two namespaces; nothing in the
// game binds them yet.
#pragma once

#include <functional>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/PointerHandler.h"

namespace game {

template <typename Tag>
class EventTriggerListenerOf final : public engine::Component, public engine::PointerHandler {
 public:
  using VoidDelegate = std::function<void(engine::GameObject*)>;
  VoidDelegate onClick, onDown, onEnter, onExit, onUp, onSelect, onUpdateSelect;

  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<EventTriggerListenerOf>(); }

  static EventTriggerListenerOf& Get(engine::GameObject& go) {
    if (auto* l = go.GetComponent<EventTriggerListenerOf>()) return *l;
    return go.AddComponent<EventTriggerListenerOf>();
  }

  bool HandlesPress() const override { return true; }
  void OnPointerClick(const engine::PointerEventData&) override { Call(onClick); }
  void OnPointerDown(const engine::PointerEventData&) override {
    // The event system has no hover; a press is also the pointer entering.
    Call(onEnter);
    Call(onDown);
  }
  void OnPointerUp(const engine::PointerEventData&) override {
    Call(onUp);
    Call(onExit);
  }
  void OnSelect() override { Call(onSelect); }

 private:
  void Call(const VoidDelegate& fn) {
    if (fn) fn(&gameObject());
  }
};

}  // namespace game

namespace Brindle {
struct EventTriggerListenerTag {};
using EventTriggerListener = game::EventTriggerListenerOf<EventTriggerListenerTag>;
}  // namespace Brindle

namespace myOrrery {
struct EventTriggerListenerTag {};
using EventTriggerListener = game::EventTriggerListenerOf<EventTriggerListenerTag>;
}  // namespace myOrrery
