/*
 * Picks the hint line from the game's state on each update and writes it only when the step
 * changes. OnUpdate reads level, load and stairs state, StepKey turns them into a text key, and
 * Write puts that key's text on screen.
 */
#include "game/ui/PanelFirstSteps.h"

#include "engine/core/Engine.h"
#include "game/characters/CharacterBase.h"
#include "game/core/MainManager.h"
#include "game/core/Texts.h"
#include "game/ui/UIManager.h"

namespace game {

// Level 0 with 3 bricks gives "steps.floor"; level 2 with none gives "steps.hire" wherever the
// player stands.
const char* PanelFirstSteps::StepKey(int level, int boxes, bool onRoof) {
  // The first floor is laid on the ground; from then on the bricks go up the stairs.
  if (level <= 0) return boxes > 0 ? "steps.floor" : "steps.bricks";
  if (boxes <= 0) return "steps.hire";
  return onRoof ? "steps.roof" : "steps.stairs";
}

void PanelFirstSteps::OnInit() {
  m_txtStep = Find<engine::Text>("Panel/Window/Text");
  OnUpdate();
}

void PanelFirstSteps::AddEvent() { MainManager::Instance().RegisterUpdate(this, &PanelFirstSteps::OnUpdate); }

void PanelFirstSteps::RemoveAtAllImpl() {
  if (MainManager::HasInstance()) MainManager::Instance().UnregisterUpdate(this, &PanelFirstSteps::OnUpdate);
}

// The step stays the same, so OnUpdate would skip it; Write fetches its text again in the new
// language.
void PanelFirstSteps::OnLanguageImpl() { Write(); }

void PanelFirstSteps::OnUpdate() {
  // The shop's own hint takes over from its first opening.
  if (engine::Engine::Get().store().GetInt("Guidance") > 0) {
    UIManager::Instance().HidePanel<PanelFirstSteps>();
    return;
  }
  MainManager& hub = MainManager::Instance();
  const CharacterBase* player = hub.GetPlayer();
  // Without a player the hint falls back to no bricks and the ground state.
  const int boxes = player ? player->BoxCount() : 0;
  const CharaState s = player ? player->IsStairsing : CharaState::floor1Normal;
  const bool onRoof = s == CharaState::StairsUpFinish || s == CharaState::roofNormal || s == CharaState::roofReadyStairs;
  const std::string key = StepKey(hub.GetLevel(), boxes, onRoof);
  if (key == step_) return;
  step_ = key;
  Write();
}

void PanelFirstSteps::Write() {
  if (engine::Text* t = m_txtStep.Get(); t && !step_.empty()) t->text = Tx(step_);
}

}  // namespace game
