// Frame timing: game time (scaled, stops at time scale 0) and real time.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
  float deltaTime = 0;          // game seconds of this frame
  float unscaledDeltaTime = 0;  // real seconds of this frame
  float timeScale = 1;
  double time = 0;              // game seconds since start
  double unscaledTime = 0;      // real seconds since start
  float fixedDeltaTime = 1.0f / 60.0f;
  double fixedTime = 0;
  float maximumDeltaTime = 1.0f / 3.0f;  // a long stall does not make a giant step
  std::int64_t frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace engine
