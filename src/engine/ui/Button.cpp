/*
 * Turns pointer events into a pressed look and a click event. Down and up switch the look through
 * SetPressedLook, while Click raises the listeners.
 */
#include "engine/ui/Button.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"

namespace engine {

// Listeners and the pressed state are not carried over to the copy.
std::unique_ptr<Component> Button::Clone() const {
  auto b = std::make_unique<Button>();
  b->interactable = interactable;
  b->pressedScale = pressedScale;
  b->pressedTint = pressedTint;
  b->SetEnabled(enabled());
  return b;
}

void Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return;
  onClick_.Raise();
}

void Button::OnPointerDown(const PointerEventData&) { SetPressedLook(true); }

void Button::OnPointerUp(const PointerEventData&) { SetPressedLook(false); }

void Button::OnDisable() { SetPressedLook(false); }

void Button::SetPressedLook(bool on) {
  // A repeated press would otherwise save the shrunken scale and darkened colour as the resting
  // ones.
  if (on == pressed_) return;
  pressed_ = on;
  Transform& t = transform();
  Image* img = gameObject().GetComponent<Image>();
  if (on) {
    restScale_ = t.localScale();
    t.SetLocalScale(restScale_ * pressedScale);
    if (img) {
      restColor_ = img->color;
      img->color = {restColor_.r * pressedTint, restColor_.g * pressedTint, restColor_.b * pressedTint, restColor_.a};
    }
  } else {
    t.SetLocalScale(restScale_);
    if (img) img->color = restColor_;
  }
}

}  // namespace engine
