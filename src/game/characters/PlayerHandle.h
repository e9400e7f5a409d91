// The builder's handler: creates the player's figure when the game starts, feeds it the
// joystick direction while the close view is on, keeps the camera rig on it, lifts it with
// new floors and runs the first-time guidance (the arrow on the builder, the guidance panel).
#pragma once

#include <memory>

#include "engine/core/LifeToken.h"
#include "engine/scene/Ref.h"
#include "game/characters/CharacterPlayer.h"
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

  // Walks the builder while the close view is on; ignored in the overview.
  void Move(engine::Vector3 v);
  CharacterBase* GetPlayer() const { return chara.get(); }
  void CloseArrow();
  void CreateArrow();

  MessageType pattern() const { return curPattern; }
  engine::GameObject* arrow() const { return m_tranArrow.Get(); }

 private:
  void OnGameStep(GameStep step);
  void OnGameMessage(MessageType type, MessagePtr msg);
  void Update();
  void FixedUpdate();
  void FloorChanged(int level);

  MainMono* Com = nullptr;
  bool registered_ = false;
  bool updating_ = false;
  bool spawned_ = false;
  GameStep LastStep = GameStep::Ready;
  GameStep CurStep = GameStep::Ready;
  std::unique_ptr<CharacterPlayer> chara;
  MessageType curPattern = MessageType::InHandlePattern;
  engine::GameObjectRef m_tranArrow;
  engine::Vector3 arrowFrom_{}, arrowTo_{};
  engine::Quaternion arrowFacing_{};
  // Its delayed calls and tweens check it: they may outlive it.
  engine::LifeToken life_;
};

}  // namespace game
