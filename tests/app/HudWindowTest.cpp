// The HUD's view and window controls in the real window under the X server, driven with
// real pointer and key events: a right-drag to the overview and a plain click back, and
// F11 into fullscreen and out, kept for the next start.
#include <gtest/gtest.h>

#include "WindowDriver.h"
#include "packs/LoopbackHttp.h"
#include "support/TempDir.h"

namespace {

using testing_support::GameWindow;

#define SKIP_WITHOUT_X()                                                    \
  if (const auto why = testing_support::NoXServer()) GTEST_SKIP() << *why

class HudWindow : public ::testing::Test {
 protected:
  GameWindow& Game() {
    if (!game_) game_ = std::make_unique<GameWindow>(dir_.path() / "data", dir_.path() / "config");
    return *game_;
  }
  std::string Ended() { return "the game ended (exit " + std::to_string(Game().ExitCode()) + "):\n" + Game().log(); }
  // Straight into the main scene, no server to ask.
  void Start() {
    Game().WriteConfig("http://127.0.0.1:" + std::to_string(testing_support::ClosedLoopbackPort()) + "/");
    Game().Launch({"--hot-update", "skip"});
    ASSERT_TRUE(Game().WaitForWindow()) << Ended();
    ASSERT_TRUE(Game().Poll(20, [&] { return Game().Stored("MyMoney").has_value(); })) << Ended();
    // The HUD is up 1.1 s after the loading cover.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }
  bool Logged(const std::string& fragment, int times, double seconds = 5) {
    return Game().Poll(seconds, [&] { return Game().LogCount(fragment) >= times; });
  }

  testing_support::PrivateXServer display_;
  testing_support::TempDir dir_;
  std::unique_ptr<GameWindow> game_;
};

TEST_F(HudWindow, APlainClickLeavesTheOverview) {
  SKIP_WITHOUT_X();
  Start();
  // The right button held and moved: the overview (a two-finger turn on a phone).
  ASSERT_TRUE(Game().Drag(3, -250, 150, 50, 150));
  ASSERT_TRUE(Logged("镜头:总览", 1)) << Game().log();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  // One click on the view, without moving: back to the close view.
  ASSERT_TRUE(Game().ClickCanvas(-250, 150));
  EXPECT_TRUE(Logged("镜头:近景", 1)) << "a plain click stayed in the overview; " << Game().log();
  EXPECT_EQ(Game().Quit(), 0) << Game().log();
}

TEST_F(HudWindow, F11SwitchesFullscreenAndTheChoiceIsKept) {
  SKIP_WITHOUT_X();
  Start();
  ASSERT_TRUE(Game().PressKey("F11"));
  ASSERT_TRUE(Logged("window fullscreen", 1)) << Game().log();
  EXPECT_TRUE(Game().Poll(5, [&] { return Game().Stored("Fullscreen") == 1; }));
  EXPECT_EQ(Game().Quit(), 0) << Game().log();
  // The next start opens fullscreen; F11 leaves it.
  Start();
  ASSERT_TRUE(Logged("window fullscreen", 2)) << Game().log();
  ASSERT_TRUE(Game().PressKey("F11"));
  EXPECT_TRUE(Logged("window back from fullscreen", 1)) << Game().log();
  EXPECT_TRUE(Game().Poll(5, [&] { return Game().Stored("Fullscreen") == 0; }));
  EXPECT_EQ(Game().Quit(), 0) << Game().log();
}

}  // namespace
