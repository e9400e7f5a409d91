// The delay scheduler: firing order, the same-frame rule, cancelling, clearing, real time,
// and a quiet pass that allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <new>
#include <stdexcept>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SteadySteps.h"
#include "game/core/DelayHandle.h"
#include "game/session/GameSession.h"
#include "game/core/MainManager.h"

namespace {
// Raised by the replaced operator new below. Start-up and the test framework allocate too, so only
// the difference between two readings means something. It is atomic because operator new may be
// called from any thread.
std::atomic<long> g_allocations{0};
}

// Counts allocations of this test binary, for the quiet-pass check. The replacements pair
// malloc with free, which the compiler cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  ++g_allocations;
  // malloc(0) may return null, which would look like running out of memory, so a request for zero
  // bytes asks for one.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form has to be replaced along with the plain one, so that whichever the compiler
// picks, memory from malloc goes back through free.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using game::DelayHandle;
using game::MainManager;

// Puts a scheduler between two hooks on the hub's update event and raises that event by hand, so
// each test picks the length of every frame. Callbacks append to trace, which makes the firing
// order a string to compare.
class DelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::ResetGameSingletons();
    MainManager::Instance().Init();
    // An update listener ahead of the scheduler, as touch input is in the game.
    MainManager::Instance().RegisterUpdate(&before, &Hook::OnUpdate);
    // Made between the two registrations, so its pass runs after the hook before and ahead of the
    // hook after. The zero-delay test depends on this order.
    delays = std::make_unique<DelayHandle>();
    MainManager::Instance().RegisterUpdate(&after, &Hook::OnUpdate);
  }
  void TearDown() override {
    // The scheduler is destroyed while the singletons it was made under are still in place; the
    // reset follows.
    delays.reset();
    game::ResetGameSingletons();
  }
  // One frame: the hub's update event, as the frame driver raises it.
  void Frame(float dt = 1.0f / 60.0f) {
    // Game and real time advance alike here. A test that needs them to differ sets the clock
    // itself and raises the event directly.
    e.time().deltaTime = dt;
    e.time().unscaledDeltaTime = dt;
    MainManager::Instance().InvokeUpdate();
  }
  struct Hook {
    std::function<void()> fn;
    void OnUpdate() {
      if (fn) {
        // The function is moved out and the member cleared before the call, so it runs once and
        // may set a new fn for the next frame without losing it. A moved-from std::function need
        // not be empty, hence the explicit nullptr.
        auto f = std::move(fn);
        fn = nullptr;
        f();
      }
    }
  };
  // Declared first, so it is built before the other members and destroyed after them.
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

// 0.5 is exact in binary, so two frames bring both countdowns to exactly zero: an entry is due at
// zero, not just below it.
TEST_F(DelayTest, EntriesDueTogetherFireInSchedulingOrder) {
  delays->DelayCall(1, [&] { trace += "A"; });
  delays->DelayCall(1, [&] { trace += "B"; });
  Frame(0.5f);
  EXPECT_EQ(trace, "");
  Frame(0.5f);
  EXPECT_EQ(trace, "AB");
  EXPECT_EQ(delays->PendingCount(), 0u);
}

// The entry "2" stands at 0 - 0.1 = -0.1 after the adding pass, below zero already, and still has
// to wait for the next one.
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
    // The last round leaves an entry pending whose callback refers to that round's locals. It has
    // to go before the next case runs a frame.
    delays->RemoveAtAll();
    int fired = 0;
    // Each call schedules a copy of this function, while the lambda reaches again, fired and c by
    // reference; all three must outlive the frames below.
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
    // With 0.12 s under a 1/3 s frame, the new entry drops to about -0.21 in the pass that adds it
    // and is called in the next. Calling it at once would keep the pass going for good.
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
  // This first entry is added outside a pass and needs 300 steps, so it fires at frame 300. A
  // rescheduled one takes the first of its 300 steps in the adding pass, giving frames 599 and
  // 898; the next, 1197, lies past the loop.
  delays->DelayCall(5.0f, pay);
  for (frame = 1; frame <= 1000; ++frame) Frame();
  ASSERT_EQ(at.size(), 3u);
  EXPECT_EQ(at[1] - at[0], 299);
  EXPECT_EQ(at[2] - at[1], 299);
}

// All three first entries are due in the same frame. The clear drops "old" further down the same
// list and "oldReal" in the other one, and "new" waits for the next frame although its delay is
// zero.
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
  // A paused frame: no game time passes while 0.2 s of real time does. Frame() would set both to
  // the same value.
  e.time().deltaTime = 0;
  e.time().unscaledDeltaTime = 0.2f;
  MainManager::Instance().InvokeUpdate();
  EXPECT_EQ(trace, "real;");
}

// Both entries are due in the same pass and the canceller comes first in the list. It captures
// victim by reference, since the handle is assigned only after the canceller has been scheduled.
// The second frame shows the entry is gone, not postponed.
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
  // Long enough for b's 5 s to run out, so a cancel that had not held would show in the trace.
  Frame(10);
  EXPECT_EQ(trace, "a");
  EXPECT_EQ(delays->PendingCount(), 0u);
}

// Cancelling the second entry while the list is being walked must not shift the third out of the
// walk: "3" still fires in the same pass.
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

// The exception leaves through the update event to its caller, so "c", due in the same pass, is
// not called. A clear afterwards still brings the count to zero.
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
  // One pass runs before the first reading, so anything set up once on a first pass stays out of
  // the measurement. The delays start at 1000 s, so no entry comes due.
  Frame();
  const long allocated = g_allocations.load();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(g_allocations.load(), allocated);
}

TEST_F(DelayTest, TheDiagnosticTextListsEveryGameTimeSlot) {
  delays->DelayCall(2.5f, [] {});
  const std::string log = delays->ShowDelayLog();
  // rfind with position 0 matches only at the start of the text, which makes this a prefix check.
  // LazyDelays::Slots searches the log for the same marks, so a change of wording affects both.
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
  // The name is copied into the returned lambda because the parameter is gone by the time it
  // fires. The frame is captured by reference and so read at the moment of the call.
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
      // At most 64 frames are asked for at a time, and no more than are left of the 200.
      const std::size_t most = std::min<std::size_t>(64, static_cast<std::size_t>(200 - frame));
      const engine::FrameSteps s{dt, dt, static_cast<double>(dt), most};
      const std::size_t quiet = d.QuietFrames(s);
      d.SkipFrames(s, quiet);
      // The skipped frames raise no update event, so they are added to the count here; the frame
      // after them then runs as an ordinary pass below.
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
  // A new scheduler, so the callback-less entry left from the first run is not counted in the
  // second.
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
  // Alone, this entry would allow all 8 frames asked for, so the zero below comes from the NaN.
  delays->DelayCall(5.0f, [] {});
  delays->DelayCall(std::numeric_limits<float>::quiet_NaN(), [&] { ++calls; });
  EXPECT_EQ(delays->QuietFrames(engine::FrameSteps{1.0f / 60.0f, 1.0f / 60.0f, 1.0 / 60.0, 8}), 0u);
  engine::Engine::Get().time().deltaTime = 1.0f / 60.0f;
  MainManager::Instance().InvokeUpdate();
  EXPECT_EQ(calls, 1);
}

namespace {

// The scheduler as it was before it counted lazily: every pass steps every countdown. The
// lazy one must match it bit for bit, in values, calls, slots and counts.
class PlainDelays {
 public:
  struct Entry {
    float left = 0;
    std::function<void()> callback;
  };
  using Ref = std::shared_ptr<Entry>;

  Ref Call(bool unscaled, float time, std::function<void()> callback) {
    auto d = std::make_shared<Entry>(Entry{time, std::move(callback)});
    (unscaled ? real_ : game_).push_back(d);
    return d;
  }
  // Game-time entries are emptied in place and swept at the end of a completed frame. Real-time
  // ones are erased at once, except during a frame, when the running loop still relies on its
  // indices. The check on d matters because searching for null would find an already emptied slot.
  void Remove(const Ref& d) {
    if (const auto it = std::find(game_.begin(), game_.end(), d); d && it != game_.end()) {
      it->reset();
      gameSwept_ = true;
    }
    if (const auto it = std::find(real_.begin(), real_.end(), d); d && it != real_.end()) {
      if (inPass_) {
        it->reset();
        realSwept_ = true;
      } else {
        real_.erase(it);
      }
    }
  }
  void Clear() {
    game_.clear();
    real_.clear();
    gameSwept_ = realSwept_ = false;
    // Tells a pass in progress that the lists were emptied under it.
    ++clears_;
  }
  static float Left(const Ref& d) { return d->left; }
  std::size_t Pending() const {
    return static_cast<std::size_t>(std::count_if(game_.begin(), game_.end(), [](const Ref& d) { return d != nullptr; }) +
                                    std::count_if(real_.begin(), real_.end(), [](const Ref& d) { return d != nullptr; }));
  }
  std::string Slots() const {
    std::string s;
    for (const Ref& d : game_) s += d ? 'x' : '.';
    return s;
  }
  // Game time passes before real time. A clear in either ends the whole frame, and a failing
  // callback leaves without the sweep, so emptied slots then stay until a later frame completes.
  void Frame(float dt, float udt) {
    inPass_ = true;
    try {
      if (!Pass(game_, gameSwept_, dt) || !Pass(real_, realSwept_, udt)) {
        inPass_ = false;
        return;
      }
    } catch (...) {
      inPass_ = false;
      throw;
    }
    inPass_ = false;
    for (auto [list, swept] : {std::pair{&game_, &gameSwept_}, std::pair{&real_, &realSwept_}}) {
      if (*swept) std::erase(*list, nullptr);
      *swept = false;
    }
  }

 private:
  bool Pass(std::vector<Ref>& list, bool& swept, float step) {
    const std::size_t due = list.size();
    const std::uint64_t clears = clears_;
    // The size is read anew each turn, so entries added by callbacks are stepped in this pass too;
    // the index check against due keeps them from being called in it.
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!list[i]) continue;
      Entry& d = *list[i];
      d.left -= step;
      // Written as "not above zero", so a NaN counts as due. An entry without a callback stays in
      // the list and counts on below zero.
      if (i >= due || d.left > 0 || !d.callback) continue;
      // Keeps the entry, and the function being run, alive if the callback cancels it or clears
      // the lists.
      const Ref keep = list[i];
      d.callback();
      if (clears_ != clears) return false;
      // The callback may have cancelled its own entry, leaving the slot empty already. If the
      // callback throws, this line is not reached and the entry is called again at the next pass.
      if (list[i] == keep) list[i].reset();
      swept = true;
    }
    return true;
  }
  std::vector<Ref> game_, real_;
  bool gameSwept_ = false, realSwept_ = false, inPass_ = false;
  std::uint64_t clears_ = 0;
};

// Gives the real scheduler the same interface as PlainDelays, so one Script can drive either, and
// adds the quiet-frame calls that the plain one has no need of.
class LazyDelays {
 public:
  using Ref = game::DelayRef;
  explicit LazyDelays(DelayHandle& d) : d_(d) {}
  Ref Call(bool unscaled, float time, std::function<void()> callback) {
    return unscaled ? d_.DelayCallUnScale(time, std::move(callback)) : d_.DelayCall(time, std::move(callback));
  }
  void Remove(const Ref& d) { d_.RemoveDelay(d); }
  void Clear() { d_.RemoveAtAll(); }
  static float Left(const Ref& d) { return d->DelayTime(); }
  std::size_t Pending() const { return d_.PendingCount(); }
  // The delay log's slots: 'x' for a pending call, '.' for an emptied one.
  std::string Slots() const {
    const std::string log = d_.ShowDelayLog();
    const std::string mark = "   当前索引:";
    std::string s;
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
      const std::size_t name = log.find("前名:", at) + std::string("前名:").size();
      // In an emptied slot no name follows the mark, just the three spaces that lead to the next
      // field.
      s += log.compare(name, 3, "   ") == 0 ? '.' : 'x';
    }
    return s;
  }
  void Frame(float dt, float udt) {
    engine::Engine& e = engine::Engine::Get();
    e.time().deltaTime = dt;
    e.time().unscaledDeltaTime = udt;
    MainManager::Instance().InvokeUpdate();
  }
  std::size_t Quiet(const engine::FrameSteps& s) const { return d_.QuietFrames(s); }
  void Skip(const engine::FrameSteps& s, std::size_t n) { d_.SkipFrames(s, n); }

 private:
  DelayHandle& d_;
};

// What a call does when it fires, besides noting its name and frame.
struct Act {
  // Again uses delay and stays in the list the call came from, whatever unscaled says. Add uses
  // target, unscaled and delay; Remove uses target alone; Clear and ThrowOnce use no other field.
  enum Kind { Again,
              Add,
              Remove,
              Clear,
              ThrowOnce } kind;
  const char* target = "";
  bool unscaled = false;
  float delay = 0;
};

struct Start {
  const char* name;
  bool unscaled;
  float delay;
  bool callback;
  std::vector<Act> acts;
};

// Plays the table of starts on one scheduler and records what happens. Two of these run side by
// side, and their traces and values must agree after every comparison point.
template <typename S>
struct Script {
  explicit Script(S& side) : s(side) {}
  S& s;
  int frame = 0;
  std::string trace;
  std::map<std::string, typename S::Ref> current;
  // Holds on to each handle, so an entry's countdown can still be compared after it has fired or
  // been cancelled.
  std::vector<typename S::Ref> all;
  bool thrown = false;

  void Call(const std::string& name, bool unscaled, float delay, bool callback, std::vector<Act> acts) {
    std::function<void()> fn;
    if (callback) {
      fn = [this, name, unscaled, acts] {
        trace += name + "@" + std::to_string(frame) + ";";
        for (const Act& a : acts) {
          switch (a.kind) {
            case Act::Again: Call(name, unscaled, a.delay, true, acts); break;
            case Act::Add: Call(a.target, a.unscaled, a.delay, true, {}); break;
            case Act::Remove:
              // The name is looked up first because a target may not have been scheduled yet. One
              // that has already fired or been cancelled is passed on, which must change nothing.
              if (current.count(a.target)) s.Remove(current[a.target]);
              break;
            case Act::Clear: s.Clear(); break;
            case Act::ThrowOnce:
              // A throwing entry stays due and is called again in the next pass. The flag lets
              // that second call succeed, so the run can go on.
              if (!std::exchange(thrown, true)) throw std::runtime_error("once");
              break;
          }
        }
      };
    }
    // Replaced only after scheduling, so the "self" row first cancels the entry that is running
    // and then puts the new one under the same name.
    current[name] = s.Call(unscaled, delay, std::move(fn));
    all.push_back(current[name]);
  }
  // Values of every entry ever made (called, cancelled and cleared ones too), in hex.
  std::string Values() const {
    std::string v;
    char buf[16];
    for (const auto& d : all) {
      // Compared by bits, not by value: a NaN is unequal to itself, and 0 equals -0.
      std::snprintf(buf, sizeof buf, "%08x ", engine::steady::BitsAs<std::uint32_t>(S::Left(d)));
      v += buf;
    }
    return v;
  }
  std::string Frame(float dt, float udt) {
    ++frame;
    try {
      s.Frame(dt, udt);
    } catch (const std::runtime_error&) {
      trace += "threw;";
    }
    return trace;
  }
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The order of rows matters: "canceller" precedes "victim" and "wipe" precedes "late" with equal
// delays, so the later one is stopped in the very pass it is due. "far" tests rounding: floats
// near 1e6 lie 0.0625 apart, so a step of 1/60 is rounded away and the countdown stands still.
const std::vector<Start> kStarts = {
    {"pay", false, 5.0f, true, {{Act::Again, "", false, 5.0f}}},
    {"tick", false, 0.12f, true, {{Act::Again, "", false, 0.12f}}},
    {"real", true, 0.7f, true, {{Act::Again, "", true, 0.7f}}},
    {"zero", false, 0.0f, true, {{Act::Add, "spawned", false, 0.5f}, {Act::Add, "spawnedZero", false, 0.0f}}},
    {"gameToReal", false, 1.0f, true, {{Act::Add, "toReal", true, 0.0f}}},
    {"realToGame", true, 1.3f, true, {{Act::Add, "toGame", false, 0.02f}}},
    {"canceller", false, 2.0f, true, {{Act::Remove, "victim"}, {Act::Remove, "far"}, {Act::Remove, "silent"}}},
    {"victim", false, 2.0f, true, {}},
    {"realCanceller", true, 1.5f, true, {{Act::Remove, "realVictim"}}},
    {"realVictim", true, 1.5f, true, {}},
    {"self", false, 0.9f, true, {{Act::Remove, "self"}, {Act::Again, "", false, 0.3f}}},
    {"silent", false, 0.5f, false, {}},
    {"far", false, 1e6f, true, {}},
    {"notANumber", false, kNaN, true, {}},
    {"negative", false, -1.0f, true, {}},
    {"boom", false, 4.0f, true, {{Act::ThrowOnce}}},
    {"wipe", false, 7.5f, true, {{Act::Clear}, {Act::Add, "after", false, 0.25f}, {Act::Add, "afterReal", true, 0.1f}}},
    {"late", false, 7.5f, true, {}},
};

struct Steps {
  const char* name;
  std::function<std::pair<float, float>(int frame)> at;  // game and real step of a frame
};

const std::vector<Steps> kSteps = {
    {"1/60", [](int) { return std::pair{1.0f / 60, 1.0f / 60}; }},
    {"1/30 at time scale 3", [](int) { return std::pair{3.0f / 30, 1.0f / 30}; }},
    {"late frames of 1/3 s", [](int) { return std::pair{1.0f / 3, 1.0f / 3}; }},
    {"time scale 2, then 0.5, from frame 137",
     [](int f) { return std::pair{f < 137 ? 2.0f / 60 : 0.5f / 60, 1.0f / 60}; }},
    {"paused for frames 50-249", [](int f) { return std::pair{f >= 50 && f < 250 ? 0.0f : 1.0f / 60, 1.0f / 60}; }},
    {"window frames of real length",
     [](int f) {
       // Steps between 0.01 and 0.0299 s, the same on every run. The remainder moves by 119 modulo
       // 200 from frame to frame (119, 38, 157), so neighbouring frames differ and no stretch of
       // equal steps is longer than one frame.
       const float dt = 0.01f + 0.0001f * static_cast<float>((f * 7919) % 200);
       return std::pair{dt, dt};
     }},
};

}  // namespace

// The lazy countdowns against the plain ones: adds, cancels and a clear from callbacks, a
// failing callback, both lists, steps that change; run frame by frame and skipping quiet
// frames as a simulated run does.
TEST_F(DelayTest, LazyCountdownsMatchPlainSteppingBitForBit) {
  for (const Steps& steps : kSteps) {
    for (const bool skip : {false, true}) {
      SCOPED_TRACE(std::string(steps.name) + (skip ? ", skipping" : ", frame by frame"));
      delays.reset();
      delays = std::make_unique<DelayHandle>();
      PlainDelays plain;
      LazyDelays lazy(*delays);
      Script<PlainDelays> want{plain};
      Script<LazyDelays> got{lazy};
      for (const Start& s : kStarts) {
        want.Call(s.name, s.unscaled, s.delay, s.callback, s.acts);
        got.Call(s.name, s.unscaled, s.delay, s.callback, s.acts);
      }
      // Enough for the clear at 7.5 s in each row of steps: even with 200 frames paused, 500
      // frames of 1/60 s make about 8.3 s.
      constexpr int kFrames = 700;
      while (got.frame < kFrames) {
        const auto [dt, udt] = steps.at(got.frame + 1);
        if (skip) {
          const std::size_t most = static_cast<std::size_t>(std::min(kFrames - got.frame, 100));
          const engine::FrameSteps s{dt, udt, static_cast<double>(udt), most};
          const std::size_t quiet = lazy.Quiet(s);
          // Only frames of this step are skipped, as the engine does.
          std::size_t same = 0;
          while (same < quiet && steps.at(got.frame + 1 + static_cast<int>(same)) == std::pair{dt, udt}) ++same;
          const std::string traced = want.trace;
          // The plain side still steps through each skipped frame. Its trace must not change,
          // which proves the skipped frames had no call due.
          for (std::size_t i = 0; i < same; ++i) want.Frame(dt, udt);
          ASSERT_EQ(want.trace, traced) << "a skipped frame had a call due, at frame " << want.frame;
          lazy.Skip(s, same);
          got.frame += static_cast<int>(same);
          ASSERT_EQ(got.Values(), want.Values()) << "after skipping to frame " << got.frame;
          if (got.frame >= kFrames) break;
          // Holds when the scheduler itself ended the stretch, not the limit or a change of step.
          // The next frame must then have a call, so an answer that is too cautious fails as well.
          if (same == quiet && quiet < most) {
            // The frame after a stretch has a call due.
            const std::string stopped = want.trace;
            // Run with the step the prediction was made for, even if the table changes its step at
            // this frame.
            got.Frame(dt, udt);
            ASSERT_NE(want.Frame(dt, udt), stopped) << "no call was due at frame " << want.frame;
            ASSERT_EQ(got.trace, want.trace);
            ASSERT_EQ(got.Values(), want.Values()) << "at frame " << got.frame;
            continue;
          }
        }
        // Looked up again, because skipping may have moved the frame on.
        const auto [fdt, fudt] = steps.at(got.frame + 1);
        got.Frame(fdt, fudt);
        want.Frame(fdt, fudt);
        ASSERT_EQ(got.trace, want.trace) << "at frame " << got.frame;
        ASSERT_EQ(got.Values(), want.Values()) << "at frame " << got.frame;
        ASSERT_EQ(lazy.Pending(), plain.Pending()) << "at frame " << got.frame;
        // Emptied slots count too, so both sides must sweep their game-time lists in the same
        // frame.
        ASSERT_EQ(lazy.Slots(), plain.Slots()) << "at frame " << got.frame;
      }
      // The table reaches what it is for: calls in both lists, the clear and the throw.
      EXPECT_NE(want.trace.find("threw;"), std::string::npos);
      EXPECT_NE(want.trace.find("toReal@"), std::string::npos);
    }
  }
}

// Skipping past the frames calls were due in (more than QuietFrames allows) leaves them to
// the next pass, which calls them in list order, as stepping would.
TEST_F(DelayTest, CallsSkippedPastFireInListOrderAtTheNextPass) {
  const float dt = 1.0f / 60.0f;
  // Added first but due at about frame 10, against 5 for the other, so the expected trace tells
  // list order from order of due time.
  delays->DelayCall(10 * dt, [&] { trace += "later;"; });
  delays->DelayCall(5 * dt, [&] { trace += "sooner;"; });
  const engine::FrameSteps s{dt, dt, static_cast<double>(dt), 20};
  EXPECT_LT(delays->QuietFrames(s), 10u);
  delays->SkipFrames(s, 20);
  EXPECT_EQ(delays->QuietFrames(s), 0u);
  Frame(dt);
  EXPECT_EQ(trace, "later;sooner;");
}
