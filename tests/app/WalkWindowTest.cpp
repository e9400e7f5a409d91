// The builder's walk in the real window: keys held with xdotool, as a player holds them,
// walk him to the edge of the yard, where he stays however long the key is held.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "WindowDriver.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

using testing_support::Capture;
using testing_support::GameWindow;

class WalkInTheWindow : public ::testing::Test {
 protected:
  // Keyboard input goes to the window under the pointer (no window manager): the pointer
  // rests on the sky above the tower, where a key press lands in the game.
  bool PointAtTheWindow() {
    const auto g = game_->Geometry();
    if (!g) return false;
    return Capture("xdotool mousemove " + std::to_string(g->x + g->width / 2) + " " + std::to_string(g->y + g->height / 3))
        .has_value();
  }
  void Hold(const std::string& key, double seconds) {
    Capture("xdotool keydown " + key);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    Capture("xdotool keyup " + key);
  }

  testing_support::PrivateXServer display_;
  testing_support::TempDir dir_;
  std::unique_ptr<GameWindow> game_;
};

TEST_F(WalkInTheWindow, HeldKeysStopAtTheEdgeOfTheYard) {
  if (const auto why = testing_support::NoXServer()) GTEST_SKIP() << *why;
  game_ = std::make_unique<GameWindow>(dir_.path() / "data", dir_.path() / "config");
  game_->WriteConfig("http://127.0.0.1:" + std::to_string(testing_support::ClosedLoopbackPort()) + "/");
  game_->Launch({"--hot-update", "skip"});
  ASSERT_TRUE(game_->WaitForWindow()) << game_->log();
  ASSERT_TRUE(game_->Poll(30, [&] { return game_->Stored("MyMoney").has_value(); })) << game_->log();
  std::this_thread::sleep_for(std::chrono::seconds(2));  // past the loading cover
  ASSERT_TRUE(PointAtTheWindow());
  // From where he starts (-10, -5): west to the yard's edge at x -25, then south to z -18;
  // each key is held well past the edge.
  Hold("a", 3.0);
  EXPECT_TRUE(game_->Poll(3, [&] { return game_->log().find("walk: the builder is held at (-25.0, 0.0, -5.0)") != std::string::npos; }))
      << game_->log();
  Hold("s", 3.0);
  EXPECT_TRUE(game_->Poll(3, [&] { return game_->log().find("walk: the builder is held at (-25.0, 0.0, -18.0)") != std::string::npos; }))
      << game_->log();
  EXPECT_EQ(game_->Quit(), 0) << game_->log();
}

}  // namespace
