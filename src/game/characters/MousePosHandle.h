// Touch input: watches the primary pointer every frame, switches between the close view
// and the overview, and feeds the joystick.
#pragma once

#include "game/core/MainManager.h"

namespace game {

class MainMono;

class MousePosHandle {
 public:
  MousePosHandle() = default;
  ~MousePosHandle();
  MousePosHandle(const MousePosHandle&) = delete;
  MousePosHandle& operator=(const MousePosHandle&) = delete;

  void SetCom(MainMono* com) { Com = com; }
  void Init();
  void RemoveAtAll();

 private:
  void Update();

  MainMono* Com = nullptr;
  bool registered_ = false;
};

}  // namespace game
