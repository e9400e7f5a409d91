// The map's handler: builds the tower world when the game starts (the map, the construction
// floor and the staircase), answers the hub's forwarded queries about it and grows the
// tower whenever a floor is finished.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/scene/Ref.h"
#include "game/core/GameTypes.h"
#include "game/core/MainManager.h"
#include "game/core/BrickData.h"
#include "game/world/SingleFloor.h"
#include "game/world/SingleMap.h"
#include "game/world/SingleStairs.h"

namespace game {

class MainMono;

class MapHandle {
 public:
  MapHandle();
  ~MapHandle();
  MapHandle(const MapHandle&) = delete;
  MapHandle& operator=(const MapHandle&) = delete;

  void SetCom(MainMono* com) { Com = com; }
  void Init();
  void RemoveAtAll();

  int GetLevel() const { return Floor ? Floor->GetLevel() : 0; }
  const BrickData* GetEmptyBrick() const { return Floor ? Floor->GetEmptyBrick() : nullptr; }
  void TriBrick(engine::GameObject* PlayerBirck, engine::GameObject* floorBrick);
  void InStairs(CharacterBase* chara, bool GoUp, bool superSpeed, std::function<void()> complete);
  int RarningsCount(int curLevel) const { return SingleFloor::RarningsCount(curLevel); }
  void CountScience(const std::string& keyName, int level);
  void SetParent(InMapParent type, engine::Transform* tran);
  void SwitchFixed(bool bo);
  void RefreshTenFloor();
  // Grows the map for the ten levels that end at level.
  void CreateTen(int level);

  // The world's parts, once built (nullptr before the game starts).
  SingleMap* GetMap() const { return Map.get(); }
  SingleFloor* GetFloor() const { return Floor.get(); }
  SingleStairs* GetStairs() const { return Stairs.get(); }

 private:
  void OnGameStep(GameStep step);
  void OnGameMessage(MessageType type, MessagePtr msg);
  void OnLateUpdate();
  void GrowOne(int level);
  // The map is what reads the camera's place in frames nobody sees: while it stands, the
  // camera's moves may be skipped as long as they reach no height that needs new floors.
  class CameraGuard;
  void GuardCamera();
  void UnguardCamera();
  std::unique_ptr<CameraGuard> cameraGuard_;
  engine::Ref<engine::Camera> guarded_;

  MainMono* Com = nullptr;
  bool registered_ = false;
  [[maybe_unused]] GameStep LastStep = GameStep::Ready;
  [[maybe_unused]] GameStep CurStep = GameStep::Ready;
  std::unique_ptr<SingleMap> Map;
  std::unique_ptr<SingleFloor> Floor;
  std::unique_ptr<SingleStairs> Stairs;
};

}  // namespace game
