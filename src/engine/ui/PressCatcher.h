// A widget that takes the press that lands on it: a hint or a cover that goes away at the
// next touch. It is that press's only receiver, so the widget under it never hears the same
// press (the event system gives a press to the top-most hit alone). Raises onPress when the
// press goes down on it; listeners are keyed like the button's.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class PressCatcher final : public Component, public PointerHandler {
 public:
  PressCatcher() = default;
  std::unique_ptr<Component> Clone() const override;

  void AddListener(const CallbackKey& key, std::function<void()> fn) { onPress_.Add(key, std::move(fn)); }
  void RemoveListener(const CallbackKey& key) { onPress_.Remove(key); }
  std::size_t ListenerCount() const { return onPress_.Size(); }

  bool HandlesPress() const override { return true; }
  // A drag that starts on it scrolls nothing below either.
  bool HandlesDrag() const override { return true; }
  void OnPointerDown(const PointerEventData&) override;

 private:
  Event<> onPress_;
};

}  // namespace engine
