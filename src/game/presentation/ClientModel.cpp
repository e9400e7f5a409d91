#include "game/presentation/ClientModel.h"

#include <algorithm>
#include <utility>

#include "engine/core/Engine.h"
#include "game/core/CommonHandle.h"
#include "game/presentation/PoolHandle.h"
#include "game/presentation/ToolsManager.h"

namespace game {
namespace {
// Where a customer enters or leaves a floor.
constexpr float kDoorX = 3.7f, kDoorZ = 0.2f;
}  // namespace

ClientModel::~ClientModel() { RemoveAtAll(); }

void ClientModel::Init() {
  MainManager& hub = MainManager::Instance();
  hub.RegisterGameStep(this, &ClientModel::OnGameStep);
  registered_ = true;
}

void ClientModel::RemoveAtAll() {
  if (ToolsManager::HasInstance()) ToolsManager::Instance().RemoveDelay(m_delStep);
  m_delStep.reset();
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager& hub = MainManager::Instance();
  hub.UnregisterGameStep(this, &ClientModel::OnGameStep);
  registered_ = false;
}

float ClientModel::StepInterval(int level) { return static_cast<float>(std::max(30 / std::max(level, 1), 2)); }

std::size_t ClientModel::InFlight() const {
  std::vector<const engine::GameObject*> flying;
  for (const engine::GameObjectRef& r : m_flying) {
    if (const engine::GameObject* g = r.Get(); g && g->activeSelf()) flying.push_back(g);
  }
  std::sort(flying.begin(), flying.end());
  return static_cast<std::size_t>(std::unique(flying.begin(), flying.end()) - flying.begin());
}

void ClientModel::OnGameStep(GameStep step) {
  CurStep = step;
  if (step != GameStep::Start) return;
  ToolsManager::Instance().RemoveDelay(m_delStep);
  m_delStep = ToolsManager::Instance().DelayCall(1.0f, life_.Guard([this] { CountClient(); }));
}

engine::GameObject* ClientModel::ParkLanded(bool keepLast) {
  const double now = engine::Engine::Get().time().time;
  engine::GameObject* kept = nullptr;
  while (!m_unseen.empty() && m_unseen.front().endsAt <= now) {
    if (engine::GameObject* g = m_unseen.front().figure.Get(); g && g->activeSelf() && ToolsManager::HasInstance()) {
      if (kept) ToolsManager::Instance().In2Pool(PoolType::ClientModel, kept);
      kept = g;
    }
    m_unseen.pop_front();
  }
  if (kept && !keepLast) {
    ToolsManager::Instance().In2Pool(PoolType::ClientModel, kept);
    kept = nullptr;
  }
  return kept;
}

void ClientModel::CountClient() {
  // The pool hands out the figure parked last; one that would be parked and taken again at
  // once is kept out for the next unseen flight instead.
  engine::GameObject* landed = ParkLanded(!engine::Engine::Get().drawing());
  m_intBrokenLevel = engine::Engine::Get().store().GetInt("BrokenLevel");
  m_level = MainManager::Instance().GetLevel();
  if (m_level > 2) {
    engine::Random& random = engine::Engine::Get().random();
    const int f = random.Range(0, m_level - 1);
    const float h = CommonHandle::SingleFloorHeight * static_cast<float>(f);
    if (f > m_intBrokenLevel) {
      const float x = random.Range(-15.0f, 15.0f);
      const float z = random.Range(-50.0f, -40.0f);
      Fly({x, h, z}, {kDoorX, h, kDoorZ}, {0, 180, 0}, std::exchange(landed, nullptr));
      ++arrivals_;
    } else {
      const float x = random.Range(-15.0f, 15.0f);
      const float y = random.Range(20.0f, 40.0f);
      const float z = random.Range(-50.0f, -40.0f);
      Fly({kDoorX, h, kDoorZ}, {x, h + y, z}, {0, 0, 0}, std::exchange(landed, nullptr));
      ++departures_;
    }
  }
  if (landed) ToolsManager::Instance().In2Pool(PoolType::ClientModel, landed);
  m_delStep = ToolsManager::Instance().DelayCall(StepInterval(m_level), life_.Guard([this] { CountClient(); }));
}

void ClientModel::Fly(engine::Vector3 from, engine::Vector3 to, engine::Vector3 euler, engine::GameObject* landed) {
  ToolsManager& tools = ToolsManager::Instance();
  engine::GameObject* figure = landed ? tools.GetPoolHandle()->HandOutAgain(PoolType::ClientModel, *landed, from, euler)
                                      : tools.GetObjPool(PoolType::ClientModel, from, euler);
  if (!figure) return;
  // Forget figures that have landed (or were destroyed) once the list has doubled, not at
  // every flight: a step would otherwise look at every figure of the last half minute.
  // A parked figure may come straight back out of the pool; InFlight counts it once.
  if (m_flying.size() >= m_flyingKept * 2 + 16) {
    std::erase_if(m_flying, [figure](const engine::GameObjectRef& r) { return !r || !r->activeSelf() || r.Get() == figure; });
    m_flyingKept = m_flying.size();
  }
  m_flying.emplace_back(figure);
  const engine::GameObjectRef ref(figure);
  auto park = [ref] {
    if (engine::GameObject* g = ref.Get(); g && ToolsManager::HasInstance()) {
      ToolsManager::Instance().In2Pool(PoolType::ClientModel, g);
    }
  };
  engine::Engine& e = engine::Engine::Get();
  if (!e.drawing()) {
    // Nobody sees the flight: the figure waits at its start and is parked by a later step
    // once its flight would have ended. The draws are made either way, so the game goes on
    // the same; only the motion, the costly part, is left out.
    m_unseen.push_back({e.time().time + kFlightSeconds, ref});
    return;
  }
  e.tweens().Move(figure->transform(), to, kFlightSeconds).SetEase(engine::Ease::Linear).OnComplete(park);
}

}  // namespace game
