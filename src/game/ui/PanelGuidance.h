// A one-time hint over the HUD (Normal layer) that closes at the next touch on it; it covers
// the screen, and panels of the layers above keep their own presses.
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
  void OnPressed();
};

}  // namespace game
