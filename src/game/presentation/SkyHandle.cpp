#include "game/presentation/SkyHandle.h"

namespace game {

SkyHandle::~SkyHandle() { RemoveAtAll(); }

void SkyHandle::Init() {
  MainManager& hub = MainManager::Instance();
  hub.RegisterGameStep(this, &SkyHandle::OnGameStep);
  hub.RegisterGameMessage(this, &SkyHandle::OnGameMessage);
  registered_ = true;
}

void SkyHandle::RemoveAtAll() {
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager& hub = MainManager::Instance();
  hub.UnregisterGameStep(this, &SkyHandle::OnGameStep);
  hub.UnregisterGameMessage(this, &SkyHandle::OnGameMessage);
  registered_ = false;
}

void SkyHandle::OnGameStep(GameStep) {}

void SkyHandle::OnGameMessage(MessageType, MessagePtr) {}

}  // namespace game
