// The hired workers: creates them from the stored levels and runs their order loop.
#pragma once

#include "game/core/GameTypes.h"
#include "game/core/MainManager.h"

namespace game {

class MainMono;

class AIHandle {
 public:
  AIHandle() = default;
  ~AIHandle();
  AIHandle(const AIHandle&) = delete;
  AIHandle& operator=(const AIHandle&) = delete;

  void SetCom(MainMono* com) { Com = com; }
  void Init();
  void RemoveAtAll();

  void RefreshAIData(const std::string&, int) {}
 private:
  void OnGameStep(GameStep step);
  void OnGameMessage(MessageType type, MessagePtr msg);
  MainMono* Com = nullptr;
  bool registered_ = false;
};


}  // namespace game
