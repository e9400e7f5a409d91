/*
 * Builds the scene around the tower and keeps it up to date. Create loads the map, looks up its
 * children and restores labels, floors and upgrade factors from the stored levels. The tower is
 * one top copy at index level - 1 over low copies at 0 to level - 2; ShowAround fills in the low
 * copies near a height, and CreateFloorComplete adds the one a new level needs. BuildLow and
 * CreateLabel100 record what they have built, so overlapping requests build nothing twice. level_
 * must be set before a band is computed, and m_intCurPanelFloor, the index of the current
 * milestone, moves on only after that milestone's label is placed.
 */
#include "game/core/MainManager.h"
#include "game/world/SingleMap.h"

#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/CommonHandle.h"
#include "game/presentation/ToolsManager.h"
#include "game/presentation/WorldLabel.h"

namespace game {
namespace {

// A path that is not found gives an empty reference, so users test the reference or handle the
// null from Get().
engine::GameObjectRef Child(engine::GameObject& root, const char* path) {
  engine::Transform* t = root.transform().Find(path);
  return t ? engine::GameObjectRef(&t->gameObject()) : engine::GameObjectRef();
}

float Height(int level) { return CommonHandle::SingleFloorHeight * static_cast<float>(level); }

}  // namespace

void SingleMap::Create() {
  ToolsManager& tools = ToolsManager::Instance();
  engine::GameObject* map = tools.ResourcesLoad("Map/Map0");
  // Without the map nothing else is set up: the references stay empty and the factors keep their
  // defaults.
  if (!map) return;
  m_objMap = map;
  // Has to come before InitFloor below, because BuildLow hands its floors to runs_.
  runs_.SetParent(map);
  m_tranFloor = Child(*map, "Floor");
  m_tranGetPoint = Child(*map, "GetPoint");
  m_tranStairsPoint = Child(*map, "StairsPoint");
  m_tranAdvertising = Child(*map, "Advertising");
  m_tranBroken = Child(*map, "Broken");
  m_textFloor = Child(*map, "Advertising/Canvas/Floor");
  m_textMoney = Child(*map, "Advertising/Canvas/Money");
  m_textMoney2 = Child(*map, "Advertising/Canvas/Money2");
  if (engine::Transform* mesh = map->transform().Find("Advertising/ADPlane/Mesh")) {
    if (auto* ren = mesh->gameObject().GetComponent<engine::MeshRenderer>()) {
      // The board's own material: changing its picture must not touch the template's.
      const auto shared = ren->sharedMaterial();
      // A renderer without a material gets a blank one, so the board material exists whenever the
      // renderer does; RefreshLabelMilestone does not advance without it.
      m_matAdvertising = shared ? std::make_shared<engine::Material>(*shared) : std::make_shared<engine::Material>();
      ren->SetMaterial(m_matAdvertising);
    }
  }
  m_tranLabelGroup = Child(*map, "LabelGroup");
  m_fixedPanel = Child(*map, "FixedCanvas");
  m_btnFixed = Child(*map, "FixedCanvas/Button");
  if (engine::GameObject* b = m_btnFixed.Get()) {
    if (auto* button = b->GetComponent<engine::Button>()) {
      button->AddListener(engine::CallbackKey::Of(this, &SingleMap::OnFixedClick), [this] { OnFixedClick(); });
    }
  }

  // Both points are copied once here, so later moves of these children do not show in the getters.
  if (m_tranGetPoint) brickPointPos_ = m_tranGetPoint->transform().position();
  if (m_tranStairsPoint) floorStairsPos_ = m_tranStairsPoint->transform().position();

  engine::KeyValueStore& store = engine::Engine::Get().store();
  const int F = store.GetInt("CurLevel");
  // Needs the board texts, the material and the label group found above.
  InitFloorLabel(F);
  InitFloor(F);
  CountScience("StairsSpeed", store.GetInt("StairsSpeed"));
  CountScience("Defense", store.GetInt("Defense"));
  CountScience("Earnings", store.GetInt("Earnings"));
}

// index counts from 0 at the ground, so the top copy of a tower of level L stands at index L - 1.
engine::GameObject* SingleMap::PlaceFloor(const char* path, int index) {
  engine::Transform* parent = m_tranFloor ? &m_tranFloor->transform() : nullptr;
  return ToolsManager::Instance().ResourcesLoad(path, {0, Height(index), 0}, engine::Quaternion::Identity(), parent);
}

void SingleMap::InitFloor(int F) {
  // BandAt clamps to level_, so it must hold the new value before the ShowAround calls. A negative
  // stored level counts as 0, an empty tower.
  level_ = std::max(F, 0);
  if (F <= 0) return;
  ToolsManager& tools = ToolsManager::Instance();
  if (engine::GameObject* top = PlaceFloor("Map/FloorSecond", F - 1)) {
    m_tranSecondFloor = top;
    m_objSecondFloor = Child(*top, "Col");
    tools.SwitchObj(m_objSecondFloor.Get(), true);
  }
  // The builder starts on the ground and works on the roof: both ends of the tower.
  ShowAround(0);
  // For F = 5000 the first call builds indices 0 to 480 and this one roughly 4520 to 4998; the
  // floors between wait until ShowAround gets a height near them.
  ShowAround(Height(F));
}

void SingleMap::BuildLow(int index, bool showCol) {
  if (index < 0) return;
  // The flags grow to the highest index asked for, with new entries false, so a gap between two
  // bands reads as not built.
  if (static_cast<std::size_t>(index) >= builtLow_.size()) builtLow_.resize(static_cast<std::size_t>(index) + 1, false);
  if (builtLow_[static_cast<std::size_t>(index)]) return;
  engine::GameObject* low = PlaceFloor("Map/FloorLow", index);
  if (!low) return;
  // Set only once the copy exists, so a failed load leaves the index open for a later request.
  builtLow_[static_cast<std::size_t>(index)] = true;
  ++builtCount_;
  runs_.Add(index, low);
  if (showCol) {
    if (engine::Transform* col = low->transform().Find("Col")) ToolsManager::Instance().SwitchObj(&col->gameObject(), true);
  } else {
    ShowColLater(low);
  }
}

// With level_ = 1000 and a height in the middle of index 600, at is 600 and the band is lo 120, hi
// 998, labelHi 1000. hi stops at level_ - 2 because the next index belongs to the top copy, while
// labels may reach level_ itself. Below level 2, hi is negative and the floor loops do not run.
SingleMap::Band SingleMap::BandAt(float height) const {
  const int at = static_cast<int>(height / CommonHandle::SingleFloorHeight);
  return {std::max(0, at - kReachFloors), std::min(level_ - 2, at + kReachFloors), std::min(level_, at + kReachFloors)};
}

// Expects lo <= hi. Only what lies outside the last filled band is checked: with floors 520 to
// 1480 filled in a tower of 5000, heights from floor 990 to 1010 need 510 to 1490, so just 510 to
// 519 and 1481 to 1490 are looked up.
bool SingleMap::BuildsNothingWithin(float lo, float hi) const {
  // Every end of a band grows with the height: the lowest height's and the highest's give
  // all the floors and labels of the bands between. Those of the band filled last are
  // there; the few beyond it are looked up.
  const Band low = BandAt(lo);
  const Band high = BandAt(hi);
  constexpr int kMostLookedUp = 64;
  const auto floorsThere = [this](int from, int to) {
    // More than 64 entries are answered with false unseen, which bounds the cost; false therefore
    // means only that something may need building. An empty range, from > to, passes as true.
    if (to - from >= kMostLookedUp) return false;
    for (int i = from; i <= to; ++i) {
      if (static_cast<std::size_t>(i) >= builtLow_.size() || !builtLow_[static_cast<std::size_t>(i)]) return false;
    }
    return true;
  };
  const auto labelsThere = [this](int from, int to) {
    if (to - from >= kMostLookedUp) return false;
    for (int k = from; k <= to; ++k) {
      // CreateLabel100 leaves these to the milestone labels.
      if (100 * k <= CommonHandle::FloorPanelTexure.back()) continue;
      if (static_cast<std::size_t>(k) >= builtHundred_.size() || !builtHundred_[static_cast<std::size_t>(k)]) return false;
    }
    return true;
  };
  // Rounded down as in ShowAround, so a band starting at 520 also covers label 500 (k = 5).
  const int labelLo = std::max(1, low.lo / 100);
  const int labelHi = high.labelHi / 100;
  const int shownLabelLo = std::max(1, shownLo_ / 100);
  const int shownLabelTop = shownLabelHi_ / 100;
  return floorsThere(low.lo, std::min(high.hi, shownLo_ - 1)) && floorsThere(std::max(low.lo, shownHi_ + 1), high.hi) &&
         labelsThere(labelLo, std::min(labelHi, shownLabelLo - 1)) &&
         labelsThere(std::max(labelLo, shownLabelTop + 1), labelHi);
}

void SingleMap::ShowAround(float height) {
  const auto [lo, hi, labelHi] = BandAt(height);
  runs_.Settle();
  // Heights on the same floor stop here. When the tower grows, the ends clamped to level_ change,
  // so a band near the roof no longer matches and is filled again.
  if (lo == shownLo_ && hi == shownHi_ && labelHi == shownLabelHi_) return;
  shownLo_ = lo;
  shownHi_ = hi;
  shownLabelHi_ = labelHi;
  for (int i = lo; i <= hi; ++i) BuildLow(i, true);
  // Hundred labels of the same band (the milestone labels below are always there).
  for (int k = std::max(1, lo / 100); k * 100 <= labelHi; ++k) CreateLabel100(100 * k);
}

// Switches the floor's Col child off now and on again through a delayed call. The lambda keeps a
// reference, not the raw pointer, so the object is looked up when the call fires.
void SingleMap::ShowColLater(engine::GameObject* floor) {
  if (!floor) return;
  engine::Transform* col = floor->transform().Find("Col");
  if (!col) return;
  ToolsManager& tools = ToolsManager::Instance();
  tools.SwitchObj(&col->gameObject(), false);
  const engine::GameObjectRef ref(&col->gameObject());
  tools.DelayCall(1.0f, [ref] { ToolsManager::Instance().SwitchObj(ref.Get(), true); });
}

// The top copy moves up and the low copy takes the place it left: finishing level 12 puts the top
// at index 11 and builds low index 10.
void SingleMap::CreateFloorComplete(int curLevel) {
  CreateSecondFloor(curLevel);
  CreateLowFloorComplete(curLevel);
}

void SingleMap::CreateSecondFloor(int L) {
  if (engine::GameObject* top = m_tranSecondFloor.Get()) {
    top->transform().SetPosition({0, Height(L - 1), 0});
  } else if (engine::GameObject* made = PlaceFloor("Map/FloorSecond", L - 1)) {
    m_tranSecondFloor = made;
    m_objSecondFloor = Child(*made, "Col");
  }
  ShowColLater(m_tranSecondFloor.Get());
}

void SingleMap::CreateLowFloorComplete(int L) {
  // A lower L never shrinks level_, and with it the bands.
  level_ = std::max(level_, L);
  if (L < 2) return;
  BuildLow(L - 2, false);
}

// CreateLabel must run before RefreshLabelMilestone: it places a label only while L is the current
// milestone, and the latter advances past it.
void SingleMap::RefreshAdvertising(int L) {
  RefreshLabelFloor1(L);
  CreateLabel(L);
  CreateLabel100(L);
  RefreshLabelMilestone(L);
  RefreshFloorLabel(L);
}

void SingleMap::RefreshLabelFloor1(int L) {
  SetWorldText(m_textFloor.Get(), std::to_string(L));
  // Integer division with a minimum of 1: level 57 shows 5, level 7 shows 1.
  const std::string money = std::to_string(std::max(1, L / 10));
  SetWorldText(m_textMoney.Get(), money);
  SetWorldText(m_textMoney2.Get(), money);
}

void SingleMap::CreateLabel(int L) {
  const auto& floors = CommonHandle::FloorPanelTexure;
  if (m_intCurPanelFloor >= static_cast<int>(floors.size())) return;
  if (L != floors[static_cast<std::size_t>(m_intCurPanelFloor)]) return;
  engine::Transform* parent = m_tranLabelGroup ? &m_tranLabelGroup->transform() : nullptr;
  ToolsManager::Instance().ResourcesLoad("Map/FloorLabel/" + std::to_string(L),
                                         {CommonHandle::LabelPos.x, Height(L), CommonHandle::LabelPos.z},
                                         engine::Quaternion::Identity(), parent);
}

void SingleMap::CreateLabel100(int L) {
  if (L <= CommonHandle::FloorPanelTexure.back() || L % 100 != 0) return;
  // The slot is the number of hundreds, so L = 1200 uses slot 12. ShowAround and
  // RefreshAdvertising may both ask for it; the first one builds it.
  const auto k = static_cast<std::size_t>(L / 100);
  if (k >= builtHundred_.size()) builtHundred_.resize(k + 1, false);
  if (builtHundred_[k]) return;
  builtHundred_[k] = true;
  engine::GameObject* label = ToolsManager::Instance().ResourcesLoad(
      "Map/FloorLabel/Default", {CommonHandle::LabelPos.x, Height(L), CommonHandle::LabelPos.z},
      engine::Quaternion::Identity(), nullptr);
  if (!label) return;
  if (engine::Transform* t = label->transform().Find("Floor")) SetWorldText(&t->gameObject(), std::to_string(L));
  hundred_.emplace_back(label);
}

void SingleMap::RefreshLabelMilestone(int L) {
  const auto& floors = CommonHandle::FloorPanelTexure;
  const int last = static_cast<int>(floors.size()) - 1;
  if (m_intCurPanelFloor > last || L != floors[static_cast<std::size_t>(m_intCurPanelFloor)]) return;
  // The index stops at the last milestone, which leaves that picture on the board.
  if (!m_matAdvertising || m_intCurPanelFloor >= last) return;
  ++m_intCurPanelFloor;
  const int next = floors[static_cast<std::size_t>(m_intCurPanelFloor)];
  m_matAdvertising->mainTexture = ToolsManager::Instance().ResourcesLoadTexture("Map/FloorPanelTexture/" + std::to_string(next));
}

// Above the last milestone a single label follows the level: loaded on first need, then only moved
// and rewritten.
void SingleMap::RefreshFloorLabel(int L) {
  if (L <= CommonHandle::FloorPanelTexure.back()) return;
  if (!m_tranDefault) {
    engine::GameObject* label = ToolsManager::Instance().ResourcesLoad("Map/FloorLabel/Default");
    if (!label) return;
    m_tranDefault = label;
    m_txtDefaultCurFloor = Child(*label, "Floor");
  }
  m_tranDefault->transform().SetPosition({CommonHandle::LabelPos.x, Height(L), CommonHandle::LabelPos.z});
  SetWorldText(m_txtDefaultCurFloor.Get(), std::to_string(L));
}

void SingleMap::InitFloorLabel(int F) {
  RefreshLabelFloor1(F);
  // Replays the milestones already reached. Each pass relies on the one before having advanced
  // m_intCurPanelFloor, since CreateLabel ignores a floor that is not the current milestone.
  for (const int m : CommonHandle::FloorPanelTexure) {
    if (F < m) continue;
    CreateLabel(m);
    RefreshLabelMilestone(m);
  }
  // Hundred labels come with the floors around them (ShowAround).
  RefreshFloorLabel(F);
}

// Each factor is worked out from level alone, so repeated calls do not add up. Level 50 gives a =
// 1.5: the stairs time is divided by 1.5, the earnings factor is 1.5 and the defense factor 0.5,
// which reaches 0 at level 100 and stays there.
void SingleMap::CountScience(const std::string& keyName, int level) {
  const float a = 1.0f + 0.01f * static_cast<float>(level);
  if (keyName == "StairsSpeed") {
    scales_.StairsTime = CommonHandle::StairsOriginTime / a;
  } else if (keyName == "Defense") {
    scales_.DefenseScale = std::max(0.0f, 1.0f - 0.01f * static_cast<float>(level));
  } else if (keyName == "Earnings") {
    scales_.EarningsScale = a;
  }
}

void SingleMap::SetParent(InMapParent type, engine::Transform* tran) {
  if (type != InMapParent::Broken || !tran || !m_tranBroken) return;
  tran->SetParent(&m_tranBroken->transform(), true);
}

void SingleMap::SwitchFixed(bool bo) { ToolsManager::Instance().SwitchObj(m_fixedPanel.Get(), bo); }

// The repair sign leads to the damage rows, on the Normal layer as a tap on the map does.
void SingleMap::OnFixedClick() { MainManager::Instance().SeedUi(UiMessageType::ShowRepairs); }

std::string SingleMap::BoardText(const char* child) const {
  if (!m_tranAdvertising) return {};
  engine::Transform* t = m_tranAdvertising->transform().Find(std::string("Canvas/") + child);
  if (!t) return {};
  return GetWorldText(&t->gameObject());
}

}  // namespace game
