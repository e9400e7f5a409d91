// The service store's creation: a service is handed out only once its start has run, to
// every thread, and its own start reaches it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "game/core/Services.h"

namespace {

using namespace std::chrono_literals;

// A start that waits for a second thread to ask for the service before it finishes.
class SlowStart final : public game::Service<SlowStart> {
 public:
  static inline std::atomic<bool> started{false};
  static inline std::atomic<bool> secondAsked{false};

  void OnServiceCreated() {
    started = true;
    while (!secondAsked) std::this_thread::yield();
    // Time for the second caller to get past a lock-free path, were it open too early.
    std::this_thread::sleep_for(50ms);
    value = 42;
  }
  int value = 0;  // plain on purpose: a read before the start ended is a race
};

TEST(ServiceCreation, ASecondThreadWaitsForTheStartToEnd) {
  SlowStart::started = false;
  SlowStart::secondAsked = false;
  int seen = -1;
  std::thread first([] { SlowStart::Instance(); });
  std::thread second([&] {
    while (!SlowStart::started) std::this_thread::yield();
    SlowStart::secondAsked = true;
    seen = SlowStart::Instance().value;
  });
  first.join();
  second.join();
  EXPECT_EQ(seen, 42);
  SlowStart::ResetInstance();
  EXPECT_FALSE(SlowStart::HasInstance());
}

// A start that reaches the service itself, as a manager registering with its own hub does.
class ReachesItself final : public game::Service<ReachesItself> {
 public:
  static inline int made = 0;
  ReachesItself() { ++made; }
  void OnServiceCreated() {
    during = &Instance();
    hadDuring = HasInstance();
  }
  ReachesItself* during = nullptr;
  bool hadDuring = false;
};

TEST(ServiceCreation, ItsOwnStartReachesTheOneBeingMade) {
  ReachesItself::made = 0;
  ReachesItself& s = ReachesItself::Instance();
  EXPECT_EQ(s.during, &s);
  EXPECT_TRUE(s.hadDuring);
  EXPECT_EQ(&ReachesItself::Instance(), &s);
  EXPECT_EQ(ReachesItself::made, 1);
  ReachesItself::ResetInstance();
  EXPECT_FALSE(ReachesItself::HasInstance());
}

}  // namespace
