// The first minute in words: a line over the scene that tells a new player the next
// step (load bricks, climb the stairs, lay them, hire a worker), beside the guide arrow.
// It takes no presses and goes once the shop has been opened (stored "Guidance" above 0).
// Middle layer, opened with the HUD while "Guidance" is 0.
#pragma once

#include <string>

#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"
#include "game/ui/BasePanel.h"

namespace game {

class PanelFirstSteps final : public BasePanel {
 public:
  static constexpr const char* kClassName = "PanelFirstSteps";
  PanelFirstSteps() { ABpath("Panel/PanelFirstSteps"); }

  // The text key of the step for the tower's level, the bricks carried and whether the
  // builder stands on the roof.
  static const char* StepKey(int level, int boxes, bool onRoof);
  const std::string& step() const { return step_; }

 protected:
  void OnInit() override;
  void AddEvent() override;
  void RemoveAtAllImpl() override;
  void OnLanguageImpl() override;

 private:
  void OnUpdate();
  void Write();

  engine::Ref<engine::Text> m_txtStep;
  std::string step_;
};

}  // namespace game
