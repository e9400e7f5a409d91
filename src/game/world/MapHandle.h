// The map: builds the tower world when the game starts (finished floors, construction
// floor, staircase) and answers the hub's questions about it.
#pragma once

#include "game/core/GameTypes.h"
#include "game/core/MainManager.h"

namespace game {

class MainMono;

class MapHandle {
 public:
  MapHandle() = default;
  ~MapHandle();
  MapHandle(const MapHandle&) = delete;
  MapHandle& operator=(const MapHandle&) = delete;

  void SetCom(MainMono* com) { Com = com; }
  void Init();
  void RemoveAtAll();

  int GetLevel() const { return level_; }
  const BrickData* GetEmptyBrick() const { return nullptr; }
  void TriBrick(engine::GameObject*, engine::GameObject*) {}
  void InStairs(CharacterBase*, bool, bool, std::function<void()>) {}
  int RarningsCount(int) const { return 0; }
  void CountScience(const std::string&, int) {}
  void SetParent(InMapParent, engine::Transform*) {}
  void SwitchFixed(bool) {}
  void RefreshTenFloor() {}

 private:
  void OnGameStep(GameStep step);
  void OnGameMessage(MessageType type, MessagePtr msg);

  MainMono* Com = nullptr;
  bool registered_ = false;
  int level_ = 0;
};


}  // namespace game
