/*
 * Turns a pointer press into listener calls while enabled.
 */
#include "engine/ui/PressCatcher.h"

namespace engine {

std::unique_ptr<Component> PressCatcher::Clone() const {
  auto c = std::make_unique<PressCatcher>();
  // Listeners are not copied: the clone starts with none.
  c->SetEnabled(enabled());
  return c;
}

void PressCatcher::OnPointerDown(const PointerEventData&) {
  if (isActiveAndEnabled()) onPress_.Raise();
}

}  // namespace engine
