#include "game/economy/TipsMsgHandle.h"

namespace game {

TipsMsgHandle::~TipsMsgHandle() { RemoveAtAll(); }

void TipsMsgHandle::Init() {
  MainManager& hub = MainManager::Instance();
  hub.RegisterGameStep(this, &TipsMsgHandle::OnGameStep);
  hub.RegisterGameMessage(this, &TipsMsgHandle::OnGameMessage);
  registered_ = true;
}

void TipsMsgHandle::RemoveAtAll() {
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager& hub = MainManager::Instance();
  hub.UnregisterGameStep(this, &TipsMsgHandle::OnGameStep);
  hub.UnregisterGameMessage(this, &TipsMsgHandle::OnGameMessage);
  registered_ = false;
}

void TipsMsgHandle::OnGameStep(GameStep) {}

void TipsMsgHandle::OnGameMessage(MessageType, MessagePtr) {}

}  // namespace game
