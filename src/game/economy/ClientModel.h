// Customers: figures that fly in and out by floor and damage.
#pragma once

#include "game/core/GameTypes.h"
#include "game/core/MainManager.h"

namespace game {

class MainMono;

class ClientModel {
 public:
  ClientModel() = default;
  ~ClientModel();
  ClientModel(const ClientModel&) = delete;
  ClientModel& operator=(const ClientModel&) = delete;

  void SetCom(MainMono* com) { Com = com; }
  void Init();
  void RemoveAtAll();

 private:
  void OnGameStep(GameStep step);

  MainMono* Com = nullptr;
  bool registered_ = false;
};

}  // namespace game
