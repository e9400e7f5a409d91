// The desktop's stand-in for a rewarded video while it "plays": a cover over the whole
// screen on the Tips layer with a countdown in real time. Nothing under it can be
// pressed, so an offer is not taken twice; the host closes it when the video ends.
#pragma once

#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"
#include "game/ui/BasePanel.h"

namespace game {

class PanelVideo final : public BasePanel {
 public:
  static constexpr const char* kClassName = "PanelVideo";
  PanelVideo() { ABpath("Panel/PanelVideo"); }
  // Starts the countdown from the video's length.
  void Play(double seconds);
  int secondsLeft() const { return m_left; }

 protected:
  void OnInit() override;
  void OnLanguageImpl() override { Write(); }

 private:
  void Tick();
  void Write();

  engine::Ref<engine::Text> m_txtCount;
  int m_left = 0;
  DelayRef m_tick;
};

}  // namespace game
