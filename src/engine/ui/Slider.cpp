/*
 * Turns pointer positions into a value from 0 to 1 and shows it on the child widgets. SetValue and
 * SetFromPointer both store value_ and call Refresh, which sets the fill and the handle; only the
 * pointer path raises onValueChanged_. Until Awake has run Refresh does nothing, so a value set
 * earlier is stored and first shown by Awake.
 */
#include "engine/ui/Slider.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRaycast.h"

namespace engine {

std::unique_ptr<Component> Slider::Clone() const {
  auto s = std::make_unique<Slider>();
  s->interactable = interactable;
  s->value_ = value_;
  s->SetEnabled(enabled());
  return s;
}

void Slider::SetValue(float v) {
  value_ = std::clamp(v, 0.0f, 1.0f);
  Refresh();
}

void Slider::SetFromPointer(const PointerEventData& e) {
  const Scene* scene = gameObject().scene();
  Vector2 min, max;
  if (!scene || !UiScreenBox(*scene, RectTransform::ScreenSize(), gameObject(), min, max) || max.x <= min.x) return;
  // With a box from x = 100 to 300, a pointer at 250 gives 0.75 and one at 320 is held at 1.
  const float v = std::clamp((e.position.x - min.x) / (max.x - min.x), 0.0f, 1.0f);
  if (v == value_) return;
  value_ = v;
  Refresh();
  onValueChanged_.Raise(v);
}

void Slider::Refresh() {
  if (!attached_) return;
  if (Transform* f = transform().Find("Fill")) {
    if (auto* img = f->gameObject().GetComponent<Image>()) img->fillAmount = value_;
  }
  const auto* self = gameObject().GetComponent<RectTransform>();
  if (Transform* h = transform().Find("Handle"); h && self) {
    if (auto* rt = h->gameObject().GetComponent<RectTransform>()) {
      const float w = self->rect().width;
      rt->SetAnchoredPosition({(value_ - 0.5f) * w, rt->anchoredPosition().y});
    }
  }
}

}  // namespace engine
