#include "game/ui/PanelTips.h"

#include "game/presentation/ToolsManager.h"
#include "game/ui/UIManager.h"
#include "game/core/Texts.h"

namespace game {

void PanelTips::OnInit() { m_txtMessage = Find<engine::Text>("Panel/Window/Text"); }

void PanelTips::SetMessage(const std::string& text) {
  // Tips travel (and are logged) as their Chinese texts; the screen shows the player's language.
  m_message = text;
  if (engine::Text* t = m_txtMessage.Get()) t->text = Texts::Instance().Display(text);
  if (!gameObject()) return;
  // Each message hides the panel on its own; an earlier hide is not cancelled.
  ToolsManager::Instance().DelayCall(2.0f, [] {
    if (UIManager::HasInstance()) UIManager::Instance().PausePanel<PanelTips>();
  });
}

void PanelTips::OnLanguageImpl() {
  if (engine::Text* t = m_txtMessage.Get()) t->text = Texts::Instance().Display(m_message);
}

std::string PanelTips::message() const {
  const engine::Text* t = m_txtMessage.Get();
  return t ? t->text : std::string();
}

}  // namespace game
