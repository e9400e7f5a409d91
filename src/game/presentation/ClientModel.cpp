#include "game/presentation/ClientModel.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/core/CommonHandle.h"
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
  return static_cast<std::size_t>(
      std::count_if(m_flying.begin(), m_flying.end(), [](const engine::GameObjectRef& r) { return r && r->activeSelf(); }));
}

void ClientModel::OnGameStep(GameStep step) {
  CurStep = step;
  if (step != GameStep::Start) return;
  ToolsManager::Instance().RemoveDelay(m_delStep);
  m_delStep = ToolsManager::Instance().DelayCall(1.0f, life_.Guard([this] { CountClient(); }));
}

void ClientModel::ParkLanded() {
  const double now = engine::Engine::Get().time().time;
  while (!m_unseen.empty() && m_unseen.front().endsAt <= now) {
    if (engine::GameObject* g = m_unseen.front().figure.Get(); g && g->activeSelf() && ToolsManager::HasInstance()) {
      ToolsManager::Instance().In2Pool(PoolType::ClientModel, g);
    }
    m_unseen.pop_front();
  }
}

void ClientModel::CountClient() {
  ParkLanded();
  m_intBrokenLevel = engine::Engine::Get().store().GetInt("BrokenLevel");
  m_level = MainManager::Instance().GetLevel();
  if (m_level > 2) {
    engine::Random& random = engine::Engine::Get().random();
    const int f = random.Range(0, m_level - 1);
    const float h = CommonHandle::SingleFloorHeight * static_cast<float>(f);
    if (f > m_intBrokenLevel) {
      const float x = random.Range(-15.0f, 15.0f);
      const float z = random.Range(-50.0f, -40.0f);
      Fly({x, h, z}, {kDoorX, h, kDoorZ}, {0, 180, 0});
      ++arrivals_;
    } else {
      const float x = random.Range(-15.0f, 15.0f);
      const float y = random.Range(20.0f, 40.0f);
      const float z = random.Range(-50.0f, -40.0f);
      Fly({kDoorX, h, kDoorZ}, {x, h + y, z}, {0, 0, 0});
      ++departures_;
    }
  }
  m_delStep = ToolsManager::Instance().DelayCall(StepInterval(m_level), life_.Guard([this] { CountClient(); }));
}

void ClientModel::Fly(engine::Vector3 from, engine::Vector3 to, engine::Vector3 euler) {
  ToolsManager& tools = ToolsManager::Instance();
  engine::GameObject* figure = tools.GetObjPool(PoolType::ClientModel, from, euler);
  if (!figure) return;
  // Forget figures that have landed (or were destroyed) before tracking a new one.
  // A parked figure may come straight back out of the pool.
  std::erase_if(m_flying, [figure](const engine::GameObjectRef& r) { return !r || !r->activeSelf() || r.Get() == figure; });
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
