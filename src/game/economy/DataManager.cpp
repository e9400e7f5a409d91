#include "game/economy/DataManager.h"

#include "engine/core/Log.h"

namespace game {
namespace {
std::unique_ptr<DataManager>& Slot() {
  static std::unique_ptr<DataManager> instance;
  return instance;
}
}  // namespace

DataManager& DataManager::Instance() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<DataManager>();
  return *slot;
}

bool DataManager::HasInstance() { return Slot() != nullptr; }
void DataManager::ResetInstance() { Slot().reset(); }

void DataManager::Init() {
  m_MyMoneyChangeEvent.Clear();
  m_MyParameter1ChangeEvent.Clear();
  m_MyParameter2ChangeEvent.Clear();
  GH = std::make_unique<GoldHandle>();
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
