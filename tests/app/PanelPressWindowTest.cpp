// Presses in the real window, from the start screen, where a player meets them: the quit
// dialog keeps its 退出 while the broken-floors reminder falls due, the shop's first-time
// hint takes the first tap (no worker is hired by it), the reminder's 去维修 leads to the
// damage row far down a long message list, and an empty feedback form asks for the text.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>
#include <string>

#include "WindowDriver.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Capture;
using testing_support::GameWindow;

// Places on the canvas (reference units from its centre, y up).
constexpr float kStartButtonY = -300;                // 开始游戏
constexpr float kFirstRowX = 340, kFirstRowY = 503;  // the message list's first row button

// Where a widget of a panel template lies on a screen-filling canvas of the given width (in
// reference units, 2248 high), from the canvas centre, y up: the templates' own placement
// rules (anchors within the parent, pivot, position, size), so the test follows a layout
// that moves.
bool WidgetCentre(const std::string& templ, const std::string& path, float canvasWidth, float& x, float& y) {
  std::ifstream in(fs::path(SKYPERCH_SOURCE_ASSETS) / "Resources" / (templ + ".prefab"));
  if (!in) return false;
  nlohmann::json node = nlohmann::json::parse(in);
  float x0 = -canvasWidth / 2, y0 = -1124, w = canvasWidth, h = 2248;
  auto place = [&](const nlohmann::json& n) {
    for (const auto& c : n["components"]) {
      if (c["type"] != "RectTransform") continue;
      const float ax0 = c["anchorMin"][0], ay0 = c["anchorMin"][1], ax1 = c["anchorMax"][0], ay1 = c["anchorMax"][1];
      const float px = c["pivot"][0], py = c["pivot"][1];
      const float nw = (ax1 - ax0) * w + c["sizeDelta"][0].get<float>();
      const float nh = (ay1 - ay0) * h + c["sizeDelta"][1].get<float>();
      const float pivotX = x0 + w * (ax0 + (ax1 - ax0) * px) + c["anchoredPosition"][0].get<float>();
      const float pivotY = y0 + h * (ay0 + (ay1 - ay0) * py) + c["anchoredPosition"][1].get<float>();
      x0 = pivotX - px * nw, y0 = pivotY - py * nh, w = nw, h = nh;
    }
  };
  place(node);
  std::size_t from = 0;
  while (from <= path.size()) {
    const std::size_t slash = path.find('/', from);
    const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    const nlohmann::json* next = nullptr;
    for (const auto& c : node["children"]) {
      if (c["name"] == name) next = &c;
    }
    if (!next) return false;
    node = *next;
    place(node);
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  x = x0 + w / 2, y = y0 + h / 2;
  return true;
}

#define SKIP_WITHOUT_X() \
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
  // Clicks a widget of an open panel where its template puts it.
  bool ClickWidget(const std::string& templ, const std::string& path) {
    const auto g = Game().Geometry();
    float x = 0, y = 0;
    if (!g || g->height <= 0) return false;
    if (!WidgetCentre(templ, path, 2248.0f * static_cast<float>(g->width) / static_cast<float>(g->height), x, y)) {
      ADD_FAILURE() << "no " << path << " in " << templ;
      return false;
    }
    return Game().ClickCanvas(x, y);
  }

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
  // 退出 lies under where the reminder's 去维修 would come.
  ASSERT_TRUE(ClickWidget("Panel/PanelQuit", "Panel/Window/BtnQuit"));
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
  ASSERT_TRUE(ClickWidget("Panel/PanelShop", "Panel/Recruit/BtnPersonB"));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_EQ(Game().Stored("PersonB"), 0) << "the hint's tap hired worker B";
  EXPECT_EQ(Game().Stored("MyMoney"), 500);
  // The second one is the card's.
  ASSERT_TRUE(ClickWidget("Panel/PanelShop", "Panel/Recruit/BtnPersonB"));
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
  ASSERT_TRUE(ClickWidget("Panel/PanelBrokenTips", "Panel/Window/btnGoFixed"));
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

TEST_F(PanelPresses, AnEmptyFeedbackFormAsksForTheTextFirst) {
  SKIP_WITHOUT_X();
  Play({"--lang", "zh"});
  ASSERT_TRUE(ClickWidget("Panel/PanelMain", "Panel/btnSetting"));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  ASSERT_TRUE(ClickWidget("Panel/PanelGameSetting", "Panel/middleBG/btnFeedback"));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  // Nothing written: the form asks for it and stays.
  ASSERT_TRUE(ClickWidget("Panel/PanelFeedback", "window/btnSubmit"));
  EXPECT_TRUE(Game().Poll(3, [&] { return LogHas("请先写下你的意见或问题"); }))
      << "the empty form was not asked about; " << Game().log();
  EXPECT_FALSE(LogHas("提交成功")) << "an empty form was thanked for";
  // Written: thanked.
  ASSERT_TRUE(ClickWidget("Panel/PanelFeedback", "window/description"));
  ASSERT_TRUE(Key("type", "stairs-are-slow"));
  ASSERT_TRUE(ClickWidget("Panel/PanelFeedback", "window/btnSubmit"));
  EXPECT_TRUE(Game().Poll(3, [&] { return LogHas("提交成功"); })) << Game().log();
  EXPECT_EQ(Game().Quit(), 0) << Game().log();
}

}  // namespace
