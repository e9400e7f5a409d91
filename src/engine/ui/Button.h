// A clickable widget: raises onClick when a press is released over it. While pressed it
// darkens its image and shrinks a little, so a tap is seen. Listeners are keyed like the
// engine's events, so the panel that bound one removes the same one.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Event.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class Button final : public Component, public PointerHandler {
 public:
  Button() = default;
  std::unique_ptr<Component> Clone() const override;

  bool interactable = true;
  float pressedScale = 0.94f;
  float pressedTint = 0.8f;  // image colour factor while pressed

  void AddListener(const CallbackKey& key, std::function<void()> fn) { onClick_.Add(key, std::move(fn)); }
  void RemoveListener(const CallbackKey& key) { onClick_.Remove(key); }
  void RemoveAllListeners() { onClick_.Clear(); }
  std::size_t ListenerCount() const { return onClick_.Size(); }
  // Raises the click as a released press would.
  void Click();
  bool pressed() const { return pressed_; }

  bool HandlesPress() const override { return interactable; }
  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;
  void OnPointerClick(const PointerEventData&) override { Click(); }
  void OnDisable() override;

 private:
  void SetPressedLook(bool on);
  Event<> onClick_;
  bool pressed_ = false;
  Vector3 restScale_{1, 1, 1};
  Color restColor_;
};

}  // namespace engine
