// The HUD as the player sees it: every widget clear of the others at any window shape in
// both languages, the disaster bar only where a disaster can come, on its own backing and
// with a countdown, a strike announced when it breaks floors, and amounts in the one format.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <fstream>
#include <optional>

#include "engine/ui/Image.h"
#include "engine/ui/UiRaycast.h"
#include "game/core/CommonHandle.h"
#include "game/core/MainManager.h"
#include "game/core/Texts.h"
#include "game/economy/DataManager.h"
#include "game/economy/DisasterHandle.h"
#include "game/presentation/AudioHandle.h"
#include "game/presentation/EffectHandle.h"
#include "game/presentation/ToolsManager.h"
#include "game/ui/PanelMain.h"
#include "panels/PanelFixture.h"

namespace {

using game::DisType;
using game::Language;

struct Box {
  engine::Vector2 min, max;
};

class HudLayout : public paneltest::PanelGame {
 protected:
  game::PanelMain& main() { return *ui().GetPanel<game::PanelMain>(); }
  void StopGame() { session_.reset(); }
  // Every text named `name` under a panel, shown or not.
  std::vector<const engine::Text*> TextsNamed(const std::string& panel, const std::string& name) {
    std::vector<const engine::Text*> out;
    const game::BasePanel* p = ui().GetPanelNamed(panel);
    std::vector<engine::Transform*> stack;
    if (p && p->gameObject()) stack.push_back(&p->gameObject()->transform());
    while (!stack.empty()) {
      engine::Transform* t = stack.back();
      stack.pop_back();
      const auto* text = t->gameObject().GetComponent<engine::Text>();
      if (text && t->gameObject().name() == name && t->gameObject().activeInHierarchy()) out.push_back(text);
      for (engine::Transform* c : t->children()) stack.push_back(c);
    }
    return out;
  }
  std::optional<Box> BoxOf(const std::string& path) {
    engine::GameObject* g = Widget("PanelMain", path);
    if (!g || !g->activeInHierarchy()) return std::nullopt;
    Box b;
    if (!engine::UiScreenBox(engine().scene(), engine::RectTransform::ScreenSize(), *g, b.min, b.max)) return std::nullopt;
    return b;
  }
  static bool Overlap(const Box& a, const Box& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  }
  static bool Inside(const Box& in, const Box& out) {
    return in.min.x >= out.min.x - 0.5f && in.min.y >= out.min.y - 0.5f && in.max.x <= out.max.x + 0.5f &&
           in.max.y <= out.max.y + 0.5f;
  }
};

// Every widget the HUD can show at once (the debug ones and the channel's store button too).
const char* const kWidgets[] = {
    "Panel/Rocker/OutImg", "Panel/MoneyLabel",      "Panel/FlourishLabel", "Panel/FloorProgress",
    "Panel/btnSetting",    "Panel/btnRanking",      "Panel/btnMessage",    "Panel/BtnCamvas",
    "Panel/Disaster",      "Panel/Disaster/CurDis", "Panel/btnStairs",     "Panel/btnSuperStairs",
    "Panel/btnTen",        "Panel/btnVantor",       "Panel/BtnMoney",      "Panel/BtnResetFloor",
    "Panel/BtnDeleteAtAll", "Panel/InputField"};

TEST_F(HudLayout, EveryWidgetStaysClearOfTheOthersAtEveryWindowShape) {
  struct Size {
    int w, h;
  };
  // The smallest window, narrow and tall ones, the first size, landscape and a wide screen.
  const Size sizes[] = {{270, 400}, {270, 1000}, {400, 1000}, {540, 1124}, {1000, 600}, {1280, 1024}, {1920, 1080}};
  for (const Language lang : {Language::Chinese, Language::English}) {
    game::GameOptions o = With({{"CurLevel", 30}, {"MyMoney", 1234567}, {"MyParameter1", 98765}});
    o.language = lang;
    o.debugKeys = true;
    StartPlaying(std::move(o));
    main().SwitchStaird(true, true);
    // An arrival shows its picture under the bar for five seconds.
    ui().PanelMainBeginDis(DisType::B, 1);
    Seconds(1.2);
    // The store button of the channels that have one (hidden a second after the HUD opens).
    Widget("PanelMain", "Panel/btnVantor")->SetActive(true);
    for (const Size& s : sizes) {
      engine().app().screen = {s.w, s.h, 160};
      Frames(1);
      const std::string where = std::string(game::Texts::Code(lang)) + " " + std::to_string(s.w) + "x" + std::to_string(s.h);
      const Box screen{{0, 0}, {static_cast<float>(s.w), static_cast<float>(s.h)}};
      std::vector<std::pair<std::string, Box>> boxes;
      for (const char* w : kWidgets) {
        const auto b = BoxOf(w);
        ASSERT_TRUE(b) << w << " is not on screen at " << where;
        EXPECT_TRUE(Inside(*b, screen)) << w << " leaves the window at " << where;
        boxes.push_back({w, *b});
      }
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
          // The arrival's picture belongs to the bar it hangs from.
          if (boxes[j].first.rfind(boxes[i].first + "/", 0) == 0) continue;
          EXPECT_FALSE(Overlap(boxes[i].second, boxes[j].second))
              << boxes[i].first << " overlaps " << boxes[j].first << " at " << where;
        }
      }
    }
    StopGame();
  }
}

TEST_F(HudLayout, TheDisasterBarShowsOnlyWhereADisasterCanComeWithItsCountdown) {
  const int first = game::CommonHandle::DisBeginA;
  struct Case {
    int level;
    bool shown;
  };
  for (const Case c : {Case{0, false}, Case{first - 1, false}, Case{first, true}, Case{40, true}}) {
    StartPlaying(With({{"CurLevel", c.level}}));
    // The first draw comes 3 s after the start; its disaster strikes 300 s later.
    Seconds(3);
    EXPECT_EQ(Shown("PanelMain", "Panel/Disaster"), c.shown) << "level " << c.level;
    if (c.shown) {
      ASSERT_EQ(main().disItems().size(), 1u);
      const double arrival = main().disItems()[0].arrival;
      // Drawn 3 s after the start, 1.3 s ago: it strikes 300 s after its draw.
      EXPECT_NEAR(arrival - engine().time().time, 300 - 1.3, 0.05);
      // The time left is rounded up: 287.4 s reads 4:48, 59.6 s reads 1:00.
      for (const auto& [left, text] : {std::pair{287.4, "4:48"}, std::pair{59.6, "1:00"}, std::pair{0.4, "0:01"}}) {
        Seconds(arrival - left - engine().time().time);
        EXPECT_EQ(TextOf("PanelMain", "Panel/Disaster/Count"), text) << "level " << c.level;
      }
      // The label and the countdown read on their own backing, not on the sky.
      const auto bar = BoxOf("Panel/Disaster");
      ASSERT_TRUE(bar);
      for (const char* part : {"Panel/Disaster/Label", "Panel/Disaster/Count"}) {
        const auto b = BoxOf(part);
        ASSERT_TRUE(b) << part;
        EXPECT_TRUE(Inside(*b, *bar)) << part << " sticks out of the bar's backing";
      }
      const auto* backing = Widget("PanelMain", "Panel/Disaster")->GetComponent<engine::Image>();
      ASSERT_NE(backing, nullptr);
      EXPECT_GE(backing->color.a, 0.5f);
      const float r = backing->color.r, g = backing->color.g, b = backing->color.b;
      EXPECT_LT(0.2126f * r + 0.7152f * g + 0.0722f * b, 0.35f) << "the backing is too light for its white text";
    }
    StopGame();
  }
}

TEST_F(HudLayout, AStrikeThatBreaksFloorsIsAnnouncedWithEffectAndSound) {
  // A tower of 30 floors, none broken: the first draw at 3 s strikes at 303 s.
  StartPlaying(With({{"CurLevel", 30}}));
  Seconds(3);
  ASSERT_EQ(main().disItems().size(), 1u);
  const DisType kind = main().disItems()[0].type;
  game::ToolsManager& tools = game::ToolsManager::Instance();
  const std::size_t effectsBefore = tools.GetEffectHandle()->TrackedCount();
  Seconds(300.1);
  const int broken = engine().store().GetInt("BrokenLevel");
  ASSERT_GT(broken, 0);
  // The toast names the disaster and the floors that broke.
  EXPECT_TRUE(ui().IsPanelShown("PanelTips"));
  EXPECT_EQ(TextOf("PanelTips", "Panel/Window/Text"), game::PanelMain::StrikeText(kind, 1, broken));
  // A flash on each broken floor (up to eight), gone once it has played.
  const std::size_t shown = static_cast<std::size_t>(std::min(broken, 8));
  EXPECT_EQ(tools.GetEffectHandle()->TrackedCount(), effectsBefore + shown);
  const game::AudioHandle* audio = tools.GetAudioHandle();
  ASSERT_NE(audio, nullptr);
  const int sound = game::DisasterHandle::SoundOf(kind);
  EXPECT_NE(std::find(audio->m_listCurIndex.begin(), audio->m_listCurIndex.end(), sound), audio->m_listCurIndex.end());
  Seconds(2);
  EXPECT_EQ(tools.GetEffectHandle()->TrackedCount(), effectsBefore);
}

TEST_F(HudLayout, StrikeTextsNameTheDisasterAndTheFloors) {
  struct Case {
    Language lang;
    DisType type;
    int first, last;
    const char* text;
  };
  const Case cases[] = {
      {Language::Chinese, DisType::A, 3, 5, "飓风来袭！3~5楼损坏"},
      {Language::Chinese, DisType::D, 7, 7, "陨石来袭！7楼损坏"},
      {Language::English, DisType::B, 1, 12, "Thunderstorm! Floors 1–12 broken"},
      {Language::English, DisType::C, 4, 4, "Earthquake! Floor 4 broken"},
  };
  for (const Case& c : cases) {
    game::GameOptions o;
    o.language = c.lang;
    StartGame(std::move(o));
    EXPECT_EQ(game::PanelMain::StrikeText(c.type, c.first, c.last), c.text);
    StopGame();
  }
  const std::pair<double, const char*> countdowns[] = {{0, "0:00"}, {0.2, "0:01"}, {59.5, "1:00"}, {300, "5:00"},
                                                       {61, "1:01"}, {5999.5, "100:00"}, {-3, "0:00"}};
  for (const auto& [s, text] : countdowns) EXPECT_EQ(game::PanelMain::CountdownText(s), text) << s;
}

// Every amount reads in the amount format, wherever it is shown and after it changes.
TEST_F(HudLayout, EveryAmountShownUsesTheAmountFormat) {
  struct Case {
    Language lang;
    const char *prosperity, *price, *reward, *offer;
  };
  const Case cases[] = {{Language::Chinese, "9.89W", "5.05W", "奖励金:1.7W", "x2.1W"},
                        {Language::English, "98.88K", "50.5K", "Reward 17K", "x21K"}};
  for (const Case& c : cases) {
    {
      std::ofstream out(dir_.path() / "msgData.json");
      out << R"({"list":[{"Type":1,"Icon":0,"MsgNum1":3,"MsgNum2":0,"Broken":0,"Busy":12,"Money":17000,"num":0}]})";
    }
    game::GameOptions o = With({{"MyParameter1", 98800}, {"PersonA", 25}, {"CurLevel", 20}});
    o.language = c.lang;
    StartPlaying(std::move(o));
    // Prosperity after a change reads as it did before, not as the raw count.
    game::DataManager::Instance().IncomeExpensesParameter1(84);
    EXPECT_EQ(TextOf("PanelMain", "Panel/FlourishLabel/Text"), c.prosperity);
    ui().OpenPanel("PanelShop");
    EXPECT_EQ(TextOf("PanelShop", "Panel/Recruit/BtnPersonA/TxtMoney"), c.price);
    ui().HidePanel("PanelShop");
    ui().OpenPanel("PanelMessage", game::panelLevel::Window);
    Frames(1);
    bool found = false;
    for (const engine::Text* t : TextsNamed("PanelMessage", "Txt2")) found = found || t->text == c.reward;
    std::string seen;
    for (const engine::Text* t : TextsNamed("PanelMessage", "Txt2")) seen += " [" + t->text + "]";
    EXPECT_TRUE(found) << "no message row reads " << c.reward << ";" << seen;
    ui().HidePanel("PanelMessage");
    ui().OpenPanel("PanelAD");
    EXPECT_EQ(TextOf("PanelAD", "Panel/Window/GetMoneyTxt"), c.offer);
    StopGame();
  }
}

}  // namespace

namespace {

// A landscape window shows every card whole, with its title larger than the plain height
// match (which draws a portrait layout's 2248 units into the window's few hundred pixels).
TEST_F(HudLayout, ALandscapeWindowShowsEveryCardWholeAndReadable) {
  struct Card {
    const char* panel;
    const char* card;
  };
  const Card cards[] = {{"PanelShop", "Panel"},          {"PanelMessage", "Panel/Window"},
                        {"PanelRanking", "Panel/Window"}, {"PanelGameSetting", "Panel/middleBG"},
                        {"PanelFeedback", "window"},      {"PanelQuit", "Panel/Window"},
                        {"PanelAD", "Panel/Window"},      {"PanelBrokenTips", "Panel/Window"}};
  for (const Language lang : {Language::Chinese, Language::English}) {
    game::GameOptions o;
    o.language = lang;
    StartPlaying(std::move(o));
    engine().app().screen = {1000, 600, 160};
    const Box screen{{0, 0}, {1000, 600}};
    for (const Card& c : cards) {
      SCOPED_TRACE(std::string(c.panel) + " " + game::Texts::Code(lang));
      ui().OpenPanel(c.panel);
      Frames(1);
      engine::GameObject* card = Widget(c.panel, c.card);
      ASSERT_NE(card, nullptr);
      Box b;
      ASSERT_TRUE(engine::UiScreenBox(engine().scene(), engine::RectTransform::ScreenSize(), *card, b.min, b.max));
      EXPECT_TRUE(Inside(b, screen)) << "the card leaves the window";
      // The card's title, 58 units high: at least 18 pixels.
      engine::GameObject* title = Widget(c.panel, std::string(c.card) + "/Title");
      ASSERT_NE(title, nullptr);
      Box t;
      ASSERT_TRUE(engine::UiScreenBox(engine().scene(), engine::RectTransform::ScreenSize(), *title, t.min, t.max));
      const float pixelsPerUnit = (t.max.y - t.min.y) / title->GetComponent<engine::RectTransform>()->rect().height;
      EXPECT_GE(58 * pixelsPerUnit, 18.0f);
      ui().HidePanel(c.panel);
      Frames(1);
    }
    StopGame();
  }
}

}  // namespace
