#include "game/characters/AIHandle.h"

namespace game {

AIHandle::~AIHandle() { RemoveAtAll(); }

void AIHandle::Init() {
  MainManager& hub = MainManager::Instance();
  hub.RegisterGameStep(this, &AIHandle::OnGameStep);
  hub.RegisterGameMessage(this, &AIHandle::OnGameMessage);
  registered_ = true;
}

void AIHandle::RemoveAtAll() {
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager& hub = MainManager::Instance();
  hub.UnregisterGameStep(this, &AIHandle::OnGameStep);
  hub.UnregisterGameMessage(this, &AIHandle::OnGameMessage);
  registered_ = false;
}

void AIHandle::OnGameStep(GameStep) {}

void AIHandle::OnGameMessage(MessageType, MessagePtr) {}

}  // namespace game
