// Presses in the real window, from the start screen, where a player meets them: the quit
// dialog keeps its 退出 while the broken-floors reminder falls due, the shop's first-time
// hint takes the first tap (no worker is hired by it), and the reminder's 去维修 leads to
// the damage row far down a long message list.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "WindowDriver.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Capture;
using testing_support::GameWindow;

// Places on the canvas (reference units from its centre, y up).
constexpr float kStartButtonY = -300;          // 开始游戏
constexpr float kQuitX = 190, kQuitY = -70;    // the quit dialog's 退出
constexpr float kRepairX = 0, kRepairY = -20;  // the reminder's 去维修, which lies over 退出
constexpr float kCardBX = 0, kCardBY = 494;    // the shop's second worker card
constexpr float kFirstRowX = 340, kFirstRowY = 503;  // the message list's first row button

#define SKIP_WITHOUT_X()                                                    \
  if (const auto why = testing_support::NoXServer()) GTEST_SKIP() << *why

class PanelPresses : public ::testing::Test {
 protected:
  GameWindow& Game() {
    if (!game_) game_ = std::make_unique<GameWindow>(dir_.path() / "data", dir_.path() / "config");
    return *game_;
  }
  std::string Ended() { return "the game ended (exit " + std::to_string(Game().ExitCode()) + "):\n" + Game().log(); }
  // Offline (a closed loopback port), from the start screen into the game.
  void Play(const std::vector<std::string>& args) {
    Game().WriteConfig("http://127.0.0.1:" + std::to_string(testing_support::ClosedLoopbackPort()) + "/");
    Game().Launch(args);
    ASSERT_TRUE(Game().WaitForWindow()) << Ended();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(Game().PressUntilLogged(0, kStartButtonY, "当前平台是:")) << "开始游戏 took no press; " << Game().log();
    ASSERT_TRUE(Game().Poll(30, [&] { return Game().Stored("MyMoney").has_value(); })) << Ended();
    // The loading cover hands over to the HUD.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }
  // Keys go to the window under the pointer (no window manager on the test's display).
  bool Key(const std::string& action, const std::string& key) {
    return Capture("xdotool " + action + " " + key).has_value();
  }
  bool LogHas(const std::string& s) { return Game().log().find(s) != std::string::npos; }

  testing_support::PrivateXServer display_;
  testing_support::TempDir dir_;
  std::unique_ptr<GameWindow> game_;
};

TEST_F(PanelPresses, TheQuitDialogQuitsWhileTheBrokenFloorsReminderFallsDue) {
  SKIP_WITHOUT_X();
  // A low tower with broken floors: every 30 s of play the reminder falls due.
  Play({"--set", "CurLevel=3", "--set", "BrokenLevel=2"});
  // The pointer rests on the window, so Esc reaches the game: the quit dialog opens.
  ASSERT_TRUE(Game().ClickCanvas(0, 600));
  ASSERT_TRUE(Key("key", "Escape"));
  EXPECT_TRUE(Game().Poll(40, [&] { return LogHas("PanelBrokenTips waits for the open panels"); }))
      << "the reminder never fell due, or came over the quit dialog";
  ASSERT_TRUE(Game().Running()) << Ended();
  ASSERT_TRUE(Game().ClickCanvas(kQuitX, kQuitY));
  EXPECT_EQ(Game().WaitForExit(10), 0) << "退出 did not quit the game; " << Game().log();
  EXPECT_TRUE(LogHas("quit from the game"));
}

TEST_F(PanelPresses, TheShopHintTakesTheFirstTapAndTheCardTheSecond) {
  SKIP_WITHOUT_X();
  Play({});
  ASSERT_EQ(Game().Stored("MyMoney"), 500);
  // Walk up into the shop; it shows its first-time hint (and stores that it did).
  ASSERT_TRUE(Game().ClickCanvas(0, 600));
  ASSERT_TRUE(Key("keydown", "w"));
  const bool inShop = Game().Poll(8, [&] { return Game().Stored("Guidance") == 1; });
  Key("keyup", "w");
  ASSERT_TRUE(inShop) << "the builder never reached the shop; " << Game().log();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // The first tap over worker B's card only takes the hint away.
  ASSERT_TRUE(Game().ClickCanvas(kCardBX, kCardBY));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_EQ(Game().Stored("PersonB"), 0) << "the hint's tap hired worker B";
  EXPECT_EQ(Game().Stored("MyMoney"), 500);
  // The second one is the card's.
  ASSERT_TRUE(Game().ClickCanvas(kCardBX, kCardBY));
  EXPECT_TRUE(Game().Poll(3, [&] { return Game().Stored("PersonB") == 1; })) << Game().log();
  EXPECT_EQ(Game().Quit(), 0) << Game().log();
}

TEST_F(PanelPresses, TheRemindersRepairLeadsToTheDamageRowFarDownTheList) {
  SKIP_WITHOUT_X();
  // Half an hour of uncollected good business, the damage as the 15th message.
  fs::create_directories(Game().dataDir());
  {
    std::ofstream out(Game().dataDir() / "msgData.json");
    out << R"({"list":[)";
    for (int i = 0; i < 20; ++i) {
      if (i == 14) {
        out << R"({"Type":0,"Icon":0,"MsgNum1":1,"MsgNum2":3,"Broken":2,"Busy":-2,"Money":150,"num":0},)";
      } else {
        out << R"({"Type":1,"Icon":0,"MsgNum1":2,"MsgNum2":0,"Broken":0,"Busy":2,"Money":20,"num":0})"
            << (i < 19 ? "," : "");
      }
    }
    out << "]}";
  }
  Play({"--set", "CurLevel=4", "--set", "BrokenLevel=3", "--set", "MyMoney=1000"});
  // The reminder comes onto the bare HUD after 30 s of play; a player taps 去维修 when it is there.
  std::this_thread::sleep_for(std::chrono::seconds(32));
  ASSERT_TRUE(Game().Running()) << Ended();
  ASSERT_TRUE(Game().ClickCanvas(kRepairX, kRepairY));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  // The list opens on the damage row: its button repairs.
  ASSERT_TRUE(Game().ClickCanvas(kFirstRowX, kFirstRowY));
  EXPECT_TRUE(Game().Poll(3, [&] { return Game().Stored("BrokenLevel") == 1; }))
      << "the first row was not the repair; " << Game().log();
  EXPECT_EQ(Game().Quit(), 0) << Game().log();
  // The rest of the list keeps its order.
  const std::string file = testing_support::ReadText(Game().dataDir() / "msgData.json");
  EXPECT_EQ(file.find(R"("Type":0)"), std::string::npos) << file;
}

}  // namespace
