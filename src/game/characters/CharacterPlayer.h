// The player's builder: the base figure with sounds for picking up and laying, the shop
// zone, and the staircase that climbs at once below level 5 and offers the two stairs
// buttons from level 5 on.
#pragma once

#include "game/characters/CharacterBase.h"

namespace game {

class CharacterPlayer final : public CharacterBase {
 public:
  static constexpr int kStairsSound = 3;
  static constexpr int kLaySound = 1;

  void UpgreadFloor(int level) override;

 protected:
  void SetMono() override;
  void InFloor(engine::GameObject* floorBrick) override;
  void InStairs() override;
  void OutStairs() override;
  void InShop();
  void OutShop();
};

}  // namespace game
