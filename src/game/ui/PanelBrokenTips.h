// The reminder that broken floors wait for repair; its repair button opens the message
// panel on the damage rows. It shows only while no other panel is open (the panel manager
// keeps it waiting), and its buttons take no press in its first moment on screen: a tap
// that was aiming at what lay there before must not repair or close anything.
#pragma once

#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "game/ui/BasePanel.h"

namespace game {

class PanelBrokenTips final : public BasePanel {
 public:
  static constexpr const char* kClassName = "PanelBrokenTips";
  PanelBrokenTips() { ABpath("Panel/PanelBrokenTips"); }

  // Real seconds after it shows before its buttons answer.
  static constexpr double kSettleSeconds = 0.4;

 protected:
  void OnInit() override;
  void OnShowImpl() override;
  void AddEvent() override;
  void RemoveAtAllImpl() override;

 private:
  bool Settled() const;

  engine::Ref<engine::Button> m_btnClose, m_btnGoFixed;
  double shownAt_ = 0;
};

}  // namespace game
