// The start-up cover: shown first on the Normal layer, it opens the HUD 1.1 s later and closes itself.
#pragma once

#include "game/ui/BasePanel.h"

namespace game {

class PanelLoading final : public BasePanel {
 public:
  static constexpr const char* kClassName = "PanelLoading";
  PanelLoading() { ABpath("Panel/PanelLoading"); }

 protected:
  void OnInit() override;
};

}  // namespace game
