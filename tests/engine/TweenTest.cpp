// Tweens: easing, completion, pause, kill, targets that go away, shortest rotation, shake.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace {

using engine::Ease;
using engine::Vector3;

class TweenTest : public ::testing::Test {
 protected:
  // Each step is a tenth of a second, so Frames(10) covers a tween of one second.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.StepFrame(0.1);
  }
  engine::Engine e;
  engine::Tweens& tweens = e.tweens();
  engine::GameObject& box = e.scene().CreateObject("Box");
};

TEST_F(TweenTest, LinearMoveArrivesOnTimeAndCompletesOnce) {
  int done = 0;
  tweens.Move(box.transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
  Frames(5);
  EXPECT_NEAR(box.transform().position().x, 5.0f, 1e-3f);
  EXPECT_EQ(done, 0);
  // 5 + 6 steps make 1.1 seconds, one step more than the tween lasts, so a second completion would
  // be noticed.
  Frames(6);
  EXPECT_FLOAT_EQ(box.transform().position().x, 10.0f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenTest, DefaultEasingStartsFastAndEndsSlow) {
  tweens.Move(box.transform(), {10, 0, 0}, 1.0f);
  Frames(5);
  // A linear move would be at 5 halfway through; being past 5.5 shows the fast start.
  EXPECT_GT(box.transform().position().x, 5.5f);
  Frames(5);
  EXPECT_FLOAT_EQ(box.transform().position().x, 10.0f);
}

TEST_F(TweenTest, StartValueIsTakenWhenTheTweenFirstRuns) {
  engine::Tween t = tweens.LocalMove(box.transform(), {0, 4, 0}, 1.0f).SetEase(Ease::Linear);
  box.transform().SetLocalPosition({0, 2, 0});  // moved after creation, before the first step
  Frames(5);
  // Halfway from 2 to 4 is 3. A start value taken at creation would have been 0 and given 2.
  EXPECT_NEAR(box.transform().localPosition().y, 3.0f, 1e-3f);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
  engine::Tween t = tweens.Move(box.transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
  Frames(2);
  t.Pause();
  Frames(20);
  EXPECT_NEAR(box.transform().position().x, 2.0f, 1e-3f);
  EXPECT_TRUE(t.IsActive());
  t.Play();
  // 2 steps ran before the pause, so 8 more finish the move; the 20 paused ones count for nothing.
  Frames(8);
  EXPECT_FLOAT_EQ(box.transform().position().x, 10.0f);
}

TEST_F(TweenTest, KillStopsOrJumpsToTheEnd) {
  int done = 0;
  engine::Tween a = tweens.Move(box.transform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++done; });
  Frames(1);
  // A plain Kill leaves the box where it is and skips OnComplete. Kill(true) below sets the end
  // value and calls it, even before the first step.
  a.Kill();
  Frames(20);
  EXPECT_LT(box.transform().position().x, 10.0f);
  EXPECT_EQ(done, 0);
  engine::Tween b = tweens.Scale(box.transform(), {3, 3, 3}, 1.0f).OnComplete([&] { ++done; });
  b.Kill(true);
  EXPECT_FLOAT_EQ(box.transform().localScale().x, 3.0f);
  EXPECT_EQ(done, 1);
  // The handle now refers to a finished tween, so killing it again must not complete it twice.
  b.Kill(true);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedStopsQuietly) {
  int done = 0;
  tweens.Move(box.transform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++done; });
  Frames(1);
  // The box is gone after the next step, so from here on only the counter and the tween list are
  // looked at.
  e.scene().Destroy(box);
  Frames(20);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenTest, RotationTakesTheShortWay) {
  box.transform().SetEulerAngles({0, 350, 0});
  tweens.Rotate(box.transform(), engine::Quaternion::Euler({0, 10, 0}), 1.0f).SetEase(Ease::Linear);
  Frames(5);
  const float y = box.transform().eulerAngles().y;
  // Halfway along the 20 degrees from 350 to 10 lies 0, which rounding may turn into a value just
  // under 360. Hence both sides are accepted.
  EXPECT_TRUE(y < 1.0f || y > 359.0f) << y;  // through 0, not back through 180
}

TEST_F(TweenTest, ShakeEndsWhereItBegan) {
  box.transform().SetLocalPosition({1, 2, 3});
  tweens.ShakePosition(box.transform(), 1.0f, 3.0f);
  Frames(3);
  EXPECT_NE(box.transform().localPosition(), (Vector3{1, 2, 3}));
  Frames(10);
  // 13 steps are past the end of the shake. The comparison is exact, so the start position must be
  // put back as it was, without leftover offsets.
  EXPECT_EQ(box.transform().localPosition(), (Vector3{1, 2, 3}));
}

TEST_F(TweenTest, NumberReportsEveryValueAndTimeScaleZeroStopsIt) {
  std::vector<float> seen;
  tweens.Number(0, 10, 1.0f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
  Frames(3);
  e.time().timeScale = 0;
  Frames(10);
  // 3 + 10 steps give 13 reports: with the time scale at 0 the callback still runs every step but
  // keeps getting the value 3.
  ASSERT_EQ(seen.size(), 13u);
  EXPECT_NEAR(seen[2], 3.0f, 1e-3f);
  EXPECT_NEAR(seen.back(), 3.0f, 1e-3f);
  e.time().timeScale = 1;
  Frames(8);
  EXPECT_FLOAT_EQ(seen.back(), 10.0f);
}

TEST_F(TweenTest, TweensStartedFromACompletionRunFromTheNextStep) {
  bool second = false;
  tweens.Move(box.transform(), {1, 0, 0}, 0.1f).OnComplete([&] {
    // Started while the tweens are being stepped. It must wait for the next step, or the box would
    // already be on its way to 2 when the first check expects 1.
    tweens.Move(box.transform(), {2, 0, 0}, 0.1f).SetEase(Ease::Linear).OnComplete([&] { second = true; });
  });
  Frames(1);
  EXPECT_FLOAT_EQ(box.transform().position().x, 1.0f);
  EXPECT_FALSE(second);
  Frames(1);
  EXPECT_TRUE(second);
}

}  // namespace
