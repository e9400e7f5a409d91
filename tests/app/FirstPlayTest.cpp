// A new player's start, in the real window under the X server: the plain game (no flags), its
// start screen pressed with real pointer events, into the main scene; skipping while the file
// server swallows requests; the window fitting the screen and keeping its place.
#include <gtest/gtest.h>

#include "WindowDriver.h"
#include "packs/LoopbackHttp.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameWindow;

// Places on the start-up canvas (reference units from its centre).
constexpr float kStartButtonY = -300;  // 开始游戏
constexpr float kSkipY = -200;         // the update panel's skip; alone in the middle while checking

#define SKIP_WITHOUT_X()                                                    \
  if (const auto why = testing_support::NoXServer()) GTEST_SKIP() << *why

class FirstPlay : public ::testing::Test {
 protected:
  GameWindow& Game() {
    if (!game_) game_ = std::make_unique<GameWindow>(dir_.path() / "data", dir_.path() / "config");
    return *game_;
  }
  // Fails the test with what the game said when it ended on its way.
  std::string Ended() { return "the game ended (exit " + std::to_string(Game().ExitCode()) + "):\n" + Game().log(); }
  bool InGame(double seconds) {
    return Game().Poll(seconds, [&] { return Game().Stored("MyMoney").has_value(); });
  }

  // Declared first, gone last: the games and their windows end before their display.
  testing_support::PrivateXServer display_;
  testing_support::TempDir dir_;
  std::unique_ptr<GameWindow> game_;
};

TEST_F(FirstPlay, PressingStartLeadsIntoTheGame) {
  SKIP_WITHOUT_X();
  // The file server holds what the package holds: the check finds nothing newer.
  testing_support::LoopbackFileServer server(fs::path(SKYPERCH_SOURCE_ASSETS) / "StreamingAssets");
  Game().WriteConfig(server.base());
  Game().Launch();
  ASSERT_TRUE(Game().WaitForWindow()) << Ended();
  // The start screen waits for the player.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(Game().Running()) << Ended();
  EXPECT_FALSE(Game().Stored("MyMoney"));
  ASSERT_TRUE(Game().PressUntilLogged(0, kStartButtonY, "当前平台是:")) << "开始游戏 took no press; " << Game().log();
  ASSERT_TRUE(InGame(20)) << "pressing 开始游戏 did not lead into the game; " << Game().log();
  EXPECT_EQ(Game().Stored("MyMoney"), 500);
  EXPECT_EQ(Game().Stored("MyBest"), 1);
  EXPECT_GE(server.Requests("/Version.txt"), 1);
  EXPECT_NE(Game().log().find("*************已是最新资源*************"), std::string::npos);
  EXPECT_EQ(Game().Quit(), 0) << Game().log();
}

TEST_F(FirstPlay, SkipGoesInWhileTheServerSwallowsTheCheck) {
  SKIP_WITHOUT_X();
  testing_support::SilentServer server;
  Game().WriteConfig(server.base());
  Game().Launch();
  ASSERT_TRUE(Game().WaitForWindow()) << Ended();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(Game().PressUntilLogged(0, kStartButtonY, "当前平台是:")) << "开始游戏 took no press; " << Game().log();
  // The check now waits on the server's version file.
  ASSERT_TRUE(Game().Poll(20, [&] { return server.connections() > 0; })) << Ended();
  ASSERT_FALSE(Game().Stored("MyMoney"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(Game().PressUntilLogged(0, kSkipY, "*************主动跳过更新*************")) << Game().log();
  // Well inside the client's 10 s connect and 30 s answer time-outs.
  ASSERT_TRUE(InGame(8)) << "skip did not lead into the game; " << Game().log();
  const std::string log = Game().log();
  EXPECT_NE(log.find("*************主动跳过更新*************"), std::string::npos);
  EXPECT_EQ(log.find("四、读取服务器“版本表”错误"), std::string::npos) << "skip waited for the time-out";
  EXPECT_EQ(Game().Quit(), 0) << Game().log();
}

TEST_F(FirstPlay, TheWindowFitsTheScreenAndKeepsItsPlace) {
  SKIP_WITHOUT_X();
  Game();  // holds the display from here on
  ASSERT_TRUE(testing_support::XServerAnswers());
  const auto screen = testing_support::Capture("xdotool getdisplaygeometry");
  ASSERT_TRUE(screen);
  int sw = 0, sh = 0;
  ASSERT_EQ(std::sscanf(screen->c_str(), "%d %d", &sw, &sh), 2);
  Game().WriteConfig("http://127.0.0.1:" + std::to_string(testing_support::ClosedLoopbackPort()) + "/");

  // First run: as large as the screen allows, portrait, centred.
  Game().Launch({"--after", "4"});
  ASSERT_TRUE(Game().WaitForWindow()) << Ended();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto first = Game().Geometry();
  ASSERT_TRUE(first);
  EXPECT_GE(first->x, 0);
  EXPECT_GE(first->y, 0);
  EXPECT_LE(first->x + first->width, sw);
  EXPECT_LE(first->y + first->height, sh);
  EXPECT_GT(first->height, first->width);
  EXPECT_NEAR(static_cast<double>(first->width) / first->height, 540.0 / 1124.0, 0.01);
  EXPECT_GE(first->height, sh - 80) << "not the largest size that fits";
  EXPECT_NEAR(first->x + first->width / 2, sw / 2, 2) << "not centred";
  // The player makes it smaller and moves it; the run ends by itself (--after).
  Game().Resize(300, 624);
  Game().Move(40, 30);
  ASSERT_EQ(Game().WaitForExit(15), 0) << Game().log();
  ASSERT_TRUE(fs::exists(Game().dataDir() / "window.json"));

  // Second run: where it was left.
  Game().Launch({"--after", "3"});
  ASSERT_TRUE(Game().WaitForWindow()) << Ended();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto second = Game().Geometry();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->x, 40);
  EXPECT_EQ(second->y, 30);
  EXPECT_EQ(second->width, 300);
  EXPECT_EQ(second->height, 624);
  ASSERT_EQ(Game().WaitForExit(15), 0) << Game().log();

  // A place that no longer fits (a smaller screen since) is not restored.
  std::ofstream(Game().dataDir() / "window.json") << R"({"x": 370, "y": -50, "width": 540, "height": 1124})";
  Game().Launch({"--after", "3"});
  ASSERT_TRUE(Game().WaitForWindow()) << Ended();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto third = Game().Geometry();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->x, first->x);
  EXPECT_EQ(third->y, first->y);
  EXPECT_EQ(third->height, first->height);
  EXPECT_EQ(Game().WaitForExit(15), 0) << Game().log();
}

}  // namespace
