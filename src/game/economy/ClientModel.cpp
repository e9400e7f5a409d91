/*
 * Keeps a game step listener registered with the hub from Init until RemoveAtAll or the
 * destructor.
 */
#include "game/economy/ClientModel.h"

namespace game {

ClientModel::~ClientModel() { RemoveAtAll(); }

void ClientModel::Init() {
  MainManager& hub = MainManager::Instance();
  hub.RegisterGameStep(this, &ClientModel::OnGameStep);

  registered_ = true;
}

void ClientModel::RemoveAtAll() {
  // Covers a repeated call and a hub that went first.
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager& hub = MainManager::Instance();
  hub.UnregisterGameStep(this, &ClientModel::OnGameStep);

  registered_ = false;
}

void ClientModel::OnGameStep(GameStep) {}


}  // namespace game
