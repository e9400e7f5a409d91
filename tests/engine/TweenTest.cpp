// Tweens: easing, completion, pause, kill, targets that go away, shortest rotation, shake;
// skipped frames end them where stepping does, also after their clock changed mid-way.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "support/PlayFrames.h"

namespace {

using engine::Ease;
using engine::Vector3;

// Each test gets a fresh engine. The member order matters: tweens and box are references taken
// from e while the fixture is built, so e must be declared before both of them.
class TweenTest : public ::testing::Test {
 protected:
  // Steps of 0.1 s, so a one-second tween is halfway after 5 frames and at its end after 10.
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
  // Eleven steps in all, one past the end, so a completion called again on a later step would
  // raise done to 2.
  Frames(6);
  EXPECT_FLOAT_EQ(box.transform().position().x, 10.0f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tweens.Count(), 0u);
}

// A linear tween would stand at 5.0 after half the time; a place beyond 5.5 shows that the default
// curve is well ahead of it. The end must still be hit exactly.
TEST_F(TweenTest, DefaultEasingStartsFastAndEndsSlow) {
  tweens.Move(box.transform(), {10, 0, 0}, 1.0f);
  Frames(5);
  EXPECT_GT(box.transform().position().x, 5.5f);
  Frames(5);
  EXPECT_FLOAT_EQ(box.transform().position().x, 10.0f);
}

// From y = 2 to 4 the halfway place is 3. A start of 0 remembered from the creation would give 2
// instead.
TEST_F(TweenTest, StartValueIsTakenWhenTheTweenFirstRuns) {
  engine::Tween t = tweens.LocalMove(box.transform(), {0, 4, 0}, 1.0f).SetEase(Ease::Linear);
  box.transform().SetLocalPosition({0, 2, 0});  // moved after creation, before the first step
  Frames(5);
  EXPECT_NEAR(box.transform().localPosition().y, 3.0f, 1e-3f);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
  engine::Tween t = tweens.Move(box.transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
  Frames(2);
  t.Pause();
  // Two paused seconds are longer than the whole tween, so a clock that kept running would have
  // finished it. The 0.2 s already played must survive, leaving 0.8 s for the 8 frames after Play.
  Frames(20);
  EXPECT_NEAR(box.transform().position().x, 2.0f, 1e-3f);
  EXPECT_TRUE(t.IsActive());
  t.Play();
  Frames(8);
  EXPECT_FLOAT_EQ(box.transform().position().x, 10.0f);
}

// A plain Kill leaves the box where it is and drops the completion, while Kill(true) sets the end
// value and calls the completion at once, without a frame in between.
TEST_F(TweenTest, KillStopsOrJumpsToTheEnd) {
  int done = 0;
  engine::Tween a = tweens.Move(box.transform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++done; });
  Frames(1);
  a.Kill();
  Frames(20);
  EXPECT_LT(box.transform().position().x, 10.0f);
  EXPECT_EQ(done, 0);
  engine::Tween b = tweens.Scale(box.transform(), {3, 3, 3}, 1.0f).OnComplete([&] { ++done; });
  b.Kill(true);
  EXPECT_FLOAT_EQ(box.transform().localScale().x, 3.0f);
  EXPECT_EQ(done, 1);
  // The handle outlives its tween: a second Kill(true) on it must do nothing, or the completion
  // would count twice.
  b.Kill(true);
  EXPECT_EQ(done, 1);
}

// Losing the target removes the tween from the count without calling its completion, so code
// waiting for OnComplete hears nothing when the object goes first.
TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedStopsQuietly) {
  int done = 0;
  tweens.Move(box.transform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++done; });
  Frames(1);
  e.scene().Destroy(box);
  Frames(20);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(tweens.Count(), 0u);
}

// From 350 to 10 degrees is 20 degrees through 0, but 340 the other way. Halfway, the short path
// stands at 0 and the long one at 180. Rounding may leave the angle just under 360, hence the
// two-sided check.
TEST_F(TweenTest, RotationTakesTheShortWay) {
  box.transform().SetEulerAngles({0, 350, 0});
  tweens.Rotate(box.transform(), engine::Quaternion::Euler({0, 10, 0}), 1.0f).SetEase(Ease::Linear);
  Frames(5);
  const float y = box.transform().eulerAngles().y;
  EXPECT_TRUE(y < 1.0f || y > 359.0f) << y;  // through 0, not back through 180
}

TEST_F(TweenTest, ShakeEndsWhereItBegan) {
  box.transform().SetLocalPosition({1, 2, 3});
  tweens.ShakePosition(box.transform(), 1.0f, 3.0f);
  Frames(3);
  EXPECT_NE(box.transform().localPosition(), (Vector3{1, 2, 3}));
  // Thirteen steps pass the one-second end; the last offset must be taken off again, or repeated
  // shakes would let the object drift from its place.
  Frames(10);
  EXPECT_EQ(box.transform().localPosition(), (Vector3{1, 2, 3}));
}

// At time scale 0 the callback is still called on each step, with an unchanged value: 3 moving
// steps and 10 standing ones give 13 reports, the last still 3. Back at scale 1, 8 more steps
// reach 1.1 s and so the end value.
TEST_F(TweenTest, NumberReportsEveryValueAndTimeScaleZeroStopsIt) {
  std::vector<float> seen;
  tweens.Number(0, 10, 1.0f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
  Frames(3);
  e.time().timeScale = 0;
  Frames(10);
  ASSERT_EQ(seen.size(), 13u);
  EXPECT_NEAR(seen[2], 3.0f, 1e-3f);
  EXPECT_NEAR(seen.back(), 3.0f, 1e-3f);
  e.time().timeScale = 1;
  Frames(8);
  EXPECT_FLOAT_EQ(seen.back(), 10.0f);
}

// The completion adds a tween while the tweens are being stepped. The new one must not advance in
// that same step: x is still 1 after the first frame, and the second completion comes one frame
// later.
TEST_F(TweenTest, TweensStartedFromACompletionRunFromTheNextStep) {
  bool second = false;
  tweens.Move(box.transform(), {1, 0, 0}, 0.1f).OnComplete([&] {
    tweens.Move(box.transform(), {2, 0, 0}, 0.1f).SetEase(Ease::Linear).OnComplete([&] { second = true; });
  });
  Frames(1);
  EXPECT_FLOAT_EQ(box.transform().position().x, 1.0f);
  EXPECT_FALSE(second);
  Frames(1);
  EXPECT_TRUE(second);
}

// What changes a tween's clock after skipping has counted its end ahead.
struct ClockChange {
  const char* name;
  // In seconds. With a delay of 0, PlayClock makes no SetDelay call at all.
  float duration, delay;
  // Set before the tween is made; an entry in the list below may change it during play.
  float timeScale;
  // Done by waits at these game seconds, each given the tween.
  std::vector<std::pair<double, std::function<void(engine::Engine&, engine::Tween&)>>> at;
};

// Frames and places (in hex) of what happened, run frame by frame or skipping quiet frames.
std::vector<std::string> PlayClock(const ClockChange& c, bool skip, std::int64_t* framesRun) {
  engine::Engine e;
  e.time().timeScale = c.timeScale;
  engine::GameObject& icon = e.scene().CreateObject("icon");  // nothing reacts to its place
  std::vector<std::string> log;
  // The %a format writes a float's value without rounding, so equal lines mean the same frame and
  // the same place to the last bit, not merely a close one.
  const auto note = [&](const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s@%lld %a", what, static_cast<long long>(e.time().frameCount),
                  static_cast<double>(icon.transform().position().x));
    log.push_back(buf);
  };
  engine::Tween tw = e.tweens().Move(icon.transform(), {50, 0, 0}, c.duration).SetEase(Ease::Linear).OnComplete([&] {
    note("done");
  });
  if (c.delay > 0) tw.SetDelay(c.delay);
  // The waits keep references to tw and to the entries of c.at, so both must live until PlayFrames
  // has returned.
  for (const auto& [seconds, change] : c.at) {
    e.routines().Wait(seconds, [&e, &tw, &note, &change] {
      note("change");
      change(e, tw);
    });
  }
  testing_support::PlayFrames(e, 60 * 12, {.skip = skip, .simulated = true});
  // The final place is logged too, so a tween that moved on after its completion would show up.
  note("end");
  *framesRun = e.framesRun();
  return log;
}

TEST(TweenSkipping, ATweenWhoseClockChangesEndsInTheFrameSteppingEndsIt) {
  using Change = std::function<void(engine::Engine&, engine::Tween&)>;
  const Change pause = [](engine::Engine&, engine::Tween& t) { t.Pause(); };
  const Change play = [](engine::Engine&, engine::Tween& t) { t.Play(); };
  // Each change shifts an end that was already worked out. Paused at 0.5 s and played again at
  // 2.25 s, the 3 s tween still has 2.5 s to go and ends near 4.75 s, not at 3.
  const std::vector<ClockChange> cases = {
      {"paused and played again", 3.0f, 0, 1.0f, {{0.5, pause}, {2.25, play}}},
      {"its delay cut short", 1.0f, 6.0f, 1.0f, {{1.0, [](engine::Engine&, engine::Tween& t) { t.SetDelay(0.7f); }}}},
      {"a delay put in while it plays", 2.0f, 0, 1.0f, {{0.8, [](engine::Engine&, engine::Tween& t) { t.SetDelay(1.3f); }}}},
      {"time three times as fast", 6.0f, 0, 1.0f, {{1.0, [](engine::Engine& e, engine::Tween&) { e.time().timeScale = 3; }}}},
      {"time slowed during its delay", 1.0f, 2.0f, 1.0f, {{0.5, [](engine::Engine& e, engine::Tween&) { e.time().timeScale = 0.25f; }}}},
      {"real time under slow game time", 4.0f, 0, 0.5f, {{1.0, [](engine::Engine&, engine::Tween& t) { t.SetUnscaled(); }}}},
      {"back to game time", 3.0f, 0, 2.0f, {{0.4, [](engine::Engine&, engine::Tween& t) { t.SetUnscaled(); }}, {1.1, [](engine::Engine&, engine::Tween& t) { t.SetUnscaled(false); }}}},
  };
  for (const ClockChange& c : cases) {
    std::int64_t stepped = 0, skipped = 0;
    const std::vector<std::string> run = PlayClock(c, false, &stepped);
    const std::vector<std::string> skip = PlayClock(c, true, &skipped);
    EXPECT_EQ(skip, run) << c.name;
    // Two logs without a completion would also be equal, so at least one line must start with
    // "done@".
    EXPECT_TRUE(std::any_of(run.begin(), run.end(), [](const std::string& l) { return l.rfind("done@", 0) == 0; }))
        << c.name;
    // Most frames were only counted, so the ends were found ahead.
    EXPECT_LT(skipped * 4, stepped) << c.name;
  }
}

// Places, progress and what is left of tweens of things nobody sees, in hex, at a few
// moments and at the end; run frame by frame or skipping quiet frames.
using Scene = std::function<void(engine::Engine&, std::vector<engine::GameObject*>&, std::vector<engine::Tween>&)>;
// The scene function runs before the first frame and fills both lists; their order fixes the order
// of the values in each log line.
std::vector<std::string> PlayEnds(const Scene& setUp, bool skip, std::int64_t* framesRun) {
  engine::Engine e;
  std::vector<engine::GameObject*> things;
  std::vector<engine::Tween> made;
  std::vector<std::string> log;
  setUp(e, things, made);
  const auto note = [&](const char* when) {
    std::string line = std::string(when) + "@" + std::to_string(e.time().frameCount) + " left " +
                       std::to_string(e.tweens().Count());
    char buf[160];
    for (engine::GameObject* g : things) {
      const engine::Transform& t = g->transform();
      // These parts are the ones the scenes change: moves in x and y, turns about the y axis, and
      // scales that are the same on all axes, so z stands for them.
      std::snprintf(buf, sizeof buf, " | %a %a %a %a", static_cast<double>(t.localPosition().x),
                    static_cast<double>(t.localPosition().y), static_cast<double>(t.localRotation().y),
                    static_cast<double>(t.localScale().z));
      line += buf;
    }
    // Handles of ended tweens are read as well, so the elapsed time after the end must also agree
    // between the two ways of running.
    for (const engine::Tween& tw : made) {
      std::snprintf(buf, sizeof buf, " %a%s", static_cast<double>(tw.Elapsed()), tw.IsActive() ? "+" : "-");
      line += buf;
    }
    log.push_back(line);
  };
  // The moments fall between the ends. In the first scene the 0.7 s turn is over at 1.0 s while
  // the 1.9 s move still runs; at 1.25 s the shake is over but the delayed scale, due at 1.3 s, is
  // not. By 2.5 s all have ended.
  for (const double at : {0.5, 1.0, 1.25, 2.5}) e.routines().Wait(at, [&note] { note("wait"); });
  testing_support::PlayFrames(e, 60 * 4, {.skip = skip, .simulated = true});
  note("end");
  *framesRun = e.framesRun();
  return log;
}

TEST(TweenSkipping, ATweenWithNothingToCallAtItsEndEndsWithinASkip) {
  // Nothing but places to set: no frame needs to run.
  const Scene unheard = [](engine::Engine& e, std::vector<engine::GameObject*>& things, std::vector<engine::Tween>& made) {
    engine::GameObject& a = e.scene().CreateObject("a");
    engine::GameObject& b = e.scene().CreateObject("b");
    things = {&a, &b};
    made.push_back(e.tweens().Rotate(a.transform(), engine::Quaternion::Euler({0, 70, 0}), 0.7f));
    made.push_back(e.tweens().Move(a.transform(), {3, 1, 0}, 1.9f).SetEase(Ease::InOutQuad));
    made.push_back(e.tweens().Scale(b.transform(), {2, 2, 2}, 0.9f).SetDelay(0.4f));
    made.push_back(e.tweens().ShakePosition(b.transform(), 1.2f, 0.5f));
  };
  // Ends that are heard: a completion, and two moves of one thing taking turns.
  const Scene heard = [](engine::Engine& e, std::vector<engine::GameObject*>& things, std::vector<engine::Tween>& made) {
    engine::GameObject& a = e.scene().CreateObject("a");
    engine::GameObject& b = e.scene().CreateObject("b");
    things = {&a, &b};
    made.push_back(e.tweens().Rotate(a.transform(), engine::Quaternion::Euler({0, 40, 0}), 0.6f));
    // Here a is a reference, so the capture refers to the engine's object and stays valid after
    // this function has returned.
    made.push_back(e.tweens().Move(a.transform(), {3, 0, 0}, 1.1f).OnComplete([&a] {
      a.transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    }));
    // The later one sets the place while both play; the earlier one from the end of the other.
    made.push_back(e.tweens().LocalMove(b.transform(), {-3, 2, 0}, 2.2f));
    // It plays from 0.2 s to 1.2 s, inside the 2.2 s of the other move, so the reading at 1.25 s
    // comes just after the place has passed back to the earlier tween.
    made.push_back(e.tweens().LocalMove(b.transform(), {5, 0, 0}, 1.0f).SetEase(Ease::Linear).SetDelay(0.2f));
  };
  std::int64_t stepped = 0, skipped = 0;
  EXPECT_EQ(PlayEnds(unheard, true, &skipped), PlayEnds(unheard, false, &stepped));
  // The waits that write the log do not count as run frames, and the places they read must be up
  // to date although no frame ran.
  EXPECT_EQ(skipped, 0);
  EXPECT_EQ(PlayEnds(heard, true, &skipped), PlayEnds(heard, false, &stepped));
  // The completion and the change of turns need real frames, but fewer than a quarter of those
  // that stepping runs.
  EXPECT_GT(skipped, 0);
  EXPECT_LT(skipped * 4, stepped);
}

}  // namespace
