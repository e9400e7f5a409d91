// A horizontal slider: a press or a drag along it sets its value from 0 (left) to 1
// (right), raises onValueChanged and moves its child "Handle" and the fill of its child
// "Fill" to match.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class Slider final : public Component, public PointerHandler {
 public:
  Slider() = default;
  std::unique_ptr<Component> Clone() const override;

  bool interactable = true;

  float value() const { return value_; }
  // Sets the value (clamped to 0..1) without raising events.
  void SetValue(float v);

  void AddListener(const CallbackKey& key, std::function<void(float)> fn) { onValueChanged_.Add(key, std::move(fn)); }
  void RemoveListener(const CallbackKey& key) { onValueChanged_.Remove(key); }

  bool HandlesPress() const override { return interactable; }
  bool HandlesDrag() const override { return interactable; }
  void OnPointerDown(const PointerEventData& e) override { SetFromPointer(e); }
  void OnBeginDrag(const PointerEventData& e) override { SetFromPointer(e); }
  void OnDrag(const PointerEventData& e) override { SetFromPointer(e); }
  void Awake() override {
    attached_ = true;
    Refresh();
  }

 private:
  void SetFromPointer(const PointerEventData& e);
  void Refresh();
  Event<float> onValueChanged_;
  float value_ = 1;
  bool attached_ = false;  // Awake ran: the widget's children can be reached
};

}  // namespace engine
