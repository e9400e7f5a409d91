#include "game/characters/MousePosHandle.h"

namespace game {

MousePosHandle::~MousePosHandle() { RemoveAtAll(); }

void MousePosHandle::Init() {
  MainManager::Instance().RegisterUpdate(this, &MousePosHandle::Update);
  registered_ = true;
}

void MousePosHandle::RemoveAtAll() {
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager::Instance().UnregisterUpdate(this, &MousePosHandle::Update);
  registered_ = false;
}

void MousePosHandle::Update() {}

}  // namespace game
