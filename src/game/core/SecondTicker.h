// The one-second event through frames that are skipped. There the timer behind it falls due
// and waits again without calling anybody; this hands the seconds that went by unheard to a
// listener that counts them, and looks ahead on the timer's countdown so that a skip never
// passes over a second the listener must hear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/core/Countdown.h"
#include "engine/core/Routines.h"

namespace game {

class SecondTicker final : public engine::Countdown {
 public:
  // The repeating timer (every `period` game seconds) that raises the event.
  SecondTicker(engine::Routines& routines, engine::Routines::Id timer, double period);

  // Skipped frames up to (not including) the one in which the event falls due again
  // while the hub's listeners can spare no more seconds.
  std::size_t QuietFrames(const engine::FrameSteps& steps) const override;
  // Counts the seconds that fall in the skipped frames into the hub.
  void SkipFrames(const engine::FrameSteps& steps, std::size_t frames) override;

 private:
  engine::Routines& routines_;
  engine::Routines::Id timer_;
  double period_;
};

}  // namespace game
