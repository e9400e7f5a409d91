/*
 * Draws, strikes and repairs disasters on a chain of delayed calls. The hub's Start step runs
 * InitHandle, which builds the overlay and schedules CountDownDisaster; that draws a kind,
 * announces it, schedules BeginDisaster for the strike and then schedules itself again.
 * BeginDisaster turns the kind into broken floors and sends the damage message, and a Fixed
 * message carrying that damage makes FixedFloor take the floors off again. They share
 * m_intBrokenLevel, which SetBroken stores and BrokenCount shows on the wall.
 */
#include "game/economy/DisasterHandle.h"

#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/CommonHandle.h"
#include "game/core/MainManager.h"
#include "game/core/GameStats.h"
#include "game/presentation/ToolsManager.h"

namespace game {

DisasterHandle::~DisasterHandle() { RemoveAtAll(); }

void DisasterHandle::Init() {
  MainManager& hub = MainManager::Instance();
  hub.RegisterGameStep(this, &DisasterHandle::OnGameStep);
  hub.RegisterGameMessage(this, &DisasterHandle::OnGameMessage);
  registered_ = true;
}

void DisasterHandle::RemoveAtAll() {
  // The delays go first, before the early return below, because they have to be cancelled whether
  // or not the hub still exists.
  if (ToolsManager::HasInstance()) {
    ToolsManager::Instance().RemoveDelay(m_delCountDown);
    ToolsManager::Instance().RemoveDelay(m_delStrike);
  }
  m_delCountDown.reset();
  m_delStrike.reset();
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager& hub = MainManager::Instance();
  hub.UnregisterGameStep(this, &DisasterHandle::OnGameStep);
  hub.UnregisterGameMessage(this, &DisasterHandle::OnGameMessage);
  registered_ = false;
}

int DisasterHandle::TotleWeight(int level) {
  // Tested from the highest threshold down, since a level that reaches D's also passes the other
  // tests and would stop at a smaller sum.
  if (level >= CommonHandle::DisBeginD)
    return CommonHandle::DisWeightA + CommonHandle::DisWeightB + CommonHandle::DisWeightC + CommonHandle::DisWeightD;
  if (level >= CommonHandle::DisBeginC) return CommonHandle::DisWeightA + CommonHandle::DisWeightB + CommonHandle::DisWeightC;
  if (level >= CommonHandle::DisBeginB) return CommonHandle::DisWeightA + CommonHandle::DisWeightB;
  if (level >= CommonHandle::DisBeginA) return CommonHandle::DisWeightA;
  return 0;
}

std::optional<DisType> DisasterHandle::KindOfDraw(float r, int totalWeight) {
  if (totalWeight <= 0) return std::nullopt;
  // The bounds are the running sums of all four weights whatever the level allows, so a
  // kind above the level comes up only on the exact end point of the draw.
  const float a = static_cast<float>(CommonHandle::DisWeightA);
  const float b = a + static_cast<float>(CommonHandle::DisWeightB);
  const float c = b + static_cast<float>(CommonHandle::DisWeightC);
  const float d = c + static_cast<float>(CommonHandle::DisWeightD);
  // Each bound belongs to the next kind: a draw equal to A's weight is already a B.
  if (r < a) return DisType::A;
  if (r < b) return DisType::B;
  if (r < c) return DisType::C;
  if (r < d) return DisType::D;
  return std::nullopt;
}

std::pair<int, int> DisasterHandle::BrokenRange(DisType kind) {
  switch (kind) {
    case DisType::A: return {CommonHandle::DisMinBrokenA, CommonHandle::DisMaxBrokenA};
    case DisType::B: return {CommonHandle::DisMinBrokenB, CommonHandle::DisMaxBrokenB};
    case DisType::C: return {CommonHandle::DisMinBrokenC, CommonHandle::DisMaxBrokenC};
    case DisType::D: return {CommonHandle::DisMinBrokenD, CommonHandle::DisMaxBrokenD};
  }
  return {0, 0};
}

int DisasterHandle::SoundOf(DisType kind) {
  switch (kind) {
    case DisType::A: return 7;
    case DisType::B: return 6;
    case DisType::C: return 5;
    case DisType::D: return 8;
  }
  return 7;
}

DisasterHandle::Strike DisasterHandle::StrikeOf(int level, int brokenBefore, int drawn, float defenseScale) {
  // The cast drops the fraction, so 3 drawn floors at a scale of 0.75 break 2. On a tower of 10
  // with 7 broken, 2 floors give {2, 9}; 4 floors would reach 11, so the strike is cut to 10 - 7 -
  // 1 = 2 and also ends at 9.
  int k = static_cast<int>(defenseScale * static_cast<float>(drawn));
  if (brokenBefore + k < level) return {k, brokenBefore + k};
  // The top floor is never broken.
  k = level - brokenBefore - 1;
  return {k, level - 1};
}

// Repairing as many floors as are broken, or more, gives 0 and never a negative count.
int DisasterHandle::RepairedCount(int broken, int k) { return k < broken ? broken - k : 0; }

MsgData DisasterHandle::DamageMessage(DisType kind, const Strike& s, const std::function<int(int)>& earnings) {
  MsgData m;
  m.Type = MsgType::MsgA;
  m.Icon = kind;
  // MsgNum1 is the count before the strike. For {2, 9} the message holds 7 and 9, Broken 2 and
  // Busy -2, and the money is earnings(9) - earnings(7).
  m.MsgNum1 = s.newCount - s.broken;
  m.MsgNum2 = s.newCount;
  m.Broken = s.broken;
  m.Busy = -s.broken;
  // The repair costs the earnings per interval of the floors that broke.
  m.Money = earnings ? earnings(s.newCount) - earnings(s.newCount - s.broken) : 0;
  return m;
}

void DisasterHandle::OnGameStep(GameStep step) {
  CurStep = step;
  if (step == GameStep::Start) InitHandle();
}

void DisasterHandle::OnGameMessage(MessageType type, MessagePtr msg) {
  if (type != MessageType::Fixed) return;
  // The cast gives null for an empty message or one of another class, and such a message repairs
  // nothing.
  const auto* damage = dynamic_cast<const MsgData*>(msg.get());
  if (damage && damage->Type == MsgType::MsgA) FixedFloor(damage->Broken);
}

void DisasterHandle::InitHandle() {
  ToolsManager& tools = ToolsManager::Instance();
  // One overlay per run, even if the game is entered again.
  tools.DestroyObj(m_tranBroken.Get());
  m_matBroken.reset();
  if (engine::GameObject* overlay = tools.ResourcesLoad("Map/FloorBroken")) {
    m_tranBroken = engine::GameObjectRef(overlay);
    overlay->transform().SetPositionAndRotation({0, 0, 0}, engine::Quaternion::Identity());
    overlay->transform().SetLocalScale({1, 1, 1});
    if (engine::Transform* wall = overlay->transform().Find("Wall")) {
      m_tranBrokenWall = engine::GameObjectRef(&wall->gameObject());
      // The wall stays invisible until BrokenCount at the end gives it its size.
      wall->SetLocalScale({0, 0, 0});
      if (auto* renderer = wall->gameObject().GetComponentInChildren<engine::MeshRenderer>(true)) {
        // Our own copy, so the tiling does not reach other users of the template's material.
        const auto shared = renderer->sharedMaterial();
        m_matBroken = shared ? std::make_shared<engine::Material>(*shared) : std::make_shared<engine::Material>();
        renderer->SetMaterial(m_matBroken);
      }
    }
    MainManager::Instance().SetParent2Map(InMapParent::Broken, &overlay->transform());
  }
  // A countdown left from an earlier Start would go on rescheduling itself beside the new one and
  // double the draws.
  tools.RemoveDelay(m_delCountDown);
  m_delCountDown = tools.DelayCall(3.0f, life_.Guard([this] { CountDownDisaster(); }));
  // Picks up the damage stored by SetBroken, so broken floors outlast a restart.
  m_intBrokenLevel = engine::Engine::Get().store().GetInt("BrokenLevel");
  BrokenCount(m_intBrokenLevel);
}

void DisasterHandle::BrokenCount(int broken) {
  engine::GameObject* wall = m_tranBrokenWall.Get();
  if (!wall) return;
  const float b = static_cast<float>(broken);
  // The wall is stretched along z by the number of broken floors; 0 flattens it away.
  wall->transform().SetLocalScale({1, 1, b});
  // One texture repeat per floor.
  if (m_matBroken) m_matBroken->mainTextureScale = {1, b};
}

void DisasterHandle::CountDownDisaster() {
  ToolsManager& tools = ToolsManager::Instance();
  const float interval = static_cast<float>(CommonHandle::DisIntervalTime);
  const int w = TotleWeight(MainManager::Instance().GetLevel());
  if (w > 0) {
    const float r = engine::Engine::Get().random().Range(0.0f, static_cast<float>(w));
    if (const std::optional<DisType> kind = KindOfDraw(r, w)) {
      UiMessage warning;
      warning.num = static_cast<std::int32_t>(*kind);
      warning.seconds = interval;
      MainManager::Instance().SeedUi(UiMessageType::DisasterWarning, warning);
      const DisType k = *kind;
      // The kind is fixed now, the floors only at the strike. With an interval of 300 s, a draw at
      // 3 s strikes at 303 s, when the next draw is due as well.
      m_delStrike = tools.DelayCall(interval, life_.Guard([this, k] { BeginDisaster(k); }));
    }
  }
  // Scheduled even when nothing was drawn, so a tower still too low for disasters is looked at
  // again after each interval.
  m_delCountDown = tools.DelayCall(interval, life_.Guard([this] { CountDownDisaster(); }));
}

void DisasterHandle::BeginDisaster(DisType kind) {
  const auto [lo, hi] = BrokenRange(kind);
  const int drawn = engine::Engine::Get().random().Range(lo, hi);
  ToolsManager::Instance().PlayAudio(SoundOf(kind));
  // The level is read at the strike and not at the warning, so floors built in between count.
  const int level = MainManager::Instance().GetLevel();
  const Strike s = StrikeOf(level, m_intBrokenLevel, drawn, MainManager::Instance().DefenseScale());
  SetBroken(s.newCount);
  GameStats& stats = GameStats::Get();
  ++stats.disasters;
  // A strike that the defence or the top floor rule brings down to 0 floors has still played its
  // sound and counts as a disaster, but sends no message.
  if (s.broken < 1) return;
  stats.floorsBroken += s.broken;
  BrokenCount(m_intBrokenLevel);
  const MainManager& hub = MainManager::Instance();
  // The lambda holds the hub by reference, which is enough because DamageMessage calls it before
  // returning and does not keep it.
  auto msg = std::make_shared<MsgData>(DamageMessage(kind, s, [&hub](int n) { return hub.RarningsCount(n); }));
  MainManager::Instance().SeedMessage(MessageType::Broken, std::move(msg));
}

// k comes from the message being repaired, so other damage stays: with 9 broken, repairing a
// strike of 2 leaves 7.
void DisasterHandle::FixedFloor(int k) {
  SetBroken(RepairedCount(m_intBrokenLevel, k));
  BrokenCount(m_intBrokenLevel);
}

// Changes the count in memory and in the store together, but not the overlay; callers follow it
// with BrokenCount when the wall has to change.
void DisasterHandle::SetBroken(int broken) {
  m_intBrokenLevel = broken;
  engine::Engine::Get().store().SetInt("BrokenLevel", broken);
}

}  // namespace game
