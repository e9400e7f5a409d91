// The sky: stages and blend that follow the builder's height during a climb.
#pragma once

#include "game/core/GameTypes.h"
#include "game/core/MainManager.h"

namespace game {

class MainMono;

class SkyHandle {
 public:
  SkyHandle() = default;
  ~SkyHandle();
  SkyHandle(const SkyHandle&) = delete;
  SkyHandle& operator=(const SkyHandle&) = delete;

  void SetCom(MainMono* com) { Com = com; }
  void Init();
  void RemoveAtAll();

 private:
  void OnGameStep(GameStep step);
  void OnGameMessage(MessageType type, MessagePtr msg);
  MainMono* Com = nullptr;
  bool registered_ = false;
};

}  // namespace game
