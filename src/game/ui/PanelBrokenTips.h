// The reminder that broken floors wait for repair; its repair button leads to the message panel.
#pragma once

#include "game/ui/BasePanel.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
namespace game {

class PanelBrokenTips final : public BasePanel {
 public:
  static constexpr const char* kClassName = "PanelBrokenTips";
  PanelBrokenTips() { ABpath("Panel/PanelBrokenTips"); }

 protected:
  void OnInit() override;
  void AddEvent() override;
  void RemoveAtAllImpl() override;

 private:
  engine::Ref<engine::Button> m_btnClose, m_btnGoFixed;
};

}  // namespace game
