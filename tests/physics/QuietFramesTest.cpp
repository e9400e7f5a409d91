// Skipping the frames in which nothing is due counts time exactly as running them would:
// walks and rides reach their zones, waits and delayed tweens end, in the same frame and at
// the same place, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Countdown.h"
#include "engine/core/Engine.h"
#include "engine/core/SteadySteps.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "support/PlayFrames.h"

namespace {

using engine::Vector3;

// What happened, with the frame it happened in.
using Log = std::vector<std::string>;

struct Recorder final : engine::Component, engine::TriggerReceiver {
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Recorder>(); }
  void OnTriggerEnter(const engine::TriggerContact& c) override { Note("+" + c.tag); }
  void OnTriggerExit(const engine::TriggerContact& c) override { Note("-" + c.tag); }
  void Note(const std::string& what) {
    log->push_back(what + "@" + std::to_string(engine::Engine::Get().time().frameCount));
  }
  Log* log = nullptr;
};

struct Outcome {
  Log log;
  Vector3 walker, rider, icon;
  double time = 0, unscaledTime = 0, fixedTime = 0;
  std::int64_t frames = 0, framesRun = 0;
};

// A scene with a walk into a zone, a ride up through one, a tween of something nothing
// reacts to, a wait, a repeating wait nobody hears, and a wait that starts a walk back.
Outcome Play(bool skip, int frames) {
  engine::Engine e;
  e.SetPhysics(std::make_unique<engine::PhysicsWorld>());
  Outcome out;
  const auto zone = [&](const char* tag, Vector3 at) {
    engine::GameObject& g = e.scene().CreateObject("zone");
    g.SetTag(tag);
    g.transform().SetPosition(at);
    g.AddComponent<engine::BoxCollider>().size = {2, 2, 2};
  };
  const auto figure = [&](Vector3 at) -> engine::GameObject& {
    engine::GameObject& g = e.scene().CreateObject("figure");
    g.transform().SetPosition(at);
    g.AddComponent<engine::Rigidbody>();
    g.AddComponent<engine::BoxCollider>().size = {0.8f, 1.8f, 0.8f};
    g.AddComponent<Recorder>().log = &out.log;
    return g;
  };
  zone("Goal", {10, 0, 0});
  zone("Landing", {-20, 17.3f, 0});
  engine::GameObject& walker = figure({0, 0, 0});
  engine::GameObject& rider = figure({-20, 0, 0});
  engine::GameObject& icon = e.scene().CreateObject("icon");
  auto* body = walker.GetComponent<engine::Rigidbody>();
  body->velocity = {1.3f, 0, 0};
  e.tweens().Move(rider.transform(), {-20, 30, 0}, 7.0f).SetEase(engine::Ease::Linear);
  e.tweens().Move(icon.transform(), {-185, 3, 0}, 4.0f).SetDelay(1.5f).OnComplete([&] {
    out.log.push_back("icon@" + std::to_string(e.time().frameCount));
  });
  e.routines().Every(
      0.05, [] {}, false, {}, [] { return true; });
  e.routines().Wait(9.5, [&] {
    out.log.push_back("turn@" + std::to_string(e.time().frameCount));
    body->velocity = {-2.1f, 0, 0};
  });
  testing_support::PlayFrames(e, frames, {.skip = skip});
  out.walker = walker.transform().position();
  out.rider = rider.transform().position();
  out.icon = icon.transform().position();
  out.time = e.time().time;
  out.unscaledTime = e.time().unscaledTime;
  out.fixedTime = e.time().fixedTime;
  out.frames = e.time().frameCount;
  out.framesRun = e.framesRun();
  return out;
}

bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(QuietFrames, SkippingThemPlaysTheSameFramesAsRunningThem) {
  constexpr int kFrames = 60 * 20;
  const Outcome run = Play(false, kFrames);
  const Outcome skipped = Play(true, kFrames);
  // Something happened at each kind of event, so the comparison means something.
  for (const char* what : {"+Goal", "-Goal", "+Landing", "-Landing", "icon", "turn"}) {
    EXPECT_TRUE(std::any_of(run.log.begin(), run.log.end(), [&](const std::string& l) { return l.rfind(what, 0) == 0; }))
        << what;
  }
  EXPECT_EQ(skipped.log, run.log);
  EXPECT_TRUE(Same(skipped.walker, run.walker));
  EXPECT_TRUE(Same(skipped.rider, run.rider));
  EXPECT_TRUE(Same(skipped.icon, run.icon));
  EXPECT_EQ(skipped.time, run.time);
  EXPECT_EQ(skipped.unscaledTime, run.unscaledTime);
  EXPECT_EQ(skipped.fixedTime, run.fixedTime);
  EXPECT_EQ(skipped.frames, run.frames);
  EXPECT_EQ(run.framesRun, kFrames);
  // And most frames were only counted.
  EXPECT_LT(skipped.framesRun, kFrames / 4);
}

// A repeating wait every second that notes the time it sees, starts a short move of
// something unseen and a wait of its own: frames in which only waits fall due run them
// without the updates, with the same time as a full frame and the same frames after.
Log PlayWaits(bool skip, bool simulated, float timeScale, double frameSeconds, int frames, std::int64_t* framesRun) {
  engine::Engine e;
  e.time().timeScale = timeScale;
  Log log;
  engine::GameObject& icon = e.scene().CreateObject("icon");
  const auto note = [&e, &log](const std::string& what) {
    const engine::Time& t = e.time();
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s@%lld %a %a %a %a %a", what.c_str(), static_cast<long long>(t.frameCount), t.time,
                  t.unscaledTime, t.fixedTime, static_cast<double>(t.deltaTime), static_cast<double>(t.unscaledDeltaTime));
    log.push_back(buf);
  };
  int seconds = 0;
  e.routines().Every(1.0, [&] {
    note("second");
    const float x = static_cast<float>(++seconds);
    e.tweens().Move(icon.transform(), {x, 0, 0}, 0.4f).OnComplete([&note] { note("moved"); });
    if (seconds % 3 == 0) e.routines().Wait(
        0.25, [&note] { note("quarter"); }, seconds % 2 == 0);
  });
  testing_support::PlayFrames(e, frames, {frameSeconds, skip, simulated});
  note("end");
  log.push_back(std::to_string(icon.transform().position().x));
  *framesRun = e.framesRun();
  return log;
}

TEST(QuietFrames, FramesInWhichOnlyWaitsFallDueRunThemAsAFullFrameWould) {
  struct Case {
    bool simulated;
    float timeScale;
    double frameSeconds;
  };
  for (const Case c : {Case{false, 1, 1.0 / 60.0}, Case{true, 1, 1.0 / 60.0}, Case{true, 2, 1.0 / 60.0},
                       Case{false, 3, 1.0 / 30.0}, Case{true, 1, 0.02}}) {
    const int frames = static_cast<int>(40 / c.frameSeconds);
    std::int64_t ranAll = 0, ranSkipping = 0;
    const Log run = PlayWaits(false, c.simulated, c.timeScale, c.frameSeconds, frames, &ranAll);
    const Log skipped = PlayWaits(true, c.simulated, c.timeScale, c.frameSeconds, frames, &ranSkipping);
    ASSERT_GT(run.size(), 80u);
    EXPECT_EQ(skipped, run) << c.simulated << " " << c.timeScale << " " << c.frameSeconds;
    EXPECT_EQ(ranAll, frames);
    // The seconds and the quarters ran without a full frame; only the moves' ends did.
    EXPECT_LT(ranSkipping, frames / 10) << c.simulated << " " << c.timeScale << " " << c.frameSeconds;
  }
}

// The game's kind of scheduler: float countdowns stepped in an update, each calling back
// in order when it runs out; skipped frames count them down in one go.
struct Countdowns final : engine::Countdown {
  struct Entry {
    float left;
    std::function<void()> call;
  };
  std::vector<Entry> entries;
  void Step(float dt) {
    for (Entry& e : entries) e.left -= dt;
    std::vector<std::function<void()>> due;
    std::erase_if(entries, [&due](Entry& e) {
      if (e.left > 0) return false;
      due.push_back(std::move(e.call));
      return true;
    });
    for (const auto& call : due) call();
  }
  std::size_t QuietFrames(const engine::FrameSteps& steps) const override {
    auto quiet = static_cast<std::int64_t>(steps.size());
    for (const Entry& e : entries) {
      quiet = engine::steady::StepsBefore(e.left, -steps.deltaTime, quiet, [](float x) { return x <= 0; });
    }
    return static_cast<std::size_t>(quiet);
  }
  void SkipFrames(const engine::FrameSteps& steps, std::size_t frames) override {
    for (Entry& e : entries) e.left = engine::steady::Repeat(e.left, -steps.deltaTime, static_cast<std::int64_t>(frames));
  }
};

struct CountdownDriver final : engine::Component {
  CountdownDriver() : Component(kUpdate) {}
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<CountdownDriver>(); }
  void Update() override { countdowns->Step(engine::Engine::Get().time().deltaTime); }
  // Its countdowns are counted down by the skipping itself.
  bool IdleUnseen() const override { return true; }
  Countdowns* countdowns = nullptr;
};

// Countdowns that fall due now and then, note the clocks and a walking body's place, turn
// the walk, start a move of something unseen and more countdowns: frames in which only they
// fall due run from their updates on, with what the skipped fixed steps left.
Log PlayCountdowns(bool skip, bool simulated, float timeScale, double frameSeconds, int frames, int* ticksInFullFrames) {
  engine::Engine e;
  e.SetPhysics(std::make_unique<engine::PhysicsWorld>());
  e.time().timeScale = timeScale;
  Log log;
  Countdowns countdowns;
  e.scene().CreateObject("scheduler").AddComponent<CountdownDriver>().countdowns = &countdowns;
  engine::GameObject& goal = e.scene().CreateObject("zone");
  goal.SetTag("Goal");
  goal.transform().SetPosition({6, 0, 0});
  goal.AddComponent<engine::BoxCollider>().size = {2, 2, 2};
  engine::GameObject& walker = e.scene().CreateObject("walker");
  auto* body = &walker.AddComponent<engine::Rigidbody>();
  walker.AddComponent<engine::BoxCollider>().size = {0.8f, 1.8f, 0.8f};
  walker.AddComponent<Recorder>().log = &log;
  body->velocity = {0.9f, 0, 0};
  engine::GameObject& icon = e.scene().CreateObject("icon");
  const auto note = [&e, &log, &walker](const std::string& what) {
    const engine::Time& t = e.time();
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s@%lld %a %a %a %a %a", what.c_str(), static_cast<long long>(t.frameCount), t.time,
                  t.unscaledTime, t.fixedTime, static_cast<double>(t.deltaTime),
                  static_cast<double>(walker.transform().position().x));
    log.push_back(buf);
  };
  int ticks = 0;
  std::function<void()> tick = [&] {
    note("tick");
    ++ticks;
    countdowns.entries.push_back({0.7f, tick});
    if (ticks % 4 == 0) {
      e.tweens().Move(icon.transform(), {static_cast<float>(ticks), 0, 0}, 0.5f).OnComplete([&note] { note("moved"); });
    }
    if (ticks % 15 == 0) {
      body->velocity.x = -body->velocity.x;
      countdowns.entries.push_back({1.25f, [&note] { note("after turn"); }});
    }
  };
  countdowns.entries.push_back({0.7f, tick});
  countdowns.entries.push_back({2.3f, [&note] { note("once"); }});
  // Ticks seen in frames run in full only, not in those the skip ran from their updates on.
  long long done = 0;
  while (done < frames) {
    if (skip) done += e.SkipQuietFrames(frameSeconds, frames - done, simulated);
    if (done >= frames) break;
    const int before = ticks;
    if (simulated) {
      e.SimulateFrame(frameSeconds);
    } else {
      e.StepFrame(frameSeconds);
    }
    if (ticks != before) ++*ticksInFullFrames;
    ++done;
  }
  note("end");
  log.push_back("ticks " + std::to_string(ticks));
  return log;
}

TEST(QuietFrames, FramesInWhichOnlyCountdownsFallDueRunAsAFullFrameWould) {
  struct Case {
    bool simulated;
    float timeScale;
    double frameSeconds;
  };
  for (const Case c : {Case{false, 1, 1.0 / 60.0}, Case{true, 1, 1.0 / 60.0}, Case{true, 2, 1.0 / 60.0},
                       Case{false, 3, 1.0 / 30.0}, Case{true, 1, 0.02}}) {
    const int frames = static_cast<int>(30 / c.frameSeconds);
    int inFullRunning = 0, inFullSkipping = 0;
    const Log run = PlayCountdowns(false, c.simulated, c.timeScale, c.frameSeconds, frames, &inFullRunning);
    const Log skipped = PlayCountdowns(true, c.simulated, c.timeScale, c.frameSeconds, frames, &inFullSkipping);
    // The walk reached the zone and left it, and the moves ended.
    for (const char* what : {"+Goal", "-Goal", "moved", "after turn", "once"}) {
      EXPECT_TRUE(std::any_of(run.begin(), run.end(), [&](const std::string& l) { return l.rfind(what, 0) == 0; }))
          << what;
    }
    EXPECT_EQ(skipped, run) << c.simulated << " " << c.timeScale << " " << c.frameSeconds;
    // Most ticks fell in frames that ran from their updates on; a few in frames with a
    // move going on.
    EXPECT_GT(inFullRunning, 40);
    EXPECT_LT(inFullSkipping, inFullRunning / 4) << c.simulated << " " << c.timeScale << " " << c.frameSeconds;
  }
}

TEST(QuietFrames, NothingIsSkippedWhileInputIsHeldOrWhenSwitchedOff) {
  engine::Engine e;
  e.input().SetKey(engine::KeyCode::A, true);
  EXPECT_EQ(e.SkipQuietFrames(1.0 / 60.0, 100), 0);
  e.input().SetKey(engine::KeyCode::A, false);
  e.input().EndFrame();
  EXPECT_EQ(e.SkipQuietFrames(1.0 / 60.0, 100), 100);
  e.SetSkipQuietFrames(false);
  EXPECT_EQ(e.SkipQuietFrames(1.0 / 60.0, 100), 0);
  EXPECT_EQ(e.time().frameCount, 100);
}

}  // namespace
