// One press has one receiver: over every panel that shows a hint or a cover, a press lands
// on that panel alone and never also presses the HUD button, the shop card or the panel
// under it; a hint that goes at the next touch takes that touch itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/economy/DataManager.h"
#include "game/ui/PanelAway.h"
#include "panels/PanelFixture.h"

namespace {

class PressRouting : public paneltest::PanelGame {
 protected:
  // Counts the clicks of a button of an open panel.
  bool Watch(const std::string& panel, const std::string& path, int& clicks) {
    engine::GameObject* g = Widget(panel, path);
    engine::Button* b = g ? g->GetComponent<engine::Button>() : nullptr;
    if (!b) return false;
    b->AddListener(engine::CallbackKey::Tagged(&clicks, nullptr), [&clicks] { ++clicks; });
    return true;
  }
  // A press and release where the widget is, whatever lies on top of it.
  bool PressOver(const std::string& panel, const std::string& path) {
    engine::GameObject* g = Widget(panel, path);
    engine::Vector2 p;
    if (!g || !engine::UiScreenCenter(engine().scene(), engine::RectTransform::ScreenSize(), *g, p)) return false;
    engine::Input& in = engine().input();
    in.SetMousePosition(p);
    in.SetMouseButton(0, true);
    Frames(1);
    in.SetMouseButton(0, false);
    Frames(1);
    return true;
  }
  void Open(const std::string& panel) {
    if (panel == "PanelVideo") ui().ShowVideoCover(30);
    else if (panel == "PanelMessage") ui().OpenPanel(panel, game::panelLevel::Window);
    else ui().OpenPanel(panel);
    Frames(1);
  }
};

struct Under {
  const char* panel;  // the panel whose button lies under the cover
  const char* button;
};

// Every panel with a shade over the HUD, pressed where each HUD button lies.
TEST_F(PressRouting, ACoveringPanelKeepsEveryPressFromTheHudUnderIt) {
  const char* covers[] = {"PanelBrokenTips", "PanelAD", "PanelMessage", "PanelRanking", "PanelGameSetting",
                          "PanelFeedback", "PanelQuit", "PanelVideo"};
  const char* hudButtons[] = {"Panel/btnSetting", "Panel/btnRanking", "Panel/btnMessage", "Panel/btnTen",
                              "Panel/BtnCamvas"};
  StartPlaying(With({{"MyMoney", 100000}}));
  for (const char* cover : covers) {
    for (const char* button : hudButtons) {
      SCOPED_TRACE(std::string(cover) + " over " + button);
      Open(cover);
      ASSERT_TRUE(ui().IsPanelShown(cover));
      int clicks = 0;
      ASSERT_TRUE(Watch("PanelMain", button, clicks));
      ASSERT_TRUE(PressOver("PanelMain", button));
      EXPECT_EQ(clicks, 0);
      engine::GameObject* b = Widget("PanelMain", button);
      b->GetComponent<engine::Button>()->RemoveListener(engine::CallbackKey::Tagged(&clicks, nullptr));
      ui().HidePanel(cover);
      Seconds(0.2);
    }
  }
}

// The time-away panel stands outside the manager, over every layer: the HUD under it hears
// none of the presses on it either.
TEST_F(PressRouting, TheTimeAwayPanelKeepsEveryPressFromTheHud) {
  StartPlaying();
  game::PanelAway away(engine());
  ASSERT_TRUE(away.valid());
  away.ShowProgress(0.5, 60, 120);
  Frames(1);
  for (const char* button : {"Panel/btnSetting", "Panel/btnRanking", "Panel/btnMessage", "Panel/btnTen"}) {
    SCOPED_TRACE(button);
    int clicks = 0;
    ASSERT_TRUE(Watch("PanelMain", button, clicks));
    ASSERT_TRUE(PressOver("PanelMain", button));
    EXPECT_EQ(clicks, 0);
    Widget("PanelMain", button)->GetComponent<engine::Button>()->RemoveListener(engine::CallbackKey::Tagged(&clicks, nullptr));
  }
  EXPECT_EQ(ui().openedPanels(), (std::vector<std::string>{"PanelMain", "PanelFirstSteps"}));
}

// The shop's first-time hint: the first tap anywhere only takes the hint away; it neither
// hires, buys nor presses the HUD, and the money stays.
class ShopHint : public PressRouting, public ::testing::WithParamInterface<Under> {};

TEST_P(ShopHint, TakesTheFirstTapAlone) {
  const Under r = GetParam();
  StartPlaying(With({{"MyMoney", 500}}));
  Open("PanelShop");
  ASSERT_TRUE(Shown("PanelShop", "Panel/Guidance"));
  int clicks = 0;
  ASSERT_TRUE(Watch(r.panel, r.button, clicks));
  ASSERT_TRUE(PressOver(r.panel, r.button));
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(Shown("PanelShop", "Panel/Guidance"));
  EXPECT_TRUE(ui().IsPanelShown("PanelShop"));
  EXPECT_EQ(game::DataManager::Instance().GetGold(), 500);
  EXPECT_EQ(engine().store().GetInt("PersonB"), 0);
  // The next tap is the button's own.
  ASSERT_TRUE(PressOver(r.panel, r.button));
  EXPECT_EQ(clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(UnderTheHint, ShopHint,
                         ::testing::Values(Under{"PanelShop", "Panel/Recruit/BtnPersonB"},
                                           Under{"PanelShop", "Panel/Recruit/BtnPersonC"},
                                           Under{"PanelShop", "Panel/Science/BtnSkillsA/BtnBuy"},
                                           Under{"PanelShop", "Panel/BtnClose"},
                                           Under{"PanelMain", "Panel/btnSetting"},
                                           Under{"PanelMain", "Panel/btnTen"}));

// The guidance cover lies under the Window and Tips layers: a press on a panel there is that
// panel's alone and leaves the guidance up; a press on the cover closes it and nothing else.
TEST_F(PressRouting, TheGuidanceCoverClosesOnlyOnItsOwnPress) {
  StartPlaying(With({{"MyMoney", 500}, {"Guidance", 2}}));
  Open("PanelGuidance");
  Open("PanelShop");
  int hires = 0;
  ASSERT_TRUE(Watch("PanelShop", "Panel/Recruit/BtnPersonA", hires));
  ASSERT_TRUE(PressOver("PanelShop", "Panel/Recruit/BtnPersonA"));
  EXPECT_EQ(hires, 1);
  EXPECT_EQ(engine().store().GetInt("PersonA"), 1);
  EXPECT_TRUE(ui().IsPanelOpen("PanelGuidance")) << "the shop's press also closed the guidance";
  ui().HidePanel("PanelShop");
  Frames(1);
  engine::Input& in = engine().input();
  in.SetMousePosition({540, 300});
  in.SetMouseButton(0, true);
  Frames(1);
  in.SetMouseButton(0, false);
  Frames(1);
  EXPECT_FALSE(ui().IsPanelOpen("PanelGuidance"));
}

}  // namespace
