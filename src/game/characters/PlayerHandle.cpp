#include "game/characters/PlayerHandle.h"

namespace game {

PlayerHandle::~PlayerHandle() { RemoveAtAll(); }

void PlayerHandle::Init() {
  MainManager& hub = MainManager::Instance();
  hub.RegisterGameStep(this, &PlayerHandle::OnGameStep);
  hub.RegisterGameMessage(this, &PlayerHandle::OnGameMessage);
  registered_ = true;
}

void PlayerHandle::RemoveAtAll() {
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager& hub = MainManager::Instance();
  hub.UnregisterGameStep(this, &PlayerHandle::OnGameStep);
  hub.UnregisterGameMessage(this, &PlayerHandle::OnGameMessage);
  registered_ = false;
}

void PlayerHandle::OnGameStep(GameStep) {}

void PlayerHandle::OnGameMessage(MessageType, MessagePtr) {}

}  // namespace game
