#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/Texts.h"
#include "game/presentation/ToolsManager.h"

namespace game {

DataManager::~DataManager() {
  if (engine::Engine* e = engine::Engine::TryGet()) e->store().SetProblemListener(nullptr);
}

// The tip travels (and is logged) in Chinese; the tips panel shows the player's language.
std::string DataManager::SaveProblemText(engine::KeyValueStore::Problem problem) {
  using P = engine::KeyValueStore::Problem;
  switch (problem) {
    case P::None: return {};
    case P::DiskFull: return TxZh("toast.saveDiskFull");
    case P::ReadOnly: return TxZh("toast.saveReadOnly");
    case P::Busy: return TxZh("toast.saveBusy");
    case P::IoError:
    case P::Other: break;
  }
  return TxZh("toast.saveError");
}

void DataManager::ClampStoredValues() {
  engine::KeyValueStore& store = engine::Engine::Get().store();
  auto clamp = [&store](const char* key, int lo, int hi) {
    if (!store.HasKey(key)) return;
    const int v = store.GetInt(key);
    const int fixed = std::clamp(v, lo, hi);
    if (fixed == v) return;
    engine::Log::Warning(std::string("stored ") + key + " " + std::to_string(v) + " is out of range; using " +
                         std::to_string(fixed));
    store.SetInt(key, fixed);
  };
  engine::KeyValueStore::Batch batch(store);
  constexpr int kMax = std::numeric_limits<int>::max();
  clamp("CurLevel", 0, kMax);
  clamp("BrokenLevel", 0, std::max(0, store.GetInt("CurLevel") - 1));
  // The 146th brick finishes a floor, so a floor under construction holds at most 145.
  clamp("FloorBricks", 0, 145);
  // A negative upgrade divides the stair time by zero or less; a negative worker level
  // makes a worker that walks backwards.
  for (const char* key : {"StairsSpeed", "Defense", "Earnings", "PersonA", "PersonB", "PersonC"}) clamp(key, 0, kMax);
}

void DataManager::Init() {
  // The player hears once why progress is not being saved; play goes on from memory and
  // the store keeps trying. The toast waits for the panels, which start after this.
  engine::Engine::Get().store().SetProblemListener([](engine::KeyValueStore::Problem problem, const std::string&) {
    const std::string text = SaveProblemText(problem);
    if (!ToolsManager::HasInstance()) return;
    ToolsManager::Instance().DelayCallUnScale(0.1f, [text] {
      if (MainManager::HasInstance()) MainManager::Instance().SeedUi(UiMessageType::ShowTips, UiMessage(text));
    });
  });
  m_MyMoneyChangeEvent.Clear();
  m_MyParameter1ChangeEvent.Clear();
  m_MyParameter2ChangeEvent.Clear();
  GH = std::make_unique<GoldHandle>();
  GH->SetChanges({[this](const std::string& text) { InvokeMoneyChange(text); },
                  [this](std::int32_t value) { InvokeParameter1Change(value); },
                  [this](std::int32_t value) { InvokeParameter2Change(value); }});
  GH->Init();
}

void DataManager::RegisterMoneyChange(const engine::CallbackKey& key, MyMoneyChange fn) {
  if (!m_MyMoneyChangeEvent.Add(key, std::move(fn))) {
    engine::Log::Info("UIManager __RegisterMoneyChange m_dicMoneyChange is null or has Key");
  }
}

void DataManager::UnregisterMoneyChange(const engine::CallbackKey& key) {
  if (!m_MyMoneyChangeEvent.Remove(key)) {
    engine::Log::Info("UIManager __UnregisterMoneyChange m_dicMoneyChange is null or has Key");
  }
}

void DataManager::RegisterParameter1Change(const engine::CallbackKey& key, MyParameter1Change fn) {
  m_MyParameter1ChangeEvent.Add(key, std::move(fn));  // a second registration is ignored silently
}

void DataManager::UnregisterParameter1Change(const engine::CallbackKey& key) {
  if (!m_MyParameter1ChangeEvent.Remove(key)) {
    engine::Log::Info("UIManager __UnregisterKeyChange m_dicKeyChange is null or has Key");
  }
}

void DataManager::RegisterParameter2Change(const engine::CallbackKey& key, MyParameter2Change fn) {
  if (!m_MyParameter2ChangeEvent.Add(key, std::move(fn))) {
    engine::Log::Info("UIManager __RegisterCrownChange m_dicCrownChange is null or has Key");
  }
}

void DataManager::UnregisterParameter2Change(const engine::CallbackKey& key) {
  if (!m_MyParameter2ChangeEvent.Remove(key)) {
    engine::Log::Info("UIManager __UnregisterCrownChange m_dicCrownChange is null or has Key");
  }
}

}  // namespace game
