// The money offer for a rewarded video, opened when the player cannot pay: the reward grows with the tower.
#pragma once

#include "game/ui/BasePanel.h"
#include <cstdint>

#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
namespace game {

class PanelAD final : public BasePanel {
 public:
  static constexpr const char* kClassName = "PanelAD";
  PanelAD() { ABpath("Panel/PanelAD"); }
  std::int32_t reward() const { return m_intMoney; }
 protected:
  void OnInit() override;
  void AddEvent() override;
  void RemoveAtAllImpl() override;

 private:
  engine::Ref<engine::Button> m_btnClose, m_btnGet;
  engine::Ref<engine::Text> m_txtMoney;
  std::int32_t m_intMoney = 0;
};

}  // namespace game
