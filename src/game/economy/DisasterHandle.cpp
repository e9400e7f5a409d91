#include "game/economy/DisasterHandle.h"

namespace game {

DisasterHandle::~DisasterHandle() { RemoveAtAll(); }

void DisasterHandle::Init() {
  MainManager& hub = MainManager::Instance();
  hub.RegisterGameStep(this, &DisasterHandle::OnGameStep);
  hub.RegisterGameMessage(this, &DisasterHandle::OnGameMessage);
  registered_ = true;
}

void DisasterHandle::RemoveAtAll() {
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager& hub = MainManager::Instance();
  hub.UnregisterGameStep(this, &DisasterHandle::OnGameStep);
  hub.UnregisterGameMessage(this, &DisasterHandle::OnGameMessage);
  registered_ = false;
}

void DisasterHandle::OnGameStep(GameStep) {}

void DisasterHandle::OnGameMessage(MessageType, MessagePtr) {}

}  // namespace game
