// Plays frames as a run does, frame by frame or with quiet frames only counted, for tests
// that hold both ways to the same outcome.
#pragma once

#include <cstdint>

#include "engine/core/Engine.h"

namespace testing_support {

struct FramePlay {
  double frameSeconds = 1.0 / 60.0;
  bool skip = false;       // count quiet frames instead of running them
  bool simulated = false;  // simulated frames, else stepped on the engine's clock
};

inline void PlayFrames(engine::Engine& e, std::int64_t frames, const FramePlay& how) {
  std::int64_t done = 0;
  while (done < frames) {
    if (how.skip) done += e.SkipQuietFrames(how.frameSeconds, frames - done, how.simulated);
    if (done >= frames) break;
    if (how.simulated) {
      e.SimulateFrame(how.frameSeconds);
    } else {
      e.StepFrame(how.frameSeconds);
    }
    ++done;
  }
}

}  // namespace testing_support
