// Waits counted lazily against waits stepped every frame: calls, the time left, idle
// repeating waits' falls in skipped frames, owners, cancels and waits added from a call.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Routines.h"
#include "engine/core/SteadySteps.h"

namespace {

// The waits as they were before they counted lazily: every step counts every wait down.
class PlainRoutines {
 public:
  using Id = std::uint64_t;
  // A wait made from inside a call goes to `added_`, so `entries_` does not grow under the loop in
  // `Step`, and the new wait is first counted down in the step after.
  Id Wait(double seconds, std::function<void()> fn, bool unscaled = false, engine::GameObjectRef owner = {}) {
    const Id id = nextId_++;
    Entry e{id, seconds, unscaled, static_cast<bool>(owner), owner, std::move(fn), 0, {}};
    (stepping_ ? added_ : entries_).push_back(std::move(e));
    return id;
  }
  Id Every(double seconds, std::function<void()> fn, bool unscaled, engine::GameObjectRef owner,
           std::function<bool()> idle) {
    const Id id = Wait(seconds, std::move(fn), unscaled, owner);
    // `Wait` has just pushed to the list chosen by the same `stepping_` test, so `back()` is the
    // new entry. A period above zero is what makes an entry repeat.
    Entry& e = (stepping_ ? added_ : entries_).back();
    e.period = seconds;
    e.idle = std::move(idle);
    return id;
  }
  // Marks only: erasing here would shift entries under a running `Step`. Until the next step ends,
  // a cancelled wait still counts in `Count`, though `Remaining` no longer finds it.
  void Cancel(Id id) {
    for (auto* list : {&entries_, &added_}) {
      for (Entry& e : *list) {
        if (e.id == id) e.done = true;
      }
    }
  }
  std::size_t Count() const { return entries_.size() + added_.size(); }
  std::optional<double> Remaining(Id id) const {
    for (const auto* list : {&entries_, &added_}) {
      for (const Entry& e : *list) {
        if (e.id == id && !e.done) return e.remaining;
      }
    }
    return std::nullopt;
  }
  // Reads and zeroes the falls that `SkipFrames` counted, so each is reported once.
  std::int64_t TakeUnheard(Id id) {
    for (auto* list : {&entries_, &added_}) {
      for (Entry& e : *list) {
        if (e.id == id) return std::exchange(e.unheard, 0);
      }
    }
    return 0;
  }
  void Step(double deltaTime, double unscaledDeltaTime) {
    stepping_ = true;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      if (e.done) continue;
      // Checked before the countdown, so a wait due in this very step is dropped uncalled if its
      // owner is gone. `hasOwner` tells that case from a wait made without an owner, whose handle
      // is empty too.
      if (e.hasOwner && !e.owner.Get()) {
        e.done = true;
        continue;
      }
      e.remaining -= e.unscaled ? unscaledDeltaTime : deltaTime;
      if (e.remaining > 1e-7) continue;
      std::function<void()> fn;
      if (e.period > 0) {
        // Restarts from the full period and drops any overshoot: a 0.05 s wait under 0.1 s steps
        // falls once a step, not twice. The function is copied because it is needed again.
        e.remaining = e.period;
        fn = e.fn;
      } else {
        e.done = true;
        fn = std::move(e.fn);
      }
      if (fn) fn();
    }
    stepping_ = false;
    // Erasing first and then appending keeps the entries in the order they were made, which is
    // also the order of their calls.
    std::erase_if(entries_, [](const Entry& e) { return e.done; });
    for (Entry& e : added_) entries_.push_back(std::move(e));
    added_.clear();
  }
  // How many of the coming frames can pass without a step having anything to do. The frame in
  // which a wait falls due is not among them: 1 s left at 1/60 s a step gives 59, and the 60th
  // must be stepped.
  std::size_t QuietFrames(const engine::FrameSteps& steps) const {
    if (stepping_ || !added_.empty()) return 0;
    auto quiet = static_cast<std::int64_t>(steps.size());
    for (const Entry& e : entries_) {
      if (e.done) continue;
      if (e.hasOwner && !e.owner.Get()) return 0;
      // An idle repeating wait does not hold the skip back; its falls in those frames go to
      // `unheard` instead of being called.
      if (e.period > 0 && e.idle && e.idle()) continue;
      // The smallest count so far is the limit of the next search, so the result is the minimum
      // over the waits.
      quiet = engine::steady::StepsBefore(e.remaining, StepOf(steps, e.unscaled), quiet, Due);
      if (quiet == 0) return 0;
    }
    return static_cast<std::size_t>(quiet);
  }
  // Expects no more frames than `QuietFrames` allowed, since nothing is called here and a one-shot
  // wait would just count on past its due time.
  void SkipFrames(const engine::FrameSteps& steps, std::size_t frames) {
    for (Entry& e : entries_) {
      if (e.done) continue;
      e.remaining = CountDown(e.remaining, StepOf(steps, e.unscaled), static_cast<std::int64_t>(frames), e.period,
                              e.unheard);
    }
  }

 private:
  struct Entry {
    Id id;
    double remaining;
    bool unscaled;
    bool hasOwner;
    engine::GameObjectRef owner;
    std::function<void()> fn;
    double period = 0;
    std::function<bool()> idle;
    std::int64_t unheard = 0;
    bool done = false;
  };
  static bool Due(double remaining) { return remaining <= 1e-7; }
  // Negative, as waits count down. It takes the double `realSeconds` and the widened float
  // `deltaTime`, the same values the test passes to `Step`, so both ways subtract identical
  // numbers.
  static double StepOf(const engine::FrameSteps& steps, bool unscaled) {
    return -(unscaled ? steps.realSeconds : static_cast<double>(steps.deltaTime));
  }
  // Jumps to the first fall, then over whole rounds. With 0.05 s left, a period of 0.05 and steps
  // of 1/60 s over 7 frames: `before` is 2, which leaves `rest` 4; a round takes 3 steps, so 4 / 3
  // adds one more fall, and 4 % 3 = 1 step is taken off a fresh period. That makes 2 falls and
  // about 0.033 s left.
  static double CountDown(double left, double s, std::int64_t frames, double period, std::int64_t& falls) {
    if (period <= 0) return engine::steady::Repeat(left, s, frames);
    double last = left;
    const std::int64_t before = engine::steady::StepsBefore(left, s, frames, Due, &last);
    if (before >= frames) return last;
    ++falls;
    const std::int64_t rest = frames - before - 1;
    const std::int64_t round = engine::steady::StepsBefore(period, s, rest, Due, &last);
    // No second fall: `last` now holds the period less `rest` steps, which is the full period if
    // the first fall came in the last frame.
    if (round >= rest) return last;
    falls += rest / (round + 1);
    return engine::steady::Repeat(period, s, rest % (round + 1));
  }
  std::vector<Entry> entries_, added_;
  bool stepping_ = false;
  Id nextId_ = 1;
};

struct Steps {
  const char* name;
  std::function<std::pair<float, double>(int frame)> at;  // game and real step of a frame
};

const std::vector<Steps> kSteps = {
    {"1/60", [](int) { return std::pair{1.0f / 60, 1.0 / 60}; }},
    {"1/30 at time scale 3", [](int) { return std::pair{3.0f / 30, 1.0 / 30}; }},
    {"time scale 2, then 0.5, from frame 137",
     [](int f) { return std::pair{f < 137 ? 2.0f / 60 : 0.5f / 60, 1.0 / 60}; }},
    {"paused for frames 50-249", [](int f) { return std::pair{f >= 50 && f < 250 ? 0.0f : 1.0f / 60, 1.0 / 60}; }},
    {"window frames of real length",
     [](int f) {
       // 7919 % 200 is 119, so neighbouring frames always differ: frame 1 lasts 0.0219 s and frame
       // 2 lasts 0.0138 s. No two frames in a row can be skipped as equal steps.
       const double dt = 0.01 + 0.0001 * static_cast<double>((f * 7919) % 200);
       return std::pair{static_cast<float>(dt), dt};
     }},
};

// The same waits made in both, noting their calls.
template <typename R>
struct Waits {
  R& r;
  // A reference to the test's counter, so a note carries the frame of the call and not that of the
  // wait's making.
  const int& frame;
  std::string trace;
  std::vector<std::uint64_t> ids;
  std::map<std::string, std::uint64_t> named;

  // The callbacks capture `this`, so the object must stay where it was built. Both instances add
  // their waits in the same order, which lets `State` compare them position by position.
  Waits(R& routines, const int& f, engine::GameObject& owner, engine::GameObject& everyOwner) : r(routines), frame(f) {
    const auto note = [this](std::string name) { return [this, name] { trace += name + "@" + std::to_string(frame) + ";"; }; };
    Add("second", r.Every(1.0, note("second"), false, {}, [] { return true; }));
    Add("twentieth", r.Every(0.05, note("twentieth"), false, {}, [this] { return frame % 300 < 150; }));
    Add("real", r.Every(0.7, note("real"), true, {}, {}));
    Add("once", r.Wait(2.5, note("once")));
    Add("onceReal", r.Wait(1.3, note("onceReal"), true));
    Add("zero", r.Wait(0, note("zero")));
    // The owner is destroyed at frame 100 when going frame by frame. At 0.1 s a frame the call
    // comes first, at frame 30; at 1/60 s it would need 180 frames, so the wait is dropped.
    Add("owned", r.Wait(3.0, note("owned"), false, engine::GameObjectRef(owner)));
    Add("ownedEvery", r.Every(0.4, note("ownedEvery"), false, engine::GameObjectRef(everyOwner), [] { return true; }));
    Add("spawner", r.Wait(0.9, [this, note] {
      note("spawner")();
      Add("spawned", r.Wait(0.3, [this] { trace += "spawned@" + std::to_string(frame) + ";"; }));
      Add("next", r.Wait(0, [this] { trace += "next@" + std::to_string(frame) + ";"; }));
    }));
    // Both waits run on game time, so 1.7 s always comes before 2.5 s and "once" is cancelled
    // before it can be called.
    Add("canceller", r.Wait(1.7, [this, note] {
      note("canceller")();
      r.Cancel(named["once"]);
    }));
  }
  void Add(const std::string& name, std::uint64_t id) {
    named[name] = id;
    ids.push_back(id);
  }
  // Every wait's time left in hex, and the count.
  std::string State() const {
    std::string s = std::to_string(r.Count()) + ":";
    char buf[24];
    for (const std::uint64_t id : ids) {
      const std::optional<double> left = r.Remaining(id);
      // The bits of the double rather than decimals, so a difference in the last place shows.
      std::snprintf(buf, sizeof buf, " %016llx", left ? static_cast<unsigned long long>(engine::steady::BitsAs<std::uint64_t>(*left)) : 0ull);
      s += left ? buf : " none";
    }
    return s;
  }
  std::string TakeUnheard() {
    std::string s;
    for (const std::uint64_t id : ids) s += std::to_string(r.TakeUnheard(id)) + " ";
    return s;
  }
};

}  // namespace

TEST(RoutinesTest, LazyWaitsMatchWaitsSteppedEveryFrame) {
  for (const Steps& steps : kSteps) {
    for (const bool skip : {false, true}) {
      SCOPED_TRACE(std::string(steps.name) + (skip ? ", skipping" : ", frame by frame"));
      engine::Engine e;
      engine::GameObject& owner = e.scene().CreateObject("Owner");
      engine::GameObject& everyOwner = e.scene().CreateObject("EveryOwner");
      int frame = 0;
      PlainRoutines plain;
      engine::Routines lazy;
      Waits<PlainRoutines> want(plain, frame, owner, everyOwner);
      Waits<engine::Routines> got(lazy, frame, owner, everyOwner);
      constexpr int kFrames = 900;
      while (frame < kFrames) {
        if (frame == 100) e.scene().Destroy(owner);
        if (frame == 400) e.scene().Destroy(everyOwner);
        // `Destroy` alone leaves the handles readable; flushing empties them before the waits are
        // asked or stepped.
        e.scene().FlushDestroyed();
        const auto [dt, udt] = steps.at(frame + 1);
        if (skip) {
          const std::size_t most = static_cast<std::size_t>(std::min(kFrames - frame, 120));
          const engine::FrameSteps s{dt, static_cast<float>(udt), udt, most};
          const std::size_t quiet = lazy.QuietFrames(s);
          ASSERT_EQ(quiet, plain.QuietFrames(s)) << "at frame " << frame;
          // `quiet` assumes equal steps throughout, so the skip stops where the step changes: from
          // frame 130, with the scale changing at 137, at most 6 frames are skipped.
          std::size_t same = 0;
          while (same < quiet && steps.at(frame + 1 + static_cast<int>(same)) == std::pair{dt, udt}) ++same;
          lazy.SkipFrames(s, same);
          plain.SkipFrames(s, same);
          frame += static_cast<int>(same);
          ASSERT_EQ(got.State(), want.State()) << "after skipping to frame " << frame;
          ASSERT_EQ(got.TakeUnheard(), want.TakeUnheard()) << "after skipping to frame " << frame;
          if (frame >= kFrames) break;
        }
        const auto [fdt, fudt] = steps.at(frame + 1);
        // Raised before the step, so calls note the frame they happen in, counted from 1.
        ++frame;
        lazy.Step(fdt, fudt);
        plain.Step(fdt, fudt);
        ASSERT_EQ(got.trace, want.trace) << "at frame " << frame;
        ASSERT_EQ(got.State(), want.State()) << "at frame " << frame;
      }
      EXPECT_EQ(got.TakeUnheard(), want.TakeUnheard());
      // Guards against two empty traces agreeing: a wait added from a call must have been called
      // itself.
      EXPECT_NE(want.trace.find("spawned@"), std::string::npos);
    }
  }
}

// The frame loop asks about a wait that is not a number before skipping: a step calls it.
TEST(RoutinesTest, AWaitThatIsNotANumberIsDueInTheNextStep) {
  engine::Routines r;
  bool called = false;
  r.Wait(std::numeric_limits<double>::quiet_NaN(), [&] { called = true; });
  // Every ordered comparison with NaN is false, so a search for `left <= 1e-7` alone would report
  // all 100 frames as quiet.
  EXPECT_EQ(r.QuietFrames(engine::FrameSteps{1.0f / 60, 1.0f / 60, 1.0 / 60, 100}), 0u);
  r.Step(1.0 / 60, 1.0 / 60);
  EXPECT_TRUE(called);
}
