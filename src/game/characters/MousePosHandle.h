// Touch input: watches the pointers every frame and tells the game whether the player steers
// with one finger (the close view that follows the builder) or turns the view with two (the
// overview); a two-finger drag turns the camera rig. A right-button drag stands for two
// fingers on the desktop.
#pragma once

#include "engine/math/Vector.h"
#include "game/core/MainManager.h"

namespace game {

class MainMono;

class MousePosHandle {
 public:
  static constexpr float kDegreesPerPixel = 0.8f;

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
  engine::Vector2 m_v2Scene{};
  engine::Vector2 lastPointer_{};
  bool hadTouch_ = false;
};

}  // namespace game
