// Asks before the game quits: Esc on the HUD opens it on the Tips layer; "退出" ends the
// game, "取消" (or Esc again) closes it.
#pragma once

#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "game/ui/BasePanel.h"

namespace game {

class PanelQuit final : public BasePanel {
 public:
  static constexpr const char* kClassName = "PanelQuit";
  PanelQuit() { ABpath("Panel/PanelQuit"); }

 protected:
  void OnInit() override;
  void AddEvent() override;
  void RemoveAtAllImpl() override { UnbindAll(); }

 private:
  engine::Ref<engine::Button> m_btnQuit, m_btnCancel;
};

}  // namespace game
