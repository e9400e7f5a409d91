// Waiting in tests for what other threads hand over. Every wait has a bound in real time,
// so a fault that never delivers fails the test instead of hanging it; what happens between
// two checks (drain the main loop, step a frame, nothing) is the caller's.
#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

// Checks done() and runs step() until done() holds or limit has passed; true when it held.
// done() is checked first, so nothing is stepped when it already holds.
template <typename Done, typename Step>
bool PumpUntil(Done&& done, Step&& step, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Waits without doing anything in between.
template <typename Done>
bool WaitUntil(Done&& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  return PumpUntil(done, [] {}, limit);
}

}  // namespace testing_support
