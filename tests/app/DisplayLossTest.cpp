// The display going away under a running game (its window killed or destroyed by another
// client, the X server ending): the game keeps what a quit keeps and ends with exit 0.
#include <gtest/gtest.h>

#include "WindowDriver.h"
#include "packs/LoopbackHttp.h"
#include "support/TempDir.h"

// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using testing_support::GameWindow;

constexpr float kStartButtonY = -300;  // 开始游戏

enum class Loss { KillClient, DestroyWindow, ServerEnds };

struct Case {
  const char* name;
  Loss loss;
};
// Shown by name in the test list.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DisplayLoss : public ::testing::TestWithParam<Case> {
 protected:
  testing_support::PrivateXServer display_;
  testing_support::TempDir dir_;
  std::unique_ptr<GameWindow> game_;
};

// What xdotool's windowkill does not cover: another client destroying the game's window
// (the drawable the GL driver still draws to).
bool DestroyWindowFromOutside(long window) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XDestroyWindow(d, static_cast<::Window>(window));
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}

TEST_P(DisplayLoss, TheGameSavesAndExitsCleanly) {
  if (const auto why = testing_support::NoXServer()) GTEST_SKIP() << *why;
  testing_support::LoopbackFileServer server(fs::path(SKYPERCH_SOURCE_ASSETS) / "StreamingAssets");
  game_ = std::make_unique<GameWindow>(dir_.path() / "data", dir_.path() / "config");
  GameWindow& game = *game_;
  game.WriteConfig(server.base());
  game.Launch();
  ASSERT_TRUE(game.WaitForWindow()) << game.log();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(game.PressUntilLogged(0, kStartButtonY, "当前平台是:")) << game.log();
  ASSERT_TRUE(game.Poll(20, [&] { return game.Stored("MyMoney").has_value(); })) << game.log();
  // A few frames of play in the main scene before the display goes.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_FALSE(game.StoredText("SessionEnd")) << "the session's end is only noted when it ends";

  switch (GetParam().loss) {
    case Loss::KillClient:
      ASSERT_TRUE(testing_support::Capture("xdotool windowkill " + std::to_string(game.window())));
      break;
    case Loss::DestroyWindow: ASSERT_TRUE(DestroyWindowFromOutside(game.window())); break;
    case Loss::ServerEnds: display_.Stop(); break;
  }
  EXPECT_EQ(game.WaitForExit(20), 0) << game.log();
  EXPECT_TRUE(fs::exists(game.dataDir() / "window.json")) << game.log();
  EXPECT_TRUE(game.StoredText("SessionEnd")) << "the session's end was not stored; " << game.log();
  EXPECT_EQ(game.Stored("MyMoney"), 500);
}

INSTANTIATE_TEST_SUITE_P(Ways, DisplayLoss,
                         ::testing::Values(Case{"WindowKilled", Loss::KillClient},
                                           Case{"WindowDestroyed", Loss::DestroyWindow},
                                           Case{"ServerEnds", Loss::ServerEnds}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
