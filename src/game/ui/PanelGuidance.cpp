#include "game/ui/PanelGuidance.h"

#include "engine/ui/PressCatcher.h"
#include "game/ui/UIManager.h"

namespace game {

void PanelGuidance::AddEvent() {
  // The cover is the touch's receiver: the press that closes it presses nothing else.
  BindPress(Find<engine::PressCatcher>("Panel"), [this] { OnPressed(); });
}

void PanelGuidance::RemoveAtAllImpl() { UnbindAll(); }

void PanelGuidance::OnPressed() { UIManager::Instance().HidePanel<PanelGuidance>(); }

}  // namespace game
