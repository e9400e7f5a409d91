// Disasters: from level 5 on, every 300 s a weighted draw announces a hurricane,
// thunderstorm, earthquake or meteorite on the HUD and strikes it 300 s later, breaking
// floors counted from the ground up (stored as "BrokenLevel"), fewer with the defence
// upgrade and never the top floor. A damage overlay on the tower shows the broken floors;
// each strike that breaks something sends the damage message as the hub's Broken, and the
// message panel's Fixed repairs it.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/LifeToken.h"
#include "engine/resources/Assets.h"
#include "engine/scene/Ref.h"
#include "game/core/DelayHandle.h"
#include "game/core/GameTypes.h"
#include "game/core/MainManager.h"
#include "game/economy/DisType.h"
#include "game/economy/MsgData.h"

namespace game {

class MainMono;

class DisasterHandle {
 public:
  DisasterHandle() = default;
  ~DisasterHandle();
  DisasterHandle(const DisasterHandle&) = delete;
  DisasterHandle& operator=(const DisasterHandle&) = delete;

  void SetCom(MainMono* com) { Com = com; }
  void Init();
  void RemoveAtAll();

  int BrokenLevel() const { return m_intBrokenLevel; }
  engine::GameObject* Overlay() const { return m_tranBroken.Get(); }
  const engine::Material* OverlayMaterial() const { return m_matBroken.get(); }

  // The rules, apart from the timers and the scene, so each can be checked on its own.
  // The sum of the weights of the kinds that a tower of this level can draw.
  static int TotleWeight(int level);
  // The kind of a draw r from [0, W]; nothing for W 0, and for the end point 7 of W 7.
  static std::optional<DisType> KindOfDraw(float r, int totalWeight);
  // The range of floors a kind breaks before defence: minimum included, maximum excluded.
  static std::pair<int, int> BrokenRange(DisType kind);
  static int SoundOf(DisType kind);
  struct Strike {
    int broken;    // floors this strike breaks
    int newCount;  // the broken count after it
  };
  // A strike of `drawn` floors on a tower of `level` floors with `brokenBefore` broken.
  static Strike StrikeOf(int level, int brokenBefore, int drawn, float defenseScale);
  // The broken count after repairing a damage of k floors.
  static int RepairedCount(int broken, int k);
  // The damage message of a strike; earnings is the tower's earnings of n floors.
  static MsgData DamageMessage(DisType kind, const Strike& s, const std::function<int(int)>& earnings);

 private:
  void OnGameStep(GameStep step);
  void OnGameMessage(MessageType type, MessagePtr msg);
  void InitHandle();
  void CountDownDisaster();
  void BeginDisaster(DisType kind);
  void FixedFloor(int k);
  void BrokenCount(int broken);
  void SetBroken(int broken);

  MainMono* Com = nullptr;
  GameStep LastStep = GameStep::Ready;
  GameStep CurStep = GameStep::Ready;
  int m_intBrokenLevel = 0;
  engine::GameObjectRef m_tranBroken;
  engine::GameObjectRef m_tranBrokenWall;
  std::shared_ptr<engine::Material> m_matBroken;  // shared with the wall's renderer
  DelayRef m_delCountDown;
  DelayRef m_delStrike;
  bool registered_ = false;
  // Its delayed calls and tweens check it: they may outlive it.
  engine::LifeToken life_;
};

}  // namespace game
