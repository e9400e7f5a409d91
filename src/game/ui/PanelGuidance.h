// A one-time hint over the HUD (Normal layer) that closes at the next touch anywhere.
#pragma once

#include "game/ui/BasePanel.h"

namespace game {

class PanelGuidance final : public BasePanel {
 public:
  static constexpr const char* kClassName = "PanelGuidance";
  PanelGuidance() { ABpath("Panel/PanelGuidance"); }

 protected:
  void AddEvent() override;
  void RemoveAtAllImpl() override;

 private:
  void OnMouseDown();
};

}  // namespace game
