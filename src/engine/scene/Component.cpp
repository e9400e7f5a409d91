/*
 * Flips a component's own enabled flag and leaves the owning object to decide whether OnEnable or
 * OnDisable is due.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_) owner_->NotifyEnableState(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy();
}

}  // namespace engine
