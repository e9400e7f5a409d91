#include "game/ui/PanelLoading.h"

#include "engine/core/Engine.h"
#include "game/ui/PanelFirstSteps.h"
#include "game/ui/PanelMain.h"
#include "game/ui/UIManager.h"

namespace game {

void PanelLoading::OnInit() {
  Delay(1.1f, [] {
    UIManager& ui = UIManager::Instance();
    ui.ShowPanel<PanelMain>(panelLevel::Normal);
    // A new player is told the first steps in words beside the guide arrow.
    if (engine::Engine::Get().store().GetInt("Guidance") == 0) ui.ShowPanel<PanelFirstSteps>(panelLevel::Middle);
    ui.HidePanel<PanelLoading>();
  });
}

}  // namespace game
