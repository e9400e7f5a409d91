// The time-away panel over a running game and its settings switch.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "PanelFixture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/AwayProgress.h"
#include "game/ui/PanelAway.h"

namespace {

// Takes the time-away panel through its progress, summary and closed states over a running game,
// then checks that the settings switch decides whether away time counts. Find looks below
// PanelAway on its own AwayCanvas, and Text reads a label through it. PointOn turns a widget into
// a screen point by hit-testing, so an empty result also tells that the widget is covered. In the
// second test the panel's switch and AwayProgress meet only in the engine's store.
class AwayPanel : public paneltest::PanelGame {
 protected:
  engine::GameObject* Find(const char* path) {
    engine::GameObject* canvas = engine().scene().Find("AwayCanvas");
    engine::Transform* t = canvas ? canvas->transform().Find(std::string("PanelAway/") + path) : nullptr;
    return t ? &t->gameObject() : nullptr;
  }
  std::string Text(const char* path) {
    engine::GameObject* g = Find(path);
    // The marker makes a wrong path fail as a readable text mismatch instead of a null access.
    return g && g->GetComponent<engine::Text>() ? g->GetComponent<engine::Text>()->text : "<missing>";
  }
  // Screen centre of a widget, found by hit-testing a grid of points.
  std::optional<engine::Vector2> PointOn(engine::GameObject* target) {
    // Returns the first grid point that hits the target, scanning x within each y. Points lie 16
    // pixels apart, so a smaller widget can fall between them.
    for (float y = 0; y < 2248; y += 16) {
      for (float x = 0; x < 1080; x += 16) {
        // Walking up the parents lets a hit on a child, such as a button's label, count as a hit
        // on the button.
        for (engine::GameObject* g = engine::EventSystem::TopHit({x, y}); g;
             g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
          if (g == target) return engine::Vector2{x, y};
        }
      }
    }
    return std::nullopt;
  }
};

TEST_F(AwayPanel, ShowsTheProgressThenTheSummaryAndTheSkipButtonTakesPressesOverEverything) {
  StartPlaying();
  game::PanelAway panel(engine());
  ASSERT_TRUE(panel.valid());
  panel.ShowProgress(0.25, 1800, 7200);
  EXPECT_FLOAT_EQ(Find("Panel/Window/Bar/Fill")->GetComponent<engine::Image>()->fillAmount, 0.25f);
  EXPECT_EQ(Text("Panel/Window/Time"), "离开了 2小时00分，已模拟 30分00秒");
  EXPECT_FALSE(Find("Panel/Window/Summary")->activeSelf());
  // The skip button is the top-most widget where it stands; the shade covers the HUD.
  const auto skip = PointOn(Find("Panel/Window/btnSkip"));
  ASSERT_TRUE(skip.has_value());
  EXPECT_TRUE(panel.HitsSkip(*skip));
  EXPECT_FALSE(panel.HitsSkip({20, 20}));
  EXPECT_FALSE(PointOn(Widget("PanelMain", "Panel/btnSetting")).has_value());

  game::AwaySummary s;
  s.seconds = 7200;
  s.floorsBuilt = 18;
  s.money = 2283120;
  s.prosperity = 1040;
  s.disasters = 23;
  s.floorsBroken = 29;
  panel.ShowSummary(s);
  EXPECT_TRUE(Find("Panel/Window/Summary")->activeSelf());
  EXPECT_EQ(Text("Panel/Window/Summary/Floors/Value"), "18");
  // 2283120 / 10000 = 228.312, shown with two decimals.
  EXPECT_EQ(Text("Panel/Window/Summary/Money/Value"), "228.31W");
  EXPECT_EQ(Text("Panel/Window/Summary/Prosperity/Value"), "1040");
  EXPECT_EQ(Text("Panel/Window/Summary/Disasters/Value"), "23");
  EXPECT_EQ(Text("Panel/Window/Summary/Broken/Value"), "29");
  EXPECT_FALSE(panel.HitsSkip(*skip));  // the skip button made way for the OK button
  EXPECT_FALSE(panel.closed());
  ASSERT_TRUE(Click(Find("Panel/Window/btnOk")));
  EXPECT_TRUE(panel.closed());
}

TEST_F(AwayPanel, TheSettingsSwitchTurnsTheReplayOffAndOnAgain) {
  StartPlaying();
  ui().OpenPanel("PanelGameSetting");
  EXPECT_TRUE(Shown("PanelGameSetting", "Panel/middleBG/awayIcon/openImg"));  // on by default
  ASSERT_TRUE(Click("PanelGameSetting", "Panel/middleBG/awayIcon/btnAway"));
  // The fallback is 1, so a 0 can only come from a stored value.
  EXPECT_EQ(engine().store().GetInt(game::AwayProgress::kSwitchKey, 1), 0);
  EXPECT_TRUE(Shown("PanelGameSetting", "Panel/middleBG/awayIcon/closeImg"));
  engine().store().SetString(game::AwayProgress::kEndKey, "1000");
  // The end time 1000 lies 7200 s before 8200, yet the answer is 0 while the switch is off.
  EXPECT_EQ(game::AwayProgress::SecondsAway(engine().store(), 8200), 0);
  ASSERT_TRUE(Click("PanelGameSetting", "Panel/middleBG/awayIcon/btnAway"));
  EXPECT_TRUE(Shown("PanelGameSetting", "Panel/middleBG/awayIcon/openImg"));
  // The same end time counts again once the switch is on: 8200 - 1000 = 7200.
  EXPECT_EQ(game::AwayProgress::SecondsAway(engine().store(), 8200), 7200);
}

}  // namespace
