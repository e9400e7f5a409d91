/*
 * Notes the time at which the panel appears and lets both buttons act only once it has settled;
 * repair then hides this panel before asking the panel manager for the repair view.
 */
#include "game/ui/PanelBrokenTips.h"

#include "engine/core/Engine.h"
#include "game/presentation/ToolsManager.h"
#include "game/ui/PanelMessage.h"
#include "game/ui/UIManager.h"

namespace game {

void PanelBrokenTips::OnInit() {
  m_btnClose = Find<engine::Button>("Panel/Window/btnClose");
  m_btnGoFixed = Find<engine::Button>("Panel/Window/btnGoFixed");
}

void PanelBrokenTips::OnShowImpl() { shownAt_ = engine::Engine::Get().time().unscaledTime; }

// Shown at 10.0, a press at 10.3 is dropped and one at 10.5 acts. Unscaled time keeps the wait the
// same length under a changed game speed.
bool PanelBrokenTips::Settled() const {
  return engine::Engine::Get().time().unscaledTime - shownAt_ >= kSettleSeconds;
}

void PanelBrokenTips::AddEvent() {
  Bind(m_btnClose.Get(), [this] {
    if (!Settled()) return;
    ToolsManager::Instance().PlayAudio(0);
    UIManager::Instance().HidePanel<PanelBrokenTips>();
  });
  Bind(m_btnGoFixed.Get(), [this] {
    if (!Settled()) return;
    ToolsManager::Instance().PlayAudio(0);
    UIManager& ui = UIManager::Instance();
    ui.HidePanel<PanelBrokenTips>();
    ui.ShowRepairs(panelLevel::Window);
  });
}

void PanelBrokenTips::RemoveAtAllImpl() { UnbindAll(); }

}  // namespace game
