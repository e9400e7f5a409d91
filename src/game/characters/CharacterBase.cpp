/*
 * Builds a walking figure from a template and turns its trigger contacts into picking up, laying
 * and stair travel. BuildFigure has to run before SetMono, which wires nothing without a model;
 * after that the relay calls the virtual steps, so derived figures change the reactions by
 * overriding them. IsStairsing is the state they share: Move refuses to walk during a climb or
 * lift, while OutStairs and LiftTo bring it back to a normal value. Delayed pick-ups and the lift
 * tween check life_ before touching the figure.
 */
#include "game/characters/CharacterBase.h"

#include <cmath>
#include <map>
#include <string>

#include "engine/core/Engine.h"
#include "game/characters/CharacterMono.h"
#include "game/core/CommonHandle.h"
#include "game/core/MainManager.h"
#include "game/presentation/ToolsManager.h"

namespace game {

void CharacterBase::CreateCharacter() {
  BuildFigure("Player/Player");
  SetMono();
}

namespace {

// The motion each animation state plays; "Idle" stands at rest.
std::map<std::string, engine::Animator::Motion> AnimatorMotions() {
  using Motion = engine::Animator::Motion;
  return {{AnimTypeName(AnimType::Move), Motion::Walk},
          {AnimTypeName(AnimType::ClimbUp), Motion::Climb},
          {AnimTypeName(AnimType::ClimbDown), Motion::ClimbBack}};
}

}  // namespace

void CharacterBase::BuildFigure(const std::string& path) {
  // Capacity and speed restart from the common defaults here, so values of a figure's own, such as
  // those from RefreshAIData, must be set afterwards or they are overwritten. A missing template
  // returns before the speed is assigned.
  m_intMaxBox = CommonHandle::MaxBoxCount;
  m_listCurBox.clear();
  engine::GameObject* model = ToolsManager::Instance().ResourcesLoad(path);
  if (!model) return;
  m_objPlayer = model;
  model->transform().SetLocalPosition({-10, 0, -5});
  m_rigid = model->GetComponent<engine::Rigidbody>();
  m_anim = model->GetComponent<engine::Animator>();
  if (engine::Animator* a = m_anim.Get()) a->motions = AnimatorMotions();
  // Without this node m_tranBoxGroup stays unset and TakeBox stacks the boxes on the model's root
  // instead.
  if (engine::Transform* t = model->transform().Find(kBoxGroupPath)) m_tranBoxGroup = &t->gameObject();
  m_flMySpeed = CommonHandle::CharacterDefaultSpeed;
}

void CharacterBase::SetMono() {
  engine::GameObject* model = m_objPlayer.Get();
  if (!model) return;
  mono = &ToolsManager::Instance().GetOrAddComponent<CharacterMono>(*model);
  mono->SetInGetPoint([this] { InGetPoint(); });
  mono->SetOutGetPoint([this] { OutGetPoint(); });
  mono->SetInFloor([this](engine::GameObject* g) { InFloor(g); });
  mono->SetInStairs([this] { InStairs(); });
  mono->SetOutStairs([this] { OutStairs(); });
}

engine::Transform* CharacterBase::GetTran() const {
  engine::GameObject* g = m_objPlayer.Get();
  return g ? &g->transform() : nullptr;
}

engine::Vector3 CharacterBase::GetPos() const {
  const engine::Transform* t = GetTran();
  return t ? t->position() : engine::Vector3{};
}

void CharacterBase::StopBody() {
  // Velocity() reports m_distance, not the body's speed, so both are cleared together;
  // CharacterAI's walk watch reads it to judge whether a point was passed.
  m_distance = {};
  if (engine::Rigidbody* b = m_rigid.Get()) b->velocity = {};
}

void CharacterBase::Move(engine::Vector3 v) {
  if (IsStairsing == CharaState::floorUpgread) {
    StopBody();
    PlayerAnim(AnimType::Idle);
    return;
  }
  if (IsStairsing == CharaState::roofReadyStairs || IsStairsing == CharaState::floor1StairsUp) {
    // The stairs move the figure; walking input is ignored meanwhile.
    StopBody();
    PlayerAnim(IsStairsing == CharaState::roofReadyStairs ? AnimType::ClimbDown : AnimType::ClimbUp);
    return;
  }
  // Only the direction of v counts: {3, 0, 4} at speed 2 becomes {1.2, 0, 1.6}, so callers may
  // pass the whole offset to a target.
  m_distance = v.Normalized() * m_flMySpeed;
  if (engine::Rigidbody* b = m_rigid.Get()) b->velocity = m_distance;
  if (v.SqrLength() == 0) {
    PlayerAnim(AnimType::Idle);
    return;
  }
  PlayerAnim(AnimType::Move);
  if (engine::Transform* t = GetTran()) {
    // Walking along +z gives atan2(-1, 0) = -90, plus 90 is yaw 0; walking along +x gives 0 + 90 =
    // 90.
    const float yaw = std::atan2(-v.z, v.x) * engine::mathf::kRad2Deg + 90.0f;
    t->SetLocalRotation(engine::Quaternion::Euler({0, yaw, 0}));
  }
}

void CharacterBase::PlayerAnim(AnimType type) {
  if (engine::Animator* a = m_anim.Get()) a->Play(AnimTypeName(type));
  if (type == AnimType::ClimbUp) {
    if (engine::Transform* t = GetTran()) t->SetRotation(engine::Quaternion::Identity());
  }
}

void CharacterBase::InGetPoint() {
  m_isCanGetBox = true;
  GetBox();
}

void CharacterBase::OutGetPoint() {
  m_isCanGetBox = false;
  // A pick-up still pending would survive a quick return to the zone and run beside the new chain,
  // taking boxes twice as fast.
  if (m_delGetBox) {
    ToolsManager::Instance().RemoveDelay(m_delGetBox);
    m_delGetBox.reset();
  }
}

void CharacterBase::TakeBox() {
  engine::Transform* group = m_tranBoxGroup ? &m_tranBoxGroup->transform() : GetTran();
  // Measured before the new box is added: with three carried, the fourth sits at 0.9.
  const float height = 0.3f * static_cast<float>(m_listCurBox.size());
  engine::GameObject* box = ToolsManager::Instance().GetObjPool(PoolType::Box, GetPos(), {}, group);
  if (!box) return;
  box->transform().SetLocalPosition({0, height, 0});
  box->transform().SetLocalRotation(engine::Quaternion::Identity());
  box->transform().SetLocalScale({0.3f, 0.3f, 0.3f});
  m_listCurBox.emplace_back(box);
}

void CharacterBase::GetBox() {
  if (BoxCount() >= m_intMaxBox || !m_isCanGetBox) return;
  ToolsManager& tools = ToolsManager::Instance();
  tools.PlayAudio(2);
  TakeBox();
  // Each pick-up schedules the next, and the chain ends at the check above once the stack is full
  // or the zone is left.
  m_delGetBox = tools.DelayCall(CommonHandle::GetBoxTimeDle, life_.Guard([this] { GetBox(); }));
}

void CharacterBase::InFloor(engine::GameObject* floorBrick) {
  if (m_listCurBox.empty() || !floorBrick) return;
  const engine::GameObjectRef top = m_listCurBox.back();
  // The last box taken is the first laid. It leaves the stack before TriBrick runs, and
  // CharacterAI::InFloor compares the count before and after to see whether a box was laid.
  m_listCurBox.pop_back();
  MainManager::Instance().TriBrick(top.Get(), floorBrick);
}

void CharacterBase::InStairs() {
  if (IsStairsing != CharaState::floor1Normal && IsStairsing != CharaState::roofNormal) return;
  MainManager::Instance().InStairs(this, GetPos().y <= 0.5f, false, nullptr);
}

void CharacterBase::OutStairs() {
  // Leaving the zone settles only a finished climb or descent; in the middle of one the state
  // stays, so Move keeps refusing to walk.
  if (IsStairsing == CharaState::StairsUpFinish) {
    IsStairsing = CharaState::roofNormal;
  } else if (IsStairsing == CharaState::StairsDown) {
    IsStairsing = CharaState::floor1Normal;
  }
}

// Tests the ground plan alone, with the borders excluded; p.y plays no part.
bool CharacterBase::InsideRoof(engine::Vector3 p) { return p.x > -1.5f && p.x < 16.5f && p.z > -0.7f && p.z < 11.8f; }

void CharacterBase::UpgreadFloor(int level) {
  // A figure that has just finished climbing may still stand outside the roof rectangle, yet it
  // has to rise too.
  if (InsideRoof(GetPos()) || IsStairsing == CharaState::StairsUpFinish) LiftTo(level);
}

void CharacterBase::LiftTo(int level, std::function<void()> done) {
  engine::Transform* t = GetTran();
  if (!t) return;
  // Set before the tween starts, so a Move during the lift only idles and gives the body no
  // velocity to work against the tween.
  IsStairsing = CharaState::floorUpgread;
  StopBody();
  engine::Vector3 p = t->position();
  p.y = CommonHandle::SingleFloorHeight * static_cast<float>(level);
  engine::Engine::Get().tweens().Move(*t, p, 1.0f).SetEase(engine::Ease::Linear).OnComplete([this, alive = life_.watch(), done = std::move(done)] {
    if (!alive) return;
    // The state returns to normal before done runs, because done may call Move, as the worker's
    // does, and Move would still refuse during a lift.
    IsStairsing = CharaState::roofNormal;
    if (done) done();
  });
}

}  // namespace game
