#include "game/session/GameStartUp.h"

#include "engine/core/Engine.h"
#include "game/core/GameSeams.h"
#include "game/core/MainManager.h"
#include "game/core/Texts.h"
#include "game/economy/DataManager.h"
#include "game/economy/JsonDataManager.h"
#include "game/economy/TipsMsgHandle.h"
#include "game/presentation/ToolsManager.h"
#include "game/resources/ABHandle.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

// Hands a manager its frame driver, then lets it set itself up.
template <typename Manager>
Manager& Attach(Manager& manager, MainMono* com) {
  manager.SetComponent(com);
  manager.Init();
  return manager;
}

}  // namespace

void GameStartUp::StartUp(MainMono& mono) {
  engine::Engine& e = engine::Engine::Get();
  // 1. First launch.
  if (e.store().GetInt("MyBest") <= 0) mono.InitShopData();
  DataManager::ClampStoredValues();
  // Stored settings asked for by the run, before anything reads the store.
  if (const auto& afterDefaults = GameSeams::Current().afterDefaults) afterDefaults();
  // 2.
  e.app().keepScreenOn = true;
  // 3.
  mono.CopyAudioSources();
  // 4.
  e.app().targetFrameRate = 60;
  // 5 to 8.
  MainManager::Instance().SetHandlers(&handlers_);
  MainManager& hub = Attach(MainManager::Instance(), &mono);
  ToolsManager& tools = Attach(ToolsManager::Instance(), &mono);
  Attach(DataManager::Instance(), &mono);
  UIManager& ui = Attach(UIManager::Instance(), &mono);
  // 9 to 13.
  mono.StartTimers();
  ui.OpenPanel("PanelLoading");
  tools.PlayBgAudio(0, true);
  hub.EnterGame();
}

void GameStartUp::DebugKeys(const engine::Input& input) {
  if (input.GetKey(engine::KeyCode::Q)) DataManager::Instance().IncomeExpensesMoney(10000);
  if (input.GetKeyDown(engine::KeyCode::Space)) {
    UIManager::Instance().ShowTips(TxZh("tip.debug"));
    ToolsManager::Instance().CameraShake(3, 3);
  }
}

void GameStartUp::RemoveSavedFiles() {
  // Through the store, so a save still on its way cannot bring the file back.
  JsonDataManager::Instance().DeleteJson(TipsMsgHandle::kFileName);
}

void GameStartUp::GetResPack(const std::string& path, std::function<void(std::shared_ptr<engine::Pack>)> callback) {
  ABHandle::GetResPack(path, std::move(callback));
}

}  // namespace game
