// The player's builder: the base figure with sounds for picking up and laying, the shop
// zone, and the staircase that climbs at once below level 5 and offers the two stairs
// buttons from level 5 on.
#pragma once

#include "game/characters/CharacterBase.h"
#include "game/characters/WalkArea.h"

namespace game {

class CharacterPlayer final : public CharacterBase {
 public:
  static constexpr int kStairsSound = 3;
  static constexpr int kLaySound = 1;

  void UpgreadFloor(int level) override;
  // Before each physics step: the walk goes only as far as the builder may walk.
  void KeepInWalkArea(float dt);
  // Whether that check has anything to do: he walks, or was held at the last step.
  bool WalkChecked() const { return held_ || (m_rigid.Get() && (m_distance.x != 0 || m_distance.z != 0)); }
  const WalkArea& walkArea() const { return walk_; }

 protected:
  void SetMono() override;
  void InFloor(engine::GameObject* floorBrick) override;
  void InStairs() override;
  void OutStairs() override;
  void InShop();
  void OutShop();

  WalkArea walk_;
  bool treesTaken_ = false;
  bool held_ = false;
};

}  // namespace game
