// The frame loop: fixed steps, game and real time, routines, the post queue, scene loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/Engine.h"

namespace {

class Counter final : public engine::Component {
 public:
  Counter() : Component(kUpdate | kFixedUpdate | kLateUpdate) {}
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Counter>(); }
  void Update() override { order += "U"; }
  void FixedUpdate() override { order += "F"; }
  void LateUpdate() override { order += "L"; }
  std::string order;
};

TEST(FrameLoop, RunsFixedThenUpdateThenLateOncePerSixtiethFrame) {
  engine::Engine e;
  auto& c = e.scene().CreateObject("C").AddComponent<Counter>();
  for (int i = 0; i < 3; ++i) e.StepFrame();
  EXPECT_EQ(c.order, "FULFULFUL");
  EXPECT_EQ(e.time().frameCount, 3);
}

TEST(FrameLoop, TimeScaleZeroStopsGameTimeButNotRealTime) {
  engine::Engine e;
  e.time().timeScale = 0;
  for (int i = 0; i < 60; ++i) e.StepFrame();
  EXPECT_DOUBLE_EQ(e.time().time, 0.0);
  EXPECT_NEAR(e.time().unscaledTime, 1.0, 1e-9);
}

TEST(FrameLoop, AOneSecondWaitTakesSixtyFrames) {
  engine::Engine e;
  int fired = -1;
  e.routines().Wait(1.0, [&] { fired = static_cast<int>(e.time().frameCount); });
  for (int i = 0; i < 61; ++i) e.StepFrame();
  EXPECT_EQ(fired, 59);  // the 60th frame (frame count is raised at the end of a frame)
}

TEST(FrameLoop, RealTimeWaitsIgnoreTheTimeScale) {
  engine::Engine e;
  e.time().timeScale = 0;
  bool scaled = false, real = false;
  e.routines().Wait(0.5, [&] { scaled = true; });
  e.routines().Wait(0.5, [&] { real = true; }, true);
  for (int i = 0; i < 40; ++i) e.StepFrame();
  EXPECT_FALSE(scaled);
  EXPECT_TRUE(real);
}

TEST(FrameLoop, WaitsEndSilentlyWithTheirOwner) {
  engine::Engine e;
  engine::GameObject& owner = e.scene().CreateObject("Owner");
  bool fired = false;
  e.routines().Wait(0.1, [&] { fired = true; }, false, engine::GameObjectRef(owner));
  e.scene().Destroy(owner);
  for (int i = 0; i < 20; ++i) e.StepFrame();
  EXPECT_FALSE(fired);
  EXPECT_EQ(e.routines().Count(), 0u);
}

TEST(FrameLoop, PostedWorkRunsOnTheMainThreadInTheNextFrame) {
  engine::Engine e;
  const std::thread::id mainId = std::this_thread::get_id();
  std::thread::id ranOn;
  std::thread worker([&] { e.mainLoop().Post([&] { ranOn = std::this_thread::get_id(); }); });
  worker.join();
  EXPECT_EQ(ranOn, std::thread::id());
  e.StepFrame();
  EXPECT_EQ(ranOn, mainId);
}

TEST(FrameLoop, ATaskPostedWhileDrainingWaitsForTheNextFrame) {
  engine::Engine e;
  int runs = 0;
  e.mainLoop().Post([&] {
    ++runs;
    e.mainLoop().Post([&] { ++runs; });
  });
  e.StepFrame();
  EXPECT_EQ(runs, 1);
  e.StepFrame();
  EXPECT_EQ(runs, 2);
}

TEST(FrameLoop, SceneLoadsAtTheEndOfTheFrame) {
  engine::Engine e;
  e.RegisterScene("Next", [](engine::Scene& s) { s.CreateObject("Fresh"); });
  struct Loader final : engine::Component {
    Loader() : Component(kUpdate) {}
    std::unique_ptr<Component> Clone() const override { return nullptr; }
    void Update() override {
      engine::Engine::Get().LoadScene("Next");
      sawOldSceneAfterRequest = engine::Engine::Get().scene().Find("Old") != nullptr;
    }
    bool sawOldSceneAfterRequest = false;
  };
  auto& loader = e.scene().CreateObject("Old").AddComponent<Loader>();
  e.StepFrame();
  // The old scene (and the loader with it) is gone; the new one is there.
  EXPECT_EQ(e.scene().Find("Old"), nullptr);
  EXPECT_NE(e.scene().Find("Fresh"), nullptr);
  EXPECT_EQ(e.activeSceneName(), "Next");
  (void)loader;
  EXPECT_FALSE(e.LoadScene("Unknown"));
}

// A late frame (a window drag, a loaded machine, a stopped process) must still end: every
// job that starts itself again from its own callback runs once per frame, however long the
// frame, and the fixed steps a frame catches up are capped.
TEST(FrameLoop, EveryLoopOfALateFrameEnds) {
  struct Job {
    const char* name;
    std::function<void(engine::Engine&, int&, std::function<void()>&)> start;
  };
  const Job jobs[] = {
      {"a game-time routine waiting 0.05 s again",
       [](engine::Engine& e, int& runs, std::function<void()>& again) {
         again = [&e, &runs, &again] {
           ++runs;
           e.routines().Wait(0.05, again);
         };
         e.routines().Wait(0.05, again);
       }},
      {"a real-time routine waiting 0 s again",
       [](engine::Engine& e, int& runs, std::function<void()>& again) {
         again = [&e, &runs, &again] {
           ++runs;
           e.routines().Wait(0, again, true);
         };
         e.routines().Wait(0, again, true);
       }},
      {"a tween completing into a shorter one",
       [](engine::Engine& e, int& runs, std::function<void()>& again) {
         again = [&e, &runs, &again] {
           ++runs;
           e.tweens().Number(0, 1, 0.01f, [](float) {}).OnComplete(again);
         };
         e.tweens().Number(0, 1, 0.01f, [](float) {}).OnComplete(again);
       }},
      {"a posted task posting again",
       [](engine::Engine& e, int& runs, std::function<void()>& again) {
         again = [&e, &runs, &again] {
           ++runs;
           e.mainLoop().Post(again);
         };
         e.mainLoop().Post(again);
       }},
  };
  for (const Job& job : jobs) {
    for (const double frame : {1.0 / 3.0, 0.25, 10.0}) {
      SCOPED_TRACE(std::string(job.name) + ", frame " + std::to_string(frame));
      // Declared before the engine: its pending posts still hold the job when it goes.
      int runs = 0;
      std::function<void()> again;
      engine::Engine e;
      job.start(e, runs, again);
      for (int f = 1; f <= 20; ++f) {
        e.StepFrame(frame);
        ASSERT_EQ(runs, f);
      }
    }
  }
}

// A late frame runs the fixed steps its game time holds, so bodies keep pace with the
// timers; a stall longer than the longest frame is not caught up.
TEST(FrameLoop, ALateFrameCatchesUpItsFixedStepsAndAStallDoesNot) {
  struct Case {
    const char* name;
    double frame;
    long steps;
  };
  const Case cases[] = {{"a frame of a third", 1.0 / 3.0, 20}, {"a quarter second", 0.25, 15}, {"a ten-second stall", 10, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine e;
    auto& counter = e.scene().CreateObject("C").AddComponent<Counter>();
    e.StepFrame(c.frame);
    EXPECT_EQ(std::count(counter.order.begin(), counter.order.end(), 'F'), c.steps);
    EXPECT_LE(e.time().deltaTime, e.time().maximumDeltaTime);
    // The next ordinary frame is one step again, not a backlog.
    counter.order.clear();
    e.StepFrame();
    EXPECT_EQ(counter.order, "FUL");
  }
}

}  // namespace

namespace {

// The program around the frame loop looks after the frame has cleared its edges; a tap
// (down and up before the frame) must still reach it, once.
TEST(FrameLoop, AKeyTapReachesTheProgramAfterTheFrameOnce) {
  engine::Engine e;
  e.input().SetKey(engine::KeyCode::F12, true);
  e.input().SetKey(engine::KeyCode::F12, false);
  e.StepFrame();
  EXPECT_FALSE(e.input().GetKeyDown(engine::KeyCode::F12));
  EXPECT_TRUE(e.input().TakeKeyPress(engine::KeyCode::F12));
  EXPECT_FALSE(e.input().TakeKeyPress(engine::KeyCode::F12));
  e.StepFrame();
  EXPECT_FALSE(e.input().TakeKeyPress(engine::KeyCode::F12));
}

// Whether anything touches the input decides whether frames may be skipped: held keys and
// buttons count until released, an edge counts for the frame that sees it.
TEST(FrameLoop, InputIsUntouchedOnlyWithNothingHeldAndNoEdgeThisFrame) {
  using engine::KeyCode;
  engine::Input in;
  EXPECT_TRUE(in.Untouched());
  in.SetKey(KeyCode::A, true);
  in.SetKey(KeyCode::D, true);
  in.SetKey(KeyCode::A, true);  // no change: counted once
  in.EndFrame();
  EXPECT_FALSE(in.Untouched()) << "two keys held";
  in.SetKey(KeyCode::A, false);
  in.EndFrame();
  EXPECT_FALSE(in.Untouched()) << "one key still held";
  in.SetKey(KeyCode::D, false);
  EXPECT_FALSE(in.Untouched()) << "the release is this frame's edge";
  in.EndFrame();
  EXPECT_TRUE(in.Untouched());
  in.SetKey(KeyCode::D, false);  // releasing what is not held changes nothing
  EXPECT_TRUE(in.Untouched());
  in.SetMouseButton(0, true);
  in.SetMouseButton(0, false);
  EXPECT_FALSE(in.Untouched()) << "a click within the frame";
  in.EndFrame();
  EXPECT_TRUE(in.Untouched());
  in.SetMouseButton(1, true);
  in.EndFrame();
  EXPECT_FALSE(in.Untouched()) << "a button held";
  in.SetMouseButton(7, true);  // no such button
  in.SetMouseButton(1, false);
  in.EndFrame();
  EXPECT_TRUE(in.Untouched());
}

}  // namespace
