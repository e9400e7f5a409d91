// "while you were away": the replay's progress bar with a skip button, then what happened
// while the game was closed. It stands on a screen canvas of its own above every layer and
// outside the panel manager, so showing it changes nothing in the game being replayed.
#pragma once

#include "engine/core/Engine.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/AwayProgress.h"

namespace game {

class PanelAway {
 public:
  static constexpr const char* kTemplate = "Panel/PanelAway";
  // A shorter absence is replayed at once with no panel: a few minutes away is nothing to
  // report, and a modal panel for it only stands in the way.
  static constexpr double kShowFromSeconds = 5 * 60;
  static constexpr const char* kCanvasName = "AwayCanvas";
  // Under the canvas: the summary's button, which Esc presses too.
  static constexpr const char* kOkButtonPath = "PanelAway/Panel/Window/btnOk";

  explicit PanelAway(engine::Engine& engine);
  ~PanelAway();
  PanelAway(const PanelAway&) = delete;
  PanelAway& operator=(const PanelAway&) = delete;

  bool valid() const { return static_cast<bool>(m_canvas); }
  void ShowProgress(double fraction, double secondsDone, double secondsTotal);
  void ShowSummary(const AwaySummary& s);
  // Whether a press at this screen point lands on the skip button.
  bool HitsSkip(engine::Vector2 point) const;
  // The player has read the summary and pressed the button.
  bool closed() const { return closed_ || !m_canvas; }

  // "1小时05分" style: hours and minutes, or minutes and seconds under an hour.
  static std::string Duration(double seconds);

 private:
  engine::GameObjectRef m_canvas;
  engine::GameObjectRef m_objSummary;
  engine::Ref<engine::Image> m_imgFill;
  engine::Ref<engine::Text> m_txtTime;
  engine::Ref<engine::Button> m_btnSkip, m_btnOk;
  bool closed_ = false;
};

}  // namespace game
