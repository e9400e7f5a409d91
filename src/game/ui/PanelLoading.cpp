/*
 * Swaps the cover for the HUD after a delay, showing PanelMain before hiding itself.
 */
#include "game/ui/PanelLoading.h"

#include "game/ui/PanelMain.h"
#include "game/ui/UIManager.h"

namespace game {

void PanelLoading::OnInit() {
  Delay(1.1f, [] {
    UIManager& ui = UIManager::Instance();
    ui.ShowPanel<PanelMain>(panelLevel::Normal);
    ui.HidePanel<PanelLoading>();
  });
}

}  // namespace game
