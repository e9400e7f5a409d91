// The builder: creates the player's figure when the game starts and moves it by the joystick.
#pragma once

#include "game/core/GameTypes.h"
#include "game/core/MainManager.h"

namespace game {

class MainMono;

class PlayerHandle {
 public:
  PlayerHandle() = default;
  ~PlayerHandle();
  PlayerHandle(const PlayerHandle&) = delete;
  PlayerHandle& operator=(const PlayerHandle&) = delete;

  void SetCom(MainMono* com) { Com = com; }
  void Init();
  void RemoveAtAll();

  void Move(engine::Vector3) {}
  CharacterBase* GetPlayer() const { return nullptr; }
  void CloseArrow() {}
 private:
  void OnGameStep(GameStep step);
  void OnGameMessage(MessageType type, MessagePtr msg);
  MainMono* Com = nullptr;
  bool registered_ = false;
};


}  // namespace game
