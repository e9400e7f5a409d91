// Disasters: the countdown, the weighted draw and the floors each strike breaks.
#pragma once

#include "game/core/GameTypes.h"
#include "game/core/MainManager.h"

namespace game {

class MainMono;

class DisasterHandle {
 public:
  DisasterHandle() = default;
  ~DisasterHandle();
  DisasterHandle(const DisasterHandle&) = delete;
  DisasterHandle& operator=(const DisasterHandle&) = delete;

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
