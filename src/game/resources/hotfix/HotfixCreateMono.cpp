/*
 * Lets the manager build the controller on this object, then disables itself, having nothing left
 * to do.
 */
#include "game/resources/hotfix/HotfixCreateMono.h"

#include "engine/scene/GameObject.h"
#include "game/resources/hotfix/HotFixManager.h"

namespace game::hotfix {

void HotfixCreateMono::Start() {
  HotFixManager::Instance().CreateMono(gameObject());
  SetEnabled(false);
}

}  // namespace game::hotfix
