// The delay scheduler: firing order, the same-frame rule, cancelling, clearing, real time,
// and a quiet pass that allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "engine/core/Engine.h"
#include "game/core/DelayHandle.h"
#include "game/session/GameSession.h"
#include "game/core/MainManager.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Counts allocations of this test binary, for the quiet-pass check. The replacements pair
// malloc with free, which the compiler cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using game::DelayHandle;
using game::MainManager;

class DelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::ResetGameSingletons();
    MainManager::Instance().Init();
    // An update listener ahead of the scheduler, as touch input is in the game.
    MainManager::Instance().RegisterUpdate(&before, &Hook::OnUpdate);
    delays = std::make_unique<DelayHandle>();
    MainManager::Instance().RegisterUpdate(&after, &Hook::OnUpdate);
  }
  void TearDown() override {
    delays.reset();
    game::ResetGameSingletons();
  }
  // One frame: the hub's update event, as the frame driver raises it.
  void Frame(float dt = 1.0f / 60.0f) {
    e.time().deltaTime = dt;
    e.time().unscaledDeltaTime = dt;
    MainManager::Instance().InvokeUpdate();
  }
  struct Hook {
    std::function<void()> fn;
    void OnUpdate() {
      if (fn) {
        auto f = std::move(fn);
        fn = nullptr;
        f();
      }
    }
  };
  engine::Engine e;
  Hook before, after;
  std::unique_ptr<DelayHandle> delays;
  std::string trace;
};

TEST_F(DelayTest, ZeroDelayFromAnEarlierListenerFiresThisFrameFromALaterOneNext) {
  before.fn = [&] { delays->DelayCall(0, [&] { trace += "early;"; }); };
  after.fn = [&] { delays->DelayCall(0, [&] { trace += "late;"; }); };
  Frame();
  EXPECT_EQ(trace, "early;");
  Frame();
  EXPECT_EQ(trace, "early;late;");
}

TEST_F(DelayTest, EntriesDueTogetherFireInSchedulingOrder) {
  delays->DelayCall(1, [&] { trace += "A"; });
  delays->DelayCall(1, [&] { trace += "B"; });
  Frame(0.5f);
  EXPECT_EQ(trace, "");
  Frame(0.5f);
  EXPECT_EQ(trace, "AB");
  EXPECT_EQ(delays->PendingCount(), 0u);
}

TEST_F(DelayTest, AnEntryScheduledDuringThePassIsCountedDownInItButFiresNextPass) {
  delays->DelayCall(0, [&] {
    trace += "1";
    delays->DelayCall(0, [&] { trace += "2"; });
    delays->DelayCall(0.5f, [&] { trace += "3"; });
  });
  Frame(0.1f);
  EXPECT_EQ(trace, "1");
  Frame(0.4f);  // 0.5 - 0.1 in the adding pass - 0.4 here: due now
  EXPECT_EQ(trace, "123");
}

// A job that reschedules itself with a delay shorter than the frame (a worker re-aiming
// every 0.12 s under a 0.333 s frame) runs once per frame, and the pass ends.
TEST_F(DelayTest, ASelfReschedulingEntryFiresOncePerLateFrame) {
  struct Case {
    const char* name;
    bool realTime;
    float delay, frame;
  };
  const Case cases[] = {
      {"game time, late frame", false, 0.12f, 1.0f / 3.0f},
      {"game time, zero delay", false, 0.0f, 1.0f / 60.0f},
      {"real time, late frame", true, 0.12f, 0.3f},
      {"real time, zero delay", true, 0.0f, 1.0f / 60.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delays->RemoveAtAll();
    int fired = 0;
    std::function<void()> again = [&] {
      ++fired;
      if (c.realTime) {
        delays->DelayCallUnScale(c.delay, again);
      } else {
        delays->DelayCall(c.delay, again);
      }
    };
    if (c.realTime) {
      delays->DelayCallUnScale(c.delay, again);
    } else {
      delays->DelayCall(c.delay, again);
    }
    for (int f = 1; f <= 30; ++f) {
      Frame(c.frame);
      ASSERT_EQ(fired, f);
      ASSERT_EQ(delays->PendingCount(), 1u);
    }
  }
}

// Counted down in the adding pass: at 1/60 s frames a 5 s job comes every 299 frames.
TEST_F(DelayTest, ARescheduledFiveSecondJobComesEvery299Frames) {
  std::vector<int> at;
  int frame = 0;
  std::function<void()> pay = [&] {
    at.push_back(frame);
    delays->DelayCall(5.0f, pay);
  };
  delays->DelayCall(5.0f, pay);
  for (frame = 1; frame <= 1000; ++frame) Frame();
  ASSERT_EQ(at.size(), 3u);
  EXPECT_EQ(at[1] - at[0], 299);
  EXPECT_EQ(at[2] - at[1], 299);
}

TEST_F(DelayTest, RemoveAtAllFromACallbackEndsThePassAndLaterEntriesWorkNextFrame) {
  delays->DelayCall(0, [&] {
    trace += "a";
    delays->RemoveAtAll();
    delays->DelayCall(0, [&] { trace += "new"; });
  });
  delays->DelayCall(0, [&] { trace += "old"; });
  delays->DelayCallUnScale(0, [&] { trace += "oldReal"; });
  Frame();
  EXPECT_EQ(trace, "a");
  Frame();
  EXPECT_EQ(trace, "anew");
  EXPECT_EQ(delays->PendingCount(), 0u);
}

TEST_F(DelayTest, GameTimeStopsWithTheTimeScaleRealTimeDoesNot) {
  delays->DelayCall(0.1f, [&] { trace += "game;"; });
  delays->DelayCallUnScale(0.1f, [&] { trace += "real;"; });
  e.time().deltaTime = 0;
  e.time().unscaledDeltaTime = 0.2f;
  MainManager::Instance().InvokeUpdate();
  EXPECT_EQ(trace, "real;");
}

TEST_F(DelayTest, CancellingFromAnEarlierCallbackKeepsTheEntryFromFiring) {
  game::DelayRef victim;
  delays->DelayCall(1, [&] { delays->RemoveDelay(victim); });
  victim = delays->DelayCall(1, [&] { trace += "victim"; });
  Frame(1);
  Frame(1);
  EXPECT_EQ(trace, "");
}

TEST_F(DelayTest, CancellingAFiredOrCancelledEntryChangesNothing) {
  game::DelayRef a = delays->DelayCall(0, [&] { trace += "a"; });
  game::DelayRef b = delays->DelayCall(5, [&] { trace += "b"; });
  Frame();
  delays->RemoveDelay(a);
  delays->RemoveDelay(b);
  delays->RemoveDelay(b);
  delays->RemoveDelay(nullptr);
  Frame(10);
  EXPECT_EQ(trace, "a");
  EXPECT_EQ(delays->PendingCount(), 0u);
}

TEST_F(DelayTest, RealTimeEntriesCancelledMidPassDoNotFire) {
  game::DelayRef second;
  delays->DelayCallUnScale(0.1f, [&] {
    trace += "1";
    delays->RemoveDelay(second);
  });
  second = delays->DelayCallUnScale(0.1f, [&] { trace += "2"; });
  delays->DelayCallUnScale(0.1f, [&] { trace += "3"; });
  Frame(0.2f);
  EXPECT_EQ(trace, "13");
  EXPECT_EQ(delays->PendingCount(), 0u);
}

TEST_F(DelayTest, AfterRemoveAtAllNothingEarlierFiresAndNewEntriesWork) {
  delays->DelayCall(0.1f, [&] { trace += "old"; });
  delays->DelayCallUnScale(0.1f, [&] { trace += "oldReal"; });
  delays->RemoveAtAll();
  delays->DelayCall(0.1f, [&] { trace += "new"; });
  Frame(1);
  EXPECT_EQ(trace, "new");
}

TEST_F(DelayTest, AFailingCallbackEndsThePassAndTheFiredOnesAreSweptNextTime) {
  delays->DelayCall(0, [&] { trace += "a"; });
  delays->DelayCall(0, [&] { throw std::runtime_error("fail"); });
  delays->DelayCall(0, [&] { trace += "c"; });
  EXPECT_THROW(Frame(), std::runtime_error);
  EXPECT_EQ(trace, "a");
  delays->RemoveAtAll();
  EXPECT_EQ(delays->PendingCount(), 0u);
}

TEST_F(DelayTest, AQuietPassAllocatesNothing) {
  for (int i = 0; i < 1000; ++i) delays->DelayCall(1000.0f + static_cast<float>(i), [] {});
  Frame();
  const long allocated = g_allocations.load();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(g_allocations.load(), allocated);
}

TEST_F(DelayTest, TheDiagnosticTextListsEveryGameTimeSlot) {
  delays->DelayCall(2.5f, [] {});
  const std::string log = delays->ShowDelayLog();
  EXPECT_EQ(log.rfind("总长度:1延迟日志:   当前索引:0  前名:", 0), 0u) << log;
  EXPECT_NE(log.find("   时间:2.5"), std::string::npos);
}

}  // namespace

namespace {

// Fires a table of delays (game and real time, one close to a rounding edge of the 1/60 s
// step, one without a callback) over 200 frames and notes the frame of each call; with
// skip, the frames before the next call are counted down in one go.
std::vector<std::string> FireFrames(DelayHandle& d, bool skip) {
  std::vector<std::string> fired;
  int frame = 0;
  const auto note = [&](const char* name) { return [&, name] { fired.push_back(std::string(name) + "@" + std::to_string(frame)); }; };
  d.DelayCall(0.1f, note("tenth"));
  d.DelayCall(1.0f, note("second"));
  d.DelayCall(2.5f, note("later"));
  d.DelayCallUnScale(0.7f, note("real"));
  d.DelayCall(0.5f, nullptr);
  engine::Engine& e = engine::Engine::Get();
  const float dt = 1.0f / 60.0f;
  while (frame < 200) {
    if (skip) {
      const std::size_t most = std::min<std::size_t>(64, static_cast<std::size_t>(200 - frame));
      const engine::FrameSteps s{dt, dt, static_cast<double>(dt), most};
      const std::size_t quiet = d.QuietFrames(s);
      d.SkipFrames(s, quiet);
      frame += static_cast<int>(quiet);
      if (frame >= 200) break;
    }
    ++frame;
    e.time().deltaTime = dt;
    e.time().unscaledDeltaTime = dt;
    MainManager::Instance().InvokeUpdate();
  }
  return fired;
}

}  // namespace

TEST_F(DelayTest, SkippedQuietFramesFireEveryCallInTheFrameThePassesWould) {
  const std::vector<std::string> run = FireFrames(*delays, false);
  delays.reset();
  delays = std::make_unique<DelayHandle>();
  const std::vector<std::string> skipped = FireFrames(*delays, true);
  ASSERT_EQ(run.size(), 4u);
  EXPECT_EQ(skipped, run);
  // The entry without a callback is still counting, in both.
  EXPECT_EQ(delays->PendingCount(), 1u);
}

TEST_F(DelayTest, ACountdownThatIsNotANumberIsDueAtTheNextPass) {
  // A pass calls what is not above zero, and a NaN is not: skipping must not pass it by.
  int calls = 0;
  delays->DelayCall(5.0f, [] {});
  delays->DelayCall(std::numeric_limits<float>::quiet_NaN(), [&] { ++calls; });
  EXPECT_EQ(delays->QuietFrames(engine::FrameSteps{1.0f / 60.0f, 1.0f / 60.0f, 1.0 / 60.0, 8}), 0u);
  engine::Engine::Get().time().deltaTime = 1.0f / 60.0f;
  MainManager::Instance().InvokeUpdate();
  EXPECT_EQ(calls, 1);
}
