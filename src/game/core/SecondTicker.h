// The one-second event through frames that are skipped. There the timer behind it falls due
// and waits again without calling anybody; this follows that timer's countdown through the
// skipped frames, step by step as the timer counts it, so a listener that counts seconds
// learns how many went by unheard, and a skip never passes over a second it must hear.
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
  // The timer's countdown as the look-ahead found it: the skip that follows starts there
  // (the timer itself is counted down first).
  mutable std::optional<double> before_;
  mutable std::int64_t beforeFrame_ = -1;  // the frame count it was found at
};

}  // namespace game
