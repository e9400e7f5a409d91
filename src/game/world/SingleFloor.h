// The floor under construction on top of the tower: 146 brick slots (70 in the ground, then
// 76 in the walls), the earnings paid every 5 s, the rise by one floor when the 146th brick
// arrives and the ten-floors reward. The map handler owns it and forwards the hub's calls.
#pragma once

#include "engine/math/Vector.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/LifeToken.h"
#include "engine/scene/Ref.h"
#include "engine/tween/Tween.h"
#include "game/core/DelayHandle.h"
#include "game/core/BrickData.h"

namespace game {

class SingleFloor {
 public:
  // The sound of a finished floor (our own addition to the sound table).
  static constexpr int kFloorDoneSound = 12;
  static constexpr int kGroundSlots = 70;
  static constexpr int kAllSlots = 146;
  // The bricks laid on the floor under construction, kept so that a restart carries on where
  // the last session stopped; a save without it starts the floor empty.
  static constexpr const char* kBricksKey = "FloorBricks";

  SingleFloor() = default;
  SingleFloor(const SingleFloor&) = delete;
  SingleFloor& operator=(const SingleFloor&) = delete;

  void Create();
  // Lays a carried brick (already taken off the figure's stack) into a slot.
  void TriBrick(engine::GameObject* PlayerBirck, engine::GameObject* floorBrick);
  int GetLevel() const { return m_level; }
  // The next free slot of the current phase (ground, then walls), or nullptr.
  const BrickData* GetEmptyBrick() const;
  static std::int32_t RarningsCount(int curLevel);
  static std::int32_t SingleRarningsCount(int level);
  void RefreshTenFloor();
  void AddTenFloor() {}
  // Where workers start down the staircase: the floor's landing after its last rise,
  // (0, 0, 0) until the floor is placed.
  engine::Vector3 GetFloorRoofPos() const { return floorRoofPos_; }

  // For the map, the tests and the benchmarks.
  int FinishedBricks() const { return m_intFinish; }
  engine::GameObject* floorObject() const { return m_objFloor.Get(); }
  const std::vector<BrickData>& bricks() const { return m_listBrick; }
  bool WallsShown() const;

 private:
  // Tells the HUD how many bricks the floor holds now.
  void AnnounceProgress() const;
  void GetBrick(engine::Transform* group);
  // Fills the first n slots in gathering order, with the walls once the ground is full.
  void RestoreBricks(int n);
  void ShowWalls(bool bo);
  void CheckFloorLevel();
  void CheckProgress();
  void CurFloorCompleteHandle();
  void ResetFloor();
  void RefreshFloor();
  void RiseTo(int level);
  void UploadScore();
  // The short effect and fanfare of a finished floor.
  void Celebrate();
  void Rarnings();

  engine::Vector3 floorRoofPos_{};
  engine::GameObjectRef m_objFloor;
  engine::GameObjectRef m_tranWall1, m_tranWall2, m_tranWall3, m_tranWall4, m_tranGround;
  engine::GameObjectRef m_tranOther;
  engine::GameObjectRef m_tranWallLine, m_tranGroundLine;
  engine::GameObjectRef m_tranBrickPool;
  engine::GameObjectRef m_objWall;
  engine::GameObjectRef m_objOneWall;
  engine::GameObjectRef m_objStairsPoint;
  std::unordered_map<const engine::GameObject*, std::size_t> m_dicBrick;
  std::vector<BrickData> m_listBrick;
  int m_intFinish = 0;
  int m_level = 0;
  engine::Tween m_rise;
  DelayRef m_earnings;
  // The box tweens, the rise and the earnings call check it: they may outlive the floor.
  engine::LifeToken life_;
};

}  // namespace game
