/*
 * Offers two ways out of the reminder: closing it, or closing it and opening the message panel on
 * the Window layer.
 */
#include "game/ui/PanelBrokenTips.h"

#include "game/resources/ToolsManager.h"
#include "game/ui/PanelMessage.h"
#include "game/ui/UIManager.h"

namespace game {

void PanelBrokenTips::OnInit() {
  m_btnClose = Find<engine::Button>("Panel/Window/btnClose");
  m_btnGoFixed = Find<engine::Button>("Panel/Window/btnGoFixed");
}

void PanelBrokenTips::AddEvent() {
  Bind(m_btnClose.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    UIManager::Instance().HidePanel<PanelBrokenTips>();
  });
  Bind(m_btnGoFixed.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    UIManager& ui = UIManager::Instance();
    // The handler captures nothing, so it can go on after hiding the panel it belongs to.
    ui.HidePanel<PanelBrokenTips>();
    ui.ShowPanel<PanelMessage>(panelLevel::Window);
  });
}

void PanelBrokenTips::RemoveAtAllImpl() { UnbindAll(); }

}  // namespace game
