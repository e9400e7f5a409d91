// The frame loop: fixed steps, game and real time, routines, the post queue, scene loads.
#include <gtest/gtest.h>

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

}  // namespace
