/*
 * Gives the player's figure its sounds, shop panel, stairs choice and walking limits on top of the
 * base behaviour. Panels and buttons are reached through messages sent by MainManager. Move leaves
 * the wanted velocity in m_distance, and KeepInWalkArea then corrects the body's velocity before
 * the physics step without changing that wish.
 */
#include "game/characters/CharacterPlayer.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "game/characters/CharacterMono.h"
#include "game/core/MainManager.h"
#include "game/presentation/ToolsManager.h"

namespace game {

void CharacterPlayer::SetMono() {
  // The base call comes first because it creates the relay; mono stays null when there is no
  // model.
  CharacterBase::SetMono();
  if (!mono) return;
  mono->SetInShop([this] { InShop(); });
  mono->SetOutShop([this] { OutShop(); });
}

namespace {
void StairsChoice(bool show, bool super) {
  UiMessage msg;
  msg.on = show;
  msg.second = super;
  MainManager::Instance().SeedUi(UiMessageType::StairsChoice, msg);
}
}  // namespace

void CharacterPlayer::InShop() {
  MainManager::Instance().SeedUi(UiMessageType::OpenPanel, UiMessage("PanelShop"));
}

void CharacterPlayer::OutShop() {
  MainManager::Instance().SeedUi(UiMessageType::HidePanel, UiMessage("PanelShop"));
}

void CharacterPlayer::InFloor(engine::GameObject* floorBrick) {
  // Repeats the base check so that no laying sound plays with empty hands.
  if (m_listCurBox.empty() || !floorBrick) return;
  ToolsManager::Instance().PlayAudio(kLaySound);
  CharacterBase::InFloor(floorBrick);
}

void CharacterPlayer::InStairs() {
  if (IsStairsing != CharaState::floor1Normal && IsStairsing != CharaState::roofNormal) return;
  MainManager& hub = MainManager::Instance();
  const int level = hub.GetLevel();
  if (level > 4) {
    // From level 5 the player chooses: walk the stairs or ride them after an advertisement.
    StairsChoice(true, true);
    return;
  }
  if (level <= 0) return;
  ToolsManager::Instance().PlayAudio(kStairsSound, true);
  // The callback handed over here is what stops the stairs sound started above.
  hub.InStairs(this, GetPos().y <= 0.5f, false, [] { ToolsManager::Instance().StopAudio(kStairsSound); });
}

void CharacterPlayer::OutStairs() {
  CharacterBase::OutStairs();
  StairsChoice(false, false);
}

void CharacterPlayer::KeepInWalkArea(float dt) {
  engine::Rigidbody* body = m_rigid.Get();
  // Also keeps dt from being zero in the divisions below. Clearing held_ lets the next obstruction
  // be logged again.
  if (!body || dt <= 0 || (m_distance.x == 0 && m_distance.z == 0)) {
    held_ = false;
    return;
  }
  MainManager& hub = MainManager::Instance();
  if (!treesTaken_) {
    // The map is built after the builder: its trees are taken on the first walk.
    if (engine::GameObject* scenery = hub.GetMapObject()) {
      walk_.SetTrees(scenery);
      treesTaken_ = true;
    }
  }
  const engine::Vector3 from = GetPos();
  const engine::Vector3 to = walk_.Walk(from, m_distance * dt, from.y > 0.5f, hub.GetLevel() > 0);
  // Turns the permitted displacement back into a velocity: with dt 0.02 and a wish of 5 along x,
  // the free step is 0.1; if Walk allows 0.04, the body gets 2.
  body->velocity = {(to.x - from.x) / dt, m_distance.y, (to.z - from.z) / dt};
  // One line each time a walk runs into what holds him, not one per step.
  const engine::Vector3 free = from + m_distance * dt;
  // The tolerance keeps rounding differences from counting as being held.
  const bool held = std::abs(to.x - free.x) > 1e-4f || std::abs(to.z - free.z) > 1e-4f;
  if (held && !held_) {
    char at[96];
    std::snprintf(at, sizeof at, "walk: the builder is held at (%.1f, %.1f, %.1f)", to.x, to.y, to.z);
    engine::Log::Info(at);
  }
  held_ = held;
}

void CharacterPlayer::UpgreadFloor(int level) {
  // Wider than the base rule: a builder in the roofNormal state is lifted even when he stands
  // outside the roof rectangle.
  const bool onRoof = InsideRoof(GetPos()) || IsStairsing == CharaState::StairsUpFinish ||
                      IsStairsing == CharaState::roofNormal;
  if (onRoof) LiftTo(level);
}

}  // namespace game
