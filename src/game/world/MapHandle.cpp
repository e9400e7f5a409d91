#include "game/world/MapHandle.h"

namespace game {

MapHandle::~MapHandle() { RemoveAtAll(); }

void MapHandle::Init() {
  MainManager& hub = MainManager::Instance();
  hub.RegisterGameStep(this, &MapHandle::OnGameStep);
  hub.RegisterGameMessage(this, &MapHandle::OnGameMessage);
  registered_ = true;
}

void MapHandle::RemoveAtAll() {
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager& hub = MainManager::Instance();
  hub.UnregisterGameStep(this, &MapHandle::OnGameStep);
  hub.UnregisterGameMessage(this, &MapHandle::OnGameMessage);
  registered_ = false;
}

void MapHandle::OnGameStep(GameStep) {}

void MapHandle::OnGameMessage(MessageType, MessagePtr) {}

}  // namespace game
