/*
 * Finds the two buttons by path in OnInit and binds them in AddEvent, which has to run second
 * because it reads those refs; neither callback captures the panel.
 */
#include "game/ui/PanelQuit.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/presentation/ToolsManager.h"
#include "game/ui/UIManager.h"

namespace game {

void PanelQuit::OnInit() {
  m_btnQuit = Find<engine::Button>("Panel/Window/BtnQuit");
  m_btnCancel = Find<engine::Button>("Panel/Window/BtnCancel");
}

void PanelQuit::AddEvent() {
  Bind(m_btnQuit.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    engine::Log::Info("quit from the game");
    engine::Engine::Get().app().Quit();
  });
  Bind(m_btnCancel.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    UIManager::Instance().HidePanel<PanelQuit>();
  });
}

}  // namespace game
