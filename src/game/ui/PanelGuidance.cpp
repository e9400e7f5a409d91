/*
 * Registers a shared mouse-down listener while the panel is up, hides the panel through UIManager
 * when it fires, and unregisters on removal.
 */
#include "game/ui/PanelGuidance.h"

#include "game/core/MainManager.h"
#include "game/ui/UIManager.h"

namespace game {

void PanelGuidance::AddEvent() { MainManager::Instance().RegisterMouseDown(this, &PanelGuidance::OnMouseDown); }

void PanelGuidance::RemoveAtAllImpl() {
  if (MainManager::HasInstance()) MainManager::Instance().UnregisterMouseDown(this, &PanelGuidance::OnMouseDown);
}

void PanelGuidance::OnMouseDown() { UIManager::Instance().HidePanel<PanelGuidance>(); }

}  // namespace game
