/*
 * Adds the player's own reactions to the shared figure: trigger callbacks open the shop, lay boxes
 * with a sound and start the stairs. The stairs branch on the tower's level, and a new floor lifts
 * the player only from the roof.
 */
#include "game/characters/CharacterPlayer.h"

#include "game/characters/CharacterMono.h"
#include "game/core/MainManager.h"
#include "game/resources/ToolsManager.h"
#include "game/ui/UIManager.h"

namespace game {

void CharacterPlayer::SetMono() {
  CharacterBase::SetMono();
  if (!mono) return;
  mono->SetInShop([this] { InShop(); });
  mono->SetOutShop([this] { OutShop(); });
}

void CharacterPlayer::InShop() { UIManager::Instance().OpenPanel("PanelShop"); }

void CharacterPlayer::OutShop() { UIManager::Instance().HidePanel("PanelShop"); }

void CharacterPlayer::InFloor(engine::GameObject* floorBrick) {
  // With nothing to lay the contact ends here, so the sound plays only when the base step follows.
  if (m_listCurBox.empty() || !floorBrick) return;
  ToolsManager::Instance().PlayAudio(kLaySound);
  CharacterBase::InFloor(floorBrick);
}

void CharacterPlayer::InStairs() {
  // Only the two resting states may start a traversal, so touching the zone again mid-climb is
  // ignored.
  if (IsStairsing != CharaState::floor1Normal && IsStairsing != CharaState::roofNormal) return;
  MainManager& hub = MainManager::Instance();
  const int level = hub.GetLevel();
  if (level > 4) {
    // From level 5 the player chooses: walk the stairs or ride them after an advertisement.
    UIManager::Instance().SwitchPanelMainStaird(true, true);
    return;
  }
  if (level <= 0) return;
  ToolsManager::Instance().PlayAudio(kStairsSound, true);
  // A height of at most 0.5 tells the hub that the figure is at the ground end.
  hub.InStairs(this, GetPos().y <= 0.5f, false, [] { ToolsManager::Instance().StopAudio(kStairsSound); });
}

void CharacterPlayer::OutStairs() {
  CharacterBase::OutStairs();
  UIManager::Instance().SwitchPanelMainStaird(false, false);
}

void CharacterPlayer::UpgreadFloor(int level) {
  const bool onRoof = InsideRoof(GetPos()) || IsStairsing == CharaState::StairsUpFinish ||
                      IsStairsing == CharaState::roofNormal;
  if (onRoof) LiftTo(level);
}

}  // namespace game
