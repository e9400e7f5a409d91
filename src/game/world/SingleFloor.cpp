#include "game/world/SingleFloor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/CommonHandle.h"
#include "game/core/GameStats.h"
#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"
#include "game/presentation/ToolsManager.h"
#include "game/network/MiniGameSingleton.h"

namespace game {
namespace {

// A missing child gives an empty reference, which callers test before use.
engine::GameObjectRef Child(engine::GameObject& root, const char* path) {
  engine::Transform* t = root.transform().Find(path);
  return t ? engine::GameObjectRef(&t->gameObject()) : engine::GameObjectRef();
}

void Show(const engine::GameObjectRef& obj, bool bo) { ToolsManager::Instance().SwitchObj(obj.Get(), bo); }

}  // namespace

void SingleFloor::Create() {
  m_dicBrick.clear();
  m_listBrick.clear();
  ToolsManager& tools = ToolsManager::Instance();
  engine::GameObject* floor = tools.ResourcesLoad("Map/Floor");
  if (!floor) return;
  m_objFloor = floor;
  m_tranWall1 = Child(*floor, "Wall1");
  m_tranWall2 = Child(*floor, "Wall2");
  m_tranWall3 = Child(*floor, "Wall3");
  m_tranWall4 = Child(*floor, "Wall4");
  m_tranGround = Child(*floor, "Ground");
  m_tranOther = Child(*floor, "Other");
  m_tranWallLine = Child(*floor, "WallLine");
  m_tranGroundLine = Child(*floor, "GroundLine");
  m_tranBrickPool = Child(*floor, "BrickPool");
  m_objWall = Child(*floor, "Wall");
  m_objOneWall = Child(*floor, "WallLine/OneFloorWall");
  m_objStairsPoint = Child(*floor, "StairsPoint");

  m_level = 0;
  for (const engine::GameObjectRef* g : {&m_tranGround, &m_tranWall1, &m_tranWall2, &m_tranWall3, &m_tranWall4}) {
    GetBrick(g->Get() ? &(*g)->transform() : nullptr);
  }

  m_level = engine::Engine::Get().store().GetInt("CurLevel");
  floor->transform().SetPosition({0, CommonHandle::SingleFloorHeight * static_cast<float>(m_level), 0});
  if (m_objStairsPoint) floorRoofPos_ = m_objStairsPoint->transform().position();

  RestoreBricks(engine::Engine::Get().store().GetInt(kBricksKey));
  Rarnings();
  CheckFloorLevel();
}

void SingleFloor::RestoreBricks(int n) {
  // Bricks still in flight when the game stopped were never counted: their slots are free.
  n = std::clamp(n, 0, std::min(kAllSlots - 1, static_cast<int>(m_listBrick.size())));
  for (int i = 0; i < n; ++i) {
    BrickData& d = m_listBrick[static_cast<std::size_t>(i)];
    if (d.col) d.col->SetEnabled(false);
    Show(d.brick, true);
  }
  m_intFinish = n;
  if (n >= kGroundSlots) ShowWalls(true);
  AnnounceProgress();
}

void SingleFloor::AnnounceProgress() const {
  UiMessage progress;
  progress.num = m_intFinish;
  MainManager::Instance().SeedUi(UiMessageType::BrickProgress, progress);
}

void SingleFloor::ShowWalls(bool bo) {
  for (auto* w : {&m_tranWall1, &m_tranWall2, &m_tranWall3, &m_tranWall4, &m_tranWallLine}) Show(*w, bo);
  Show(m_tranGroundLine, !bo);
}

void SingleFloor::GetBrick(engine::Transform* group) {
  if (!group) return;
  for (engine::Transform* slot : group->children()) {
    BrickData d;
    d.tran = &slot->gameObject();
    if (engine::Transform* b = slot->Find("Brick")) d.brick = &b->gameObject();
    if (engine::Transform* r = slot->Find("Brick/Brick")) {
      d.ren = r->gameObject().GetComponent<engine::MeshRenderer>();
      if (d.ren) d.mat = d.ren->sharedMaterial();
    }
    d.col = slot->gameObject().GetComponent<engine::BoxCollider>();
    // Stores an index rather than a pointer, because the list may move its entries as it grows.
    m_dicBrick[&slot->gameObject()] = m_listBrick.size();
    m_listBrick.push_back(std::move(d));
  }
}

bool SingleFloor::WallsShown() const { return m_tranWall1 && m_tranWall1->activeSelf(); }

void SingleFloor::CheckFloorLevel() {
  if (m_level != 0) {
    Show(m_objWall, true);
    Show(m_objOneWall, false);
    Show(m_objStairsPoint, true);
  } else {
    Show(m_objWall, false);
    Show(m_objOneWall, true);
  }
}

void SingleFloor::TriBrick(engine::GameObject* PlayerBirck, engine::GameObject* floorBrick) {
  const auto it = m_dicBrick.find(floorBrick);
  if (it == m_dicBrick.end()) {
    engine::Log::Info(std::string("未找到对应砖头:") + (floorBrick ? floorBrick->name() : std::string("null")));
    return;
  }
  if (!PlayerBirck) return;
  BrickData& d = m_listBrick[it->second];
  // The slot is taken from now on: no other figure can trigger it.
  if (d.col) d.col->SetEnabled(false);
  engine::Transform& slot = d.tran->transform();
  engine::Transform& box = PlayerBirck->transform();
  if (m_tranBrickPool) box.SetParent(&m_tranBrickPool->transform(), true);
  engine::Tweens& tw = engine::Engine::Get().tweens();
  if (engine::Engine::Get().drawing()) {
    tw.Rotate(box, slot.rotation(), 0.25f);
    tw.Scale(box, slot.localScale(), 0.25f);
  } else {
    // Nobody sees the brick turn on its way: it takes the slot's turn and size at once.
    // Only the move's end lays it, so the game goes on the same.
    box.SetRotation(slot.rotation());
    box.SetLocalScale(slot.localScale());
  }
  const std::size_t index = it->second;
  const engine::GameObjectRef boxRef(PlayerBirck);
  tw.Move(box, slot.position(), 0.3f).OnComplete([this, alive = life_.watch(), index, boxRef] {
    if (!alive) return;
    ToolsManager::Instance().In2Pool(PoolType::Box, boxRef.Get());
    Show(m_listBrick[index].brick, true);
    CheckProgress();
  });
}

void SingleFloor::CheckProgress() {
  const int before = m_intFinish;
  ++m_intFinish;
  ++GameStats::Get().bricksLaid;
  if (before == kGroundSlots - 1) {
    ShowWalls(true);
  } else if (before == kAllSlots - 1) {
    CurFloorCompleteHandle();
    return;
  }
  engine::Engine::Get().store().SetInt(kBricksKey, m_intFinish);
  AnnounceProgress();
}

void SingleFloor::CurFloorCompleteHandle() {
  // The emptied floor and the new level reach the save together: a kill in between must
  // neither lose the finished floor nor count its bricks twice.
  engine::KeyValueStore::Batch batch(engine::Engine::Get().store());
  ResetFloor();
  RefreshFloor();
  CheckFloorLevel();
}

void SingleFloor::ResetFloor() {
  for (BrickData& d : m_listBrick) {
    if (d.col) d.col->SetEnabled(true);
    Show(d.brick, false);
  }
  ShowWalls(false);
  m_intFinish = 0;
  engine::Engine::Get().store().SetInt(kBricksKey, 0);
  AnnounceProgress();
}

void SingleFloor::RefreshFloor() {
  ++m_level;
  ++GameStats::Get().floorsFinished;
  engine::Engine::Get().store().SetInt("CurLevel", m_level);
  // MapHandle receives this and has the map place the finished copy of the level, while this same
  // floor object moves up to be built again.
  MainManager::Instance().SeedMessage(MessageType::Upgread, std::make_shared<MessageBase>(m_level));
  DataManager::Instance().IncomeExpensesParameter1(SingleRarningsCount(m_level) + 1);
  RiseTo(m_level);
  Celebrate();
  // Comes after the income above, so the uploaded score includes the floor just finished.
  UploadScore();
}

void SingleFloor::Celebrate() {
  ToolsManager& tools = ToolsManager::Instance();
  tools.PlayAudio(kFloorDoneSound);
  // Confetti over the new roof, spreading and drifting up as the floor rises into place.
  const engine::Vector3 roof{7.5f, CommonHandle::SingleFloorHeight * static_cast<float>(m_level), 5.5f};
  engine::GameObject* fx = tools.ShowEffect("FloorDone", roof, {}, 0);
  if (!fx) return;
  fx->transform().SetLocalScale({0.4f, 0.4f, 0.4f});
  engine::Tweens& tweens = engine::Engine::Get().tweens();
  tweens.Scale(fx->transform(), {1.3f, 1.0f, 1.3f}, 1.4f);
  // Its end takes it away, rather than a timed call: the show draws nothing from the game's
  // random source, so a seeded run plays the same game with or without it.
  const engine::GameObjectRef ref(fx);
  tweens.Move(fx->transform(), roof + engine::Vector3{0, 4.0f, 0}, 1.5f).SetEase(engine::Ease::Linear).OnComplete([ref] {
    if (engine::GameObject* g = ref.Get(); g && ToolsManager::HasInstance()) ToolsManager::Instance().HideEffect(g);
  });
}

void SingleFloor::RefreshTenFloor() {
  DataManager& data = DataManager::Instance();
  // Each floor is priced in its own bracket: from level 45, floors 46 to 50 use Group2Money and 51
  // to 55 Group3Money. m_level must not change until the loop ends. Bricks already laid stay, as
  // nothing here resets the floor.
  for (int i = 1; i <= 10; ++i) data.IncomeExpensesParameter1(SingleRarningsCount(m_level + i) + 1);
  m_level += 10;
  engine::Engine::Get().store().SetInt("CurLevel", m_level);
  MainManager::Instance().SeedMessage(MessageType::UpgreadTen, std::make_shared<MessageBase>(m_level));
  RiseTo(m_level);
  Celebrate();
  UploadScore();
  CheckFloorLevel();
}

void SingleFloor::RiseTo(int level) {
  engine::GameObject* floor = m_objFloor.Get();
  if (!floor) return;
  // A rise that is still running gives way to the new one, which ends higher.
  m_rise.Kill();
  engine::Vector3 p = floor->transform().position();
  p.y = CommonHandle::SingleFloorHeight * static_cast<float>(level);
  m_rise = engine::Engine::Get()
               .tweens()
               .Move(floor->transform(), p, 1.1f)
               .SetEase(engine::Ease::Linear)
               .OnComplete([this, alive = life_.watch()] {
                 if (alive && m_objStairsPoint) floorRoofPos_ = m_objStairsPoint->transform().position();
               });
}

void SingleFloor::UploadScore() {
  MiniGameSingleton& gateway = MiniGameSingleton::Instance();
  // The time away sends nothing; the gateway keeps the best score for one upload after it.
  if (!gateway.UploadsHeld()) engine::Log::Info("上传数据");
  gateway.UploadRank(GamePattern::Default, DataManager::Instance().GetParameter1(), MiniGameSingleton::GetSeason());
}

void SingleFloor::Rarnings() {
  const std::int32_t earnings = RarningsCount(m_level);
  const int e = engine::Engine::Get().store().GetInt("Earnings");
  const double pay = (1.0 + 0.01 * e) * static_cast<double>(earnings) * static_cast<double>(MainManager::Instance().EarningsScale());
  DataManager::Instance().IncomeExpensesMoney(static_cast<std::int32_t>(std::floor(pay)));
  // Scheduled from inside the scheduler's pass, which already counts this frame against the
  // new 5 s: payments come every 299 frames of 1/60 s, not 300. Kept so, as the game has it.
  m_earnings = ToolsManager::Instance().DelayCall(static_cast<float>(CommonHandle::RarningsInterval), life_.Guard([this] { Rarnings(); }));
}

const BrickData* SingleFloor::GetEmptyBrick() const {
  const std::size_t n = m_listBrick.size();
  const std::size_t ground = std::min<std::size_t>(kGroundSlots, n);
  const std::size_t from = m_intFinish < kGroundSlots ? 0 : ground;
  const std::size_t to = m_intFinish < kGroundSlots ? ground : n;
  for (std::size_t i = from; i < to; ++i) {
    // One look-up of the handle per slot: workers ask at every aim.
    const BrickData& d = m_listBrick[i];
    if (const engine::BoxCollider* col = d.col.Get(); col && col->enabled()) return &d;
  }
  return nullptr;
}

// Income of the whole tower at level L: the total at the end of the previous bracket plus the rate
// for each level beyond it. Level 120 gives Group3MoneyTotle + 20 * Group4Money.
std::int32_t SingleFloor::RarningsCount(int L) {
  using C = CommonHandle;
  if (L <= 10) return C::Group1Money * L;
  if (L <= 50) return C::Group1MoneyTotle + C::Group2Money * (L - 10);
  if (L <= 100) return C::Group2MoneyTotle + C::Group3Money * (L - 50);
  if (L <= 500) return C::Group3MoneyTotle + C::Group4Money * (L - 100);
  return C::Group4MoneyTotle + C::Group5Money * (L - 500);
}

// What floor L alone adds. The bracket limits must match those of RarningsCount, or the two would
// disagree about a floor's worth.
std::int32_t SingleFloor::SingleRarningsCount(int L) {
  using C = CommonHandle;
  if (L <= 10) return C::Group1Money;
  if (L <= 50) return C::Group2Money;
  if (L <= 100) return C::Group3Money;
  if (L <= 500) return C::Group4Money;
  return C::Group5Money;
}

}  // namespace game
