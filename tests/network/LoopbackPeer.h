// The network tests' names for the shared loopback helpers, and a pump that runs the main
// loop (or a frame) until a condition holds.
#pragma once

#include <chrono>
#include <functional>

#include "engine/core/MainLoop.h"
#include "support/LoopbackServer.h"
#include "support/Wait.h"

namespace nettest {

using LoopbackPeer = testing_support::LoopbackServer;

// Drains the loop (or runs `frame`, if given) at least once, and again until done() or the
// time runs out; true when done() held.
inline bool PumpUntil(engine::MainLoop& loop, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10),
                      const std::function<void()>& frame = {}) {
  const auto step = [&] {
    if (frame) frame();
    else loop.Drain();
  };
  step();
  return testing_support::PumpUntil(done, step, limit);
}

}  // namespace nettest
