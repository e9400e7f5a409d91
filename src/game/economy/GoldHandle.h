// Holds the player's money, the first-launch marker, prosperity and the second counter,
// writing each change to the key-value store at once. DataManager fronts it and hears of
// every change through the callbacks it hands in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace game {

class GoldHandle {
 public:
  // What the owner hears: the money's display text, and the two parameters' values.
  struct Changes {
    std::function<void(const std::string&)> money;
    std::function<void(std::int32_t)> parameter1;
    std::function<void(std::int32_t)> parameter2;
  };
  void SetChanges(Changes changes) { changes_ = std::move(changes); }
  void Init();

  std::int32_t GetGold() const { return m_myMoney; }
  void SetGold(std::int32_t value);
  std::string GetStrGold() const;
  // The display form of an amount in the player's language: "W" (ten thousands) and "Y"
  // (hundred millions) in Chinese, "K", "M" and "B" in English.
  static std::string CountStringGold(std::int32_t value);
  static std::string ChineseAmount(std::int32_t value);
  static std::string EnglishAmount(std::int32_t value);
  std::int32_t GetMyBest() const { return m_myBest; }
  void SetMyBest(std::int32_t value);
  bool IncomeExpensesMoney(std::int32_t amount);

  std::int32_t GetParameter1() const { return m_myParameter1; }
  void SetParameter1(std::int32_t value);
  std::string GetStrParameter1() const { return CountStringGold(m_myParameter1); }
  bool IncomeExpensesParameter1(std::int32_t amount);

  std::int32_t GetParameter2() const { return m_myParameter2; }
  void SetParameter2(std::int32_t value);
  std::string GetStrParameter2() const { return CountStringGold(m_myParameter2); }
  bool IncomeExpensesParameter2(std::int32_t amount);

  void SaveMoneyData();

 private:
  void MoneyChanged() const;
  Changes changes_;
  std::int32_t m_myMoney = 0;
  std::int32_t m_myBest = 0;
  std::int32_t m_myParameter1 = 0;
  std::int32_t m_myParameter2 = 0;
};

}  // namespace game
