/*
 * Wires the form's two buttons; submit lets HasText choose between a tip that leaves the form open
 * and a toast that closes it.
 */
#include "game/ui/PanelFeedback.h"

#include "game/platform/QuGame.h"
#include "game/presentation/ToolsManager.h"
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
  Bind(m_btnSubmit.Get(), [this] {
    ToolsManager::Instance().PlayAudio(0);
    // An empty form is not thanked for: it asks for the text and stays open.
    if (!HasText()) {
      UIManager::Instance().ShowTips(TxZh("feedback.empty"));
      return;
    }
    QuGame::ShowToast(TxZh("toast.submitted"));
    UIManager::Instance().HidePanel<PanelFeedback>();
  });
  Bind(m_btnCloseBtn.Get(), [] {
    UIManager::Instance().HidePanel<PanelFeedback>();
    ToolsManager::Instance().PlayAudio(0);
  });
}

// One field with something visible is enough: a title of two spaces with the description "hi"
// passes. Spaces, tabs and line breaks count as blank, and so does a field that was not found.
bool PanelFeedback::HasText() const {
  for (const engine::Ref<engine::InputField>& f : {m_inputTitle, m_inputDescription}) {
    const engine::InputField* field = f.Get();
    // npos means that the search ran to the end without meeting a visible character.
    if (field && field->text().find_first_not_of(" \t\r\n") != std::string::npos) return true;
  }
  return false;
}

void PanelFeedback::RemoveAtAllImpl() { UnbindAll(); }

}  // namespace game
