// The level controller the hub owns: enters the game once at the end of start-up and
// delegates to its SingleLevelHandle.
#pragma once

#include <cstdint>
#include <memory>

#include "game/core/SingleLevelHandle.h"

namespace game {

class MainMono;

class CustomsHandle {
 public:
  void SetCom(MainMono* com) { Com = com; }
  void Init();
  void EnterGame();
  void ExitGame();
  void RemoveAtAll();
  // Writes 0 to the stored tower level and nothing else.
  void Reset();
  void EnterNext() {}
  void RestartGame() {}
  void ToWin(bool) {}
  void ToFalied() {}

  SingleLevelHandle* GetLevelHandle() const { return SLH.get(); }

 private:
  std::int32_t KillNormal = 0;
  std::int32_t KillBoss = 0;
  std::unique_ptr<SingleLevelHandle> SLH;
  MainMono* Com = nullptr;
};

}  // namespace game
