#include "game/characters/CharacterAI.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/GameSeams.h"
#include "game/core/CommonHandle.h"
#include "game/core/GameStats.h"
#include "game/core/MainMono.h"
#include "game/core/MainManager.h"
#include "game/presentation/ToolsManager.h"
#include "game/core/BrickData.h"

namespace game {

const char* AIOverName(AIOver o) {
  switch (o) {
    case AIOver::Nont: return "Nont";
    case AIOver::GoGetPoint: return "GoGetPoint";
    case AIOver::GetBricking: return "GetBricking";
    case AIOver::GetBrickOver: return "GetBrickOver";
    case AIOver::GoInStairsUp: return "GoInStairsUp";
    case AIOver::InStairsUp: return "InStairsUp";
    case AIOver::InStairsUpOver: return "InStairsUpOver";
    case AIOver::PutBricking: return "PutBricking";
    case AIOver::BrickOver: return "BrickOver";
    case AIOver::GoInStairsDown: return "GoInStairsDown";
    case AIOver::InStairsDown: return "InStairsDown";
    case AIOver::InStairsDownOver: return "InStairsDownOver";
    case AIOver::UpgreadFloor: return "UpgreadFloor";
  }
  return "";
}

void CharacterAI::CreateCharacter() {
  BuildFigure("Player/AI");
  if (engine::GameObject* model = m_objPlayer.Get()) {
    if (engine::Transform* t = model->transform().Find("Log/Text")) {
      m_txtLog = &t->gameObject();
      m_logText = t->gameObject().GetComponent<engine::Text>();
      // The order line is for whoever debugs the workers, not for players.
      m_txtLog->SetActive(GameSeams::Current().debugKeys);
    }
  }
  SetMono();
  CheckOrder();
}

void CharacterAI::SetCurOrder(AIOver order) {
  lastOder = aa;
  aa = order;
  engine::Text* label = m_logText.Get();
  if (!label) return;
  // Rewritten in place: workers change orders thousands of times a day.
  std::string& text = label->text;
  text.clear();
  text.append("Last:").append(AIOverName(lastOder)).append("   curPos：").append(AIOverName(aa));
  text.append("   IsStairsing:").append(CharaStateName(IsStairsing));
}

void CharacterAI::FaceLabel(const engine::Quaternion& view) {
  engine::GameObject* label = m_txtLog.Get();
  if (label && label->activeInHierarchy()) label->transform().SetRotation(view);
}

void CharacterAI::RefreshAIData(int level) {
  m_flMySpeed = (1.0f + 0.1f * static_cast<float>(level)) * CommonHandle::CharacterDefaultSpeed;
  m_intMaxBox = std::min(30, level + 10);
}

void CharacterAI::WakeUpAI() {
  if (aa == AIOver::GetBrickOver) CheckOrder();
}

bool CharacterAI::TowerAllBroken() {
  const int level = MainManager::Instance().GetLevel();
  return level > 2 && engine::Engine::Get().store().GetInt("BrokenLevel") >= level - 1;
}

void CharacterAI::WalkTo(engine::Vector3 p) {
  const engine::Vector3 me = GetPos();
  Move({p.x - me.x, 0, p.z - me.z});
}

void CharacterAI::Place(engine::Vector3 p) {
  if (engine::Transform* t = GetTran()) t->SetPosition(p);
}

void CharacterAI::CheckOrder() {
  const int level = MainManager::Instance().GetLevel();
  switch (aa) {
    case AIOver::Nont:
    case AIOver::InStairsDownOver:
      SetCurOrder(AIOver::GoGetPoint);
      WalkTo(MainManager::Instance().GetBrickPointPos());
      WatchWalk(AIOver::GoGetPoint, MainManager::Instance().GetBrickPointPos());
      break;
    case AIOver::GoGetPoint:
      SetCurOrder(AIOver::GetBricking);
      Move({});
      break;
    case AIOver::GetBrickOver:
      if (TowerAllBroken()) {
        if (!GameStats::Get().workersHaltedAt) GameStats::Get().workersHaltedAt = engine::Engine::Get().time().time;
        break;
      }
      SetCurOrder(AIOver::GoInStairsUp);
      WalkTo(MainManager::Instance().GetFloorStairsPos());
      WatchWalk(AIOver::GoInStairsUp, MainManager::Instance().GetFloorStairsPos());
      break;
    case AIOver::GoInStairsUp:
      if (level > 0) {
        SetCurOrder(AIOver::InStairsUp);
        Place(MainManager::Instance().GetFloorStairsPos());
        Move({});
      } else {
        CheckGoPutBirck();
      }
      break;
    case AIOver::InStairsUpOver:
      CheckGoPutBirck();
      break;
    case AIOver::BrickOver:
      SetCurOrder(AIOver::GoInStairsDown);
      WalkTo(MainManager::Instance().GetFloorStairsPos());
      WatchWalk(AIOver::GoInStairsDown, MainManager::Instance().GetFloorStairsPos());
      break;
    case AIOver::GoInStairsDown:
      if (level > 0) {
        SetCurOrder(AIOver::InStairsDown);
        Place(MainManager::Instance().GetFloorRoofPos());
        Move({});
      } else {
        SetCurOrder(AIOver::GoGetPoint);
        WalkTo(MainManager::Instance().GetBrickPointPos());
        WatchWalk(AIOver::GoGetPoint, MainManager::Instance().GetBrickPointPos());
      }
      break;
    case AIOver::UpgreadFloor:
      if (moveDely) {
        ToolsManager::Instance().RemoveDelay(moveDely);
        moveDely.reset();
      }
      Move({});
      break;
    case AIOver::GetBricking:
    case AIOver::InStairsUp:
    case AIOver::PutBricking:
    case AIOver::InStairsDown:
      break;
  }
}

void CharacterAI::TakeStairs() {
  const bool up = aa == AIOver::GoInStairsUp;
  if (MainManager::Instance().GetLevel() > 0) {
    // Where the worker stands says which way is left to go: one that was not lifted with
    // its floor and reaches the stairs on the ground with "down" in mind is down already.
    const bool onGround = GetPos().y <= 0.5f;
    if (up != onGround) {
      SetCurOrder(up ? AIOver::InStairsUpOver : AIOver::InStairsDownOver);
      CheckOrder();
      return;
    }
    // Arrived earlier and never left that zone (a walk that began inside it): it walks now.
    if (IsStairsing == CharaState::StairsDown) IsStairsing = CharaState::floor1Normal;
    if (IsStairsing == CharaState::StairsUpFinish) IsStairsing = CharaState::roofNormal;
    // Already riding the stairs or the lift: that movement ends the order.
    if (IsStairsing != CharaState::floor1Normal && IsStairsing != CharaState::roofNormal) return;
    MainManager::Instance().InStairs(this, up, false, nullptr);
  }
  CheckOrder();
}

void CharacterAI::WatchWalk(AIOver walk, engine::Vector3 to) {
  ToolsManager& tools = ToolsManager::Instance();
  if (walkDely) tools.RemoveDelay(walkDely);
  // Look again about when the walk should reach its point; by then the zone has normally
  // changed the order already and this does nothing.
  const engine::Vector3 me = GetPos();
  const float left = engine::Vector3{to.x - me.x, 0, to.z - me.z}.Length();
  const float wait = std::clamp(left / std::max(m_flMySpeed, 0.001f), 0.1f, 1.0f);
  walkDely = tools.DelayCall(wait, [this, alive = life_.watch(), walk, to] {
    if (!alive) return;
    walkDely.reset();
    if (aa != walk) return;
    const engine::Vector3 at = GetPos();
    const engine::Vector3 rest{to.x - at.x, 0, to.z - at.z};
    const engine::Vector3 v = Velocity();
    const bool reached = rest.Length() < 0.25f || rest.x * v.x + rest.z * v.z <= 0;
    if (!reached) {
      WatchWalk(walk, to);
      return;
    }
    // At the point with no zone reached on the way: it began inside the zone, or the
    // zone moved off (a floor that rose without this worker).
    if (walk != AIOver::GoGetPoint) {
      TakeStairs();
    } else if (m_isCanGetBox) {
      CheckOrder();
      GetBox();
    } else {
      WalkTo(to);
      WatchWalk(walk, to);
    }
  });
}

void CharacterAI::CheckGoPutBirck() {
  if (BoxCount() > 0) {
    GoPutBirck();
    FixedHeight();
  } else {
    SetCurOrder(AIOver::BrickOver);
    CheckOrder();
  }
}

void CharacterAI::GoPutBirck() {
  SetCurOrder(AIOver::PutBricking);
  ToolsManager& tools = ToolsManager::Instance();
  const BrickData* slot = MainManager::Instance().GetEmptyBrick();
  engine::GameObject* node = slot ? slot->tran.Get() : nullptr;
  if (!node) {
    // Nothing free yet (the last bricks are still flying in): wait and ask again.
    StopBody();
    PlayerAnim(AnimType::Idle);
    moveDely = tools.DelayCall(0.12f, life_.Guard([this] { GoPutBirck(); }));
    return;
  }
  const engine::Vector3 to = node->transform().position() - GetPos();
  Move(to);
  const float wait = std::max(0.12f, to.Length() / std::max(m_flMySpeed, 0.001f) * 0.1f);
  moveDely = tools.DelayCall(wait, life_.Guard([this] { CheckGoPutBirck(); }));
}

void CharacterAI::FixedHeight() {
  const int level = MainManager::Instance().GetLevel();
  const float roof = CommonHandle::SingleFloorHeight * static_cast<float>(level);
  if (GetPos().y < roof) Place({CommonHandle::v3rootStairs.x, roof, CommonHandle::v3rootStairs.y});
}


void CharacterAI::GetBox() {
  const bool roomLeft = BoxCount() < m_intMaxBox;
  if (!roomLeft || !m_isCanGetBox) {
    engine::Log::Info(std::string("条件：") + (roomLeft ? "True" : "False") + "      条件2：" +
                      (m_isCanGetBox ? "True" : "False"));
    return;
  }
  TakeBox();
  ToolsManager& tools = ToolsManager::Instance();
  if (BoxCount() >= m_intMaxBox) {
    if (m_delGetBox) {
      tools.RemoveDelay(m_delGetBox);
      m_delGetBox.reset();
    }
    SetCurOrder(AIOver::GetBrickOver);
    CheckOrder();
  } else if (aa == AIOver::GetBricking) {
    m_delGetBox = tools.DelayCall(CommonHandle::GetBoxTimeDle, life_.Guard([this] { GetBox(); }));
  }
}

void CharacterAI::InFloor(engine::GameObject* floorBrick) {
  const int before = BoxCount();
  CharacterBase::InFloor(floorBrick);
  // Aim at the next slot at once: walking on past the laid slot until the next re-aim can
  // carry a fast worker off the roof and into the staircase with bricks still in hand.
  if (BoxCount() < before && aa == AIOver::PutBricking) {
    if (moveDely) ToolsManager::Instance().RemoveDelay(moveDely);
    moveDely.reset();
    CheckGoPutBirck();
  }
}

void CharacterAI::InGetPoint() {
  m_isCanGetBox = true;
  // Only a worker that came for bricks starts taking them; one crossing the zone keeps its
  // order (the pick-up step below refuses a full worker on its own).
  if (aa == AIOver::GoGetPoint) CheckOrder();
  GetBox();
}

void CharacterAI::InStairs() {
  // Only a worker heading for the stairs takes them. One that crosses the zone on its way
  // elsewhere, or whose descent a long frame ended before its contact with the foot's zone
  // was seen, walks on: taking the zone as the end of any walk would start a climb with no
  // bricks, or turn a walk to the pick-up point into loading at the foot of the stairs.
  if (aa != AIOver::GoInStairsUp && aa != AIOver::GoInStairsDown) return;
  TakeStairs();
}

void CharacterAI::StairsMoveOver() {
  if (aa == AIOver::InStairsUp) {
    SetCurOrder(AIOver::InStairsUpOver);
  } else if (aa == AIOver::InStairsDown) {
    SetCurOrder(AIOver::InStairsDownOver);
  }
  CheckOrder();
}

void CharacterAI::UpgreadFloor(int level) {
  if (!InsideRoof(GetPos())) {
    // A new floor may end a fully broken tower (built by hand or by the reward).
    WakeUpAI();
    return;
  }
  SetCurOrder(AIOver::UpgreadFloor);
  CheckOrder();
  LiftTo(level, [this] {
    IsStairsing = CharaState::roofNormal;
    SetCurOrder(AIOver::PutBricking);
    CheckGoPutBirck();
  });
}

}  // namespace game
