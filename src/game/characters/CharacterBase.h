// The shared model of every walking figure (the builder and the hired workers): its scene
// object, the walk through its physics body, the animation states, the stack of carried
// boxes, the reactions to the map's trigger zones and the lift with a finished floor.
// Derived figures change the behaviour through the virtual steps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/LifeToken.h"
#include "engine/anim/Animator.h"
#include "engine/math/Vector.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Ref.h"
#include "engine/tween/Tween.h"
#include "game/characters/CharacterTypes.h"
#include "game/core/DelayHandle.h"

namespace game {

class CharacterMono;

class CharacterBase {
 public:
  static constexpr const char* kBoxGroupPath =
      "zongkong/Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/BoxGroup";

  CharacterBase() = default;
  virtual ~CharacterBase() = default;
  CharacterBase(const CharacterBase&) = delete;
  CharacterBase& operator=(const CharacterBase&) = delete;

  virtual void CreateCharacter();
  // Walk in the direction of v at the figure's speed; the zero vector stands.
  virtual void Move(engine::Vector3 v);
  virtual void UpgreadFloor(int level);
  // The stairs traversal has ended a climb or a descent.
  virtual void StairsMoveOver() {}
  virtual void StairsMoveBegin() {}

  engine::Transform* GetTran() const;
  engine::Vector3 GetPos() const;
  void PlayerAnim(AnimType type);
  // Stops the body without touching the animation (rides and lifts move the figure).
  void StopBody();

  // Read by the stairs, the panels and the tests.
  int BoxCount() const { return static_cast<int>(m_listCurBox.size()); }
  int MaxBox() const { return m_intMaxBox; }
  float Speed() const { return m_flMySpeed; }
  engine::Vector3 Velocity() const { return m_distance; }
  engine::GameObject* Model() const { return m_objPlayer.Get(); }
  engine::Animator* Anim() const { return m_anim.Get(); }
  bool InGetPointZone() const { return m_isCanGetBox; }
  const std::vector<engine::GameObjectRef>& GetBoxList() const { return m_listCurBox; }

  CharaState IsStairsing = CharaState::floor1Normal;
  engine::Tween curTween;

 protected:
  // Builds the model from a template, takes its body, animator and box node.
  void BuildFigure(const std::string& path);
  virtual void SetMono();
  virtual void InGetPoint();
  virtual void OutGetPoint();
  virtual void GetBox();
  virtual void InFloor(engine::GameObject* floorBrick);
  virtual void InStairs();
  virtual void OutStairs();
  // Takes one box from the pool onto the stack (no checks).
  void TakeBox();
  // The lift with a new floor: 1 s up to the floor's height, then done.
  void LiftTo(int level, std::function<void()> done = nullptr);
  static bool InsideRoof(engine::Vector3 p);

  engine::GameObjectRef m_objPlayer;
  engine::Ref<engine::Rigidbody> m_rigid;
  engine::Vector3 m_distance{};
  engine::Ref<engine::Animator> m_anim;
  CharacterMono* mono = nullptr;
  DelayRef m_delGetBox;
  bool m_isCanGetBox = false;
  int m_intMaxBox = 0;
  std::vector<engine::GameObjectRef> m_listCurBox;
  engine::GameObjectRef m_tranBoxGroup;
  float m_flMySpeed = 0;
  // Its delayed calls and tweens check it: they may outlive it.
  engine::LifeToken life_;
};

}  // namespace game
