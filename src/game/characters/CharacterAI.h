// One hired worker: a figure driven by an order machine that fetches bricks at the pick-up
// point, climbs the staircase, lays them on the free slots of the floor under construction
// and comes back, for ever. It holds still at the pick-up point while the tower is all
// broken and sets off again when woken after a repair.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/Text.h"
#include "game/characters/CharacterBase.h"

namespace game {

enum class AIOver : std::int32_t {
  Nont = 0,
  GoGetPoint = 1,
  GetBricking = 2,
  GetBrickOver = 3,
  GoInStairsUp = 4,
  InStairsUp = 5,
  InStairsUpOver = 6,
  PutBricking = 7,
  BrickOver = 8,
  GoInStairsDown = 9,
  InStairsDown = 10,
  InStairsDownOver = 11,
  UpgreadFloor = 12,
};
const char* AIOverName(AIOver o);

class CharacterAI final : public CharacterBase {
 public:
  std::string KeyName;

  void CreateCharacter() override;
  void RefreshAIData(int level);
  void WakeUpAI();
  AIOver CurOrder() const { return aa; }
  void SetCurOrder(AIOver order);
  AIOver LastOrder() const { return lastOder; }
  // Turns the order line (when shown) to face the view, so it reads the right way round.
  void FaceLabel(const engine::Quaternion& view);

  void UpgreadFloor(int level) override;
  void StairsMoveOver() override;

  // Whether the workers must wait: the stored broken floors reach the top of the tower.
  static bool TowerAllBroken();

 protected:
  void InGetPoint() override;
  void GetBox() override;
  void InFloor(engine::GameObject* floorBrick) override;
  void InStairs() override;

 private:
  void CheckOrder();
  // Takes the staircase the order heads for: up from the ground, down from the roof.
  void TakeStairs();
  // A walk ends at its zone; this notices a walk that reached its point without one.
  void WatchWalk(AIOver walk, engine::Vector3 to);
  void CheckGoPutBirck();
  void GoPutBirck();
  void FixedHeight();
  void WalkTo(engine::Vector3 p);
  void Place(engine::Vector3 p);

  AIOver lastOder = AIOver::Nont;
  AIOver aa = AIOver::Nont;
  DelayRef moveDely;
  DelayRef walkDely;
  engine::GameObjectRef m_txtLog;
  engine::Ref<engine::Text> m_logText;  // the order line's text, looked up once
};

}  // namespace game
