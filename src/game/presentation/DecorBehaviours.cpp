/*
 * Drives decorative objects: a walker that chains one tween per target, and spinners that turn a
 * little in each Update. The walk has no Update of its own; each finished move calls GoNextPoint
 * for the next.
 */
#include "game/presentation/DecorBehaviours.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace game {

void AnimMoveTarget::Start() {
  curIndex = -1;
  GoNextPoint();
}

void AnimMoveTarget::GoNextPoint() {
  ++curIndex;
  if (curIndex >= static_cast<int>(TargetList.size())) {
    // An empty list must stop here even when looping, or index 0 would be read from it.
    if (!Loop || TargetList.empty()) return;
    curIndex = 0;
  }
  curTarget = TargetList[static_cast<std::size_t>(curIndex)];
  engine::GameObject* target = curTarget.Get();
  if (!target) {
    engine::Log::Info("目标点不能为空");
    // A missing target ends the walk, since no tween is left to call this method again.
    return;
  }
  engine::Transform& self = transform();
  const engine::Vector3 goal = target->transform().position();
  const float d = engine::Vector3::Distance(self.position(), goal);
  engine::Tweens& tweens = engine::Engine::Get().tweens();
  const engine::GameObjectRef me(&gameObject());
  // Ten units at Speed 2 take 20 seconds, so a larger Speed is slower.
  tweens.Move(self, goal, d * Speed).SetEase(engine::Ease::Linear).OnComplete([this, me] {
    if (me) GoNextPoint();
  });
  const engine::Vector3 dir = goal - self.position();
  // On top of the target there is no direction to look in, so the turn is skipped.
  if (dir.SqrLength() > 1e-8f) {
    tweens.Rotate(self, engine::Quaternion::LookRotation(dir), d * Speed / 10).SetEase(engine::Ease::Linear);
  }
}

void Rotate::Start() { angle = transform().eulerAngles(); }

void Rotate::Update() {
  // Scaled by frame time, unlike the two spinners below.
  angle.y += 100.0f * engine::Engine::Get().time().deltaTime;
  transform().SetEulerAngles(angle);
}

void RotaMySelf::Update() { transform().Rotate({0, angle, 0}); }

void RoteMySelfMono::Start() {
  engine::Random& r = engine::Engine::Get().random();
  rota = {r.Range(-1.5f, 1.5f), r.Range(-1.5f, 1.5f), r.Range(-1.5f, 1.5f)};
}

void RoteMySelfMono::Update() { transform().Rotate(rota); }

}  // namespace game
