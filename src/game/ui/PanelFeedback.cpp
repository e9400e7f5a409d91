/*
 * Finds the form's widgets and binds its two buttons. Submitting shows a toast and closes the
 * form; nothing typed is read or sent.
 */
#include "game/ui/PanelFeedback.h"

#include "game/platform/QuGame.h"
#include "game/resources/ToolsManager.h"
#include "game/ui/UIManager.h"
#include "game/core/Texts.h"

namespace game {

void PanelFeedback::OnInit() {
  m_btnSubmit = Find<engine::Button>("window/btnSubmit");
  m_btnCloseBtn = Find<engine::Button>("window/btnClose");
  m_inputTitle = Find<engine::InputField>("window/title");
  m_inputDescription = Find<engine::InputField>("window/description");
}

void PanelFeedback::AddEvent() {
  Bind(m_btnSubmit.Get(), [] {
    QuGame::ShowToast(TxZh("toast.submitted"));
    // The sound comes after hiding, which works because neither handler captures the panel.
    UIManager::Instance().HidePanel<PanelFeedback>();
    ToolsManager::Instance().PlayAudio(0);
  });
  Bind(m_btnCloseBtn.Get(), [] {
    UIManager::Instance().HidePanel<PanelFeedback>();
    ToolsManager::Instance().PlayAudio(0);
  });
}

void PanelFeedback::RemoveAtAllImpl() { UnbindAll(); }

}  // namespace game
