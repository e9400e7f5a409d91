#include "game/resources/hotfix/HotFixWidgets.h"

#include "engine/scene/GameObject.h"

namespace game::hotfix {

void HotFixButton::Click() {
  if (!isActiveAndEnabled() || !onClick) return;
  // The callback may rebind the button; it runs from a copy.
  const auto cb = onClick;
  cb();
}

}  // namespace game::hotfix
