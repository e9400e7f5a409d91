// Keeper of the player's money and prosperity: every change is written to the key-value
// store at once and announced to the registered listeners (the HUD, the shop, the message
// panel). The only way game code earns and spends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/core/Services.h"
#include "engine/core/Event.h"
#include "engine/store/KeyValueStore.h"
#include "game/economy/GoldHandle.h"

namespace game {

class MainMono;

class DataManager : public Service<DataManager> {
 public:

  ~DataManager();
  void Init();
  // Brings stored values the game cannot play with back into range (a negative level or
  // upgrade, more broken floors than floors), with a log line each. Run at start-up before
  // anything reads them.
  static void ClampStoredValues();
  // The toast shown (once) when the store cannot save; empty for no fault.
  static std::string SaveProblemText(engine::KeyValueStore::Problem problem);
  void SetComponent(MainMono* com) { Com = com; }
  void RemoveAtAll() {}

  std::int32_t GetGold() const { return GH->GetGold(); }
  std::string GetStrGold() const { return GH->GetStrGold(); }
  void SetGold(std::int32_t value) { GH->SetGold(value); }
  bool IncomeExpensesMoney(std::int32_t amount) { return GH->IncomeExpensesMoney(amount); }
  static std::string CountStringGold(std::int32_t value) { return GoldHandle::CountStringGold(value); }
  std::int32_t GetBest() const { return GH->GetMyBest(); }
  void SetBest(std::int32_t value) { GH->SetMyBest(value); }

  std::int32_t GetParameter1() const { return GH->GetParameter1(); }
  std::string GetStrParameter1() const { return GH->GetStrParameter1(); }
  void SetParameter1(std::int32_t value) { GH->SetParameter1(value); }
  bool IncomeExpensesParameter1(std::int32_t amount) { return GH->IncomeExpensesParameter1(amount); }
  std::int32_t GetParameter2() const { return GH->GetParameter2(); }
  std::string GetStrParameter2() const { return GH->GetStrParameter2(); }
  void SetParameter2(std::int32_t value) { GH->SetParameter2(value); }
  bool IncomeExpensesParameter2(std::int32_t amount) { return GH->IncomeExpensesParameter2(amount); }
  void SaveMoneyData() { GH->SaveMoneyData(); }

  using MyMoneyChange = std::function<void(const std::string&)>;
  using MyParameter1Change = std::function<void(std::int32_t)>;
  using MyParameter2Change = std::function<void(std::int32_t)>;

  void RegisterMoneyChange(const engine::CallbackKey& key, MyMoneyChange fn);
  void UnregisterMoneyChange(const engine::CallbackKey& key);
  void InvokeMoneyChange(const std::string& text) { m_MyMoneyChangeEvent.Raise(text); }
  void RegisterParameter1Change(const engine::CallbackKey& key, MyParameter1Change fn);
  void UnregisterParameter1Change(const engine::CallbackKey& key);
  void InvokeParameter1Change(std::int32_t value) { m_MyParameter1ChangeEvent.Raise(value); }
  void RegisterParameter2Change(const engine::CallbackKey& key, MyParameter2Change fn);
  void UnregisterParameter2Change(const engine::CallbackKey& key);
  void InvokeParameter2Change(std::int32_t value) { m_MyParameter2ChangeEvent.Raise(value); }

  template <typename R, typename T>
  void RegisterMoneyChange(R* r, void (T::*m)(const std::string&)) {
    T* t = r;
    RegisterMoneyChange(engine::CallbackKey::Of(t, m), [t, m](const std::string& s) { (t->*m)(s); });
  }
  template <typename R, typename T>
  void UnregisterMoneyChange(R* r, void (T::*m)(const std::string&)) {
    UnregisterMoneyChange(engine::CallbackKey::Of(static_cast<T*>(r), m));
  }
  template <typename R, typename T>
  void RegisterParameter1Change(R* r, void (T::*m)(std::int32_t)) {
    T* t = r;
    RegisterParameter1Change(engine::CallbackKey::Of(t, m), [t, m](std::int32_t v) { (t->*m)(v); });
  }
  template <typename R, typename T>
  void UnregisterParameter1Change(R* r, void (T::*m)(std::int32_t)) {
    UnregisterParameter1Change(engine::CallbackKey::Of(static_cast<T*>(r), m));
  }

 private:
  MainMono* Com = nullptr;
  engine::Event<const std::string&> m_MyMoneyChangeEvent;
  engine::Event<std::int32_t> m_MyParameter1ChangeEvent;
  engine::Event<std::int32_t> m_MyParameter2ChangeEvent;
  std::unique_ptr<GoldHandle> GH = std::make_unique<GoldHandle>();
};

}  // namespace game
