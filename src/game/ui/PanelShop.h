// The shop, open on the Window layer while the builder stands in the shop zone: it hires
// and levels the three workers and buys levels of the three upgrades with money, and
// leads to the money offer when the money is short. The first opening shows a hint.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/BasePanel.h"

namespace game {

struct PersonItem {
  std::string KeyName;
  engine::Ref<engine::Button> Btn;
  engine::Ref<engine::Text> Level, Speed, Brick, Money;
  engine::GameObjectRef Lock;
  std::int32_t expMoney = 0;
};

struct ScienceItem {
  std::string KeyName;
  engine::Ref<engine::Button> Btn;
  engine::Ref<engine::Text> Level, Buffer, Money;
  std::int32_t expMoney = 0;
};

class PanelShop final : public BasePanel {
 public:
  static constexpr const char* kClassName = "PanelShop";
  PanelShop() { ABpath("Panel/PanelShop"); }

  // Labels of a worker or upgrade item at a level (shared with the tests).
  static std::int32_t PersonPrice(int level) { return level * 2000 + 500; }
  static std::int32_t SciencePrice(int level) { return level * 1000 + 1000; }
  static std::string PersonSpeedText(int level);
  static std::string PersonBrickText(int level);
  static std::string ScienceBufferText(int level);

  const std::vector<PersonItem>& persons() const { return m_listPerson; }
  const std::vector<ScienceItem>& sciences() const { return m_listScience; }

 protected:
  void OnInit() override;
  void AddEvent() override;
  void RemoveAtAllImpl() override;
  void OnLanguageImpl() override;

 private:
  void Refresh(PersonItem& item);
  void Refresh(ScienceItem& item);
  void BuyPerson(std::size_t index);
  void BuyScience(std::size_t index);
  void OnMoneyChange(const std::string& text);
  void OnHintPressed();

  engine::Ref<engine::Button> m_btnClose;
  engine::GameObjectRef m_tranGuidance;
  engine::Ref<engine::Text> m_txtMoney;
  std::vector<PersonItem> m_listPerson;
  std::vector<ScienceItem> m_listScience;
  bool hintShown_ = false;
};

}  // namespace game
