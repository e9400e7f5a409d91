// The money offer, the broken-floor reminder and the feedback form.
#include <gtest/gtest.h>

#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"
#include "game/ui/PanelAD.h"
#include "panels/PanelFixture.h"

namespace {

class SmallPanels : public paneltest::PanelGame {
 protected:
  // The desktop host reports a watched video at once (from its own thread).
  static game::GameOptions WithVideos(int level = 0) {
    game::GameOptions o = With({{"CurLevel", level}});
    o.platformHost = true;
    o.platform.videoSeconds = 0;
    return o;
  }
};

TEST_F(SmallPanels, AWatchedVideoPaysTheOfferAndClosesIt) {
  StartPlaying(WithVideos());
  ui().ShowPanel<game::PanelAD>(game::panelLevel::Window);
  EXPECT_EQ(TextOf("PanelAD", "Panel/Window/GetMoneyTxt"), "x1000");
  const int before = game::DataManager::Instance().GetGold();
  ASSERT_TRUE(Click("PanelAD", "Panel/Window/BtnGet"));
  ASSERT_TRUE(WaitFor([&] { return !ui().IsPanelOpen("PanelAD"); }));
  EXPECT_EQ(game::DataManager::Instance().GetGold(), before + 1000);
}

TEST_F(SmallPanels, TheOfferGrowsWithTheTowerAndItsCloseButtonGrantsNothing) {
  StartPlaying(WithVideos(5));
  const int level = game::MainManager::Instance().GetLevel();
  ui().ShowPanel<game::PanelAD>(game::panelLevel::Window);
  EXPECT_EQ(TextOf("PanelAD", "Panel/Window/GetMoneyTxt"), "x" + std::to_string(1000 * (level + 1)));
  const int before = game::DataManager::Instance().GetGold();
  ASSERT_TRUE(Click("PanelAD", "Panel/Window/BtnClose"));
  EXPECT_FALSE(ui().IsPanelOpen("PanelAD"));
  Seconds(0.5);
  EXPECT_EQ(game::DataManager::Instance().GetGold(), before);
}

TEST_F(SmallPanels, AnOfferWithoutAHostGrantsNothingAndStays) {
  StartPlaying();
  ui().ShowPanel<game::PanelAD>(game::panelLevel::Window);
  const int before = game::DataManager::Instance().GetGold();
  ASSERT_TRUE(Click("PanelAD", "Panel/Window/BtnGet"));
  Seconds(0.5);
  EXPECT_TRUE(ui().IsPanelShown("PanelAD"));
  EXPECT_EQ(game::DataManager::Instance().GetGold(), before);
}

TEST_F(SmallPanels, TheReminderLeadsToTheMessageList) {
  StartPlaying();
  ui().OpenPanel("PanelBrokenTips");
  EXPECT_EQ(ui().GetPanelNamed("PanelBrokenTips")->level(), game::panelLevel::Tips);
  ASSERT_TRUE(Click("PanelBrokenTips", "Panel/Window/btnGoFixed"));
  EXPECT_FALSE(ui().IsPanelOpen("PanelBrokenTips"));
  ASSERT_TRUE(ui().IsPanelShown("PanelMessage"));
  EXPECT_EQ(ui().GetPanelNamed("PanelMessage")->level(), game::panelLevel::Window);
  ui().OpenPanel("PanelBrokenTips");
  ASSERT_TRUE(Click("PanelBrokenTips", "Panel/Window/btnClose"));
  EXPECT_FALSE(ui().IsPanelOpen("PanelBrokenTips"));
}

TEST_F(SmallPanels, TheFeedbackFormThanksAndCloses) {
  game::GameOptions o = WithVideos();
  StartPlaying(o);
  ui().OpenPanel("PanelGameSetting");
  ASSERT_TRUE(Click("PanelGameSetting", "Panel/middleBG/btnFeedback"));
  ASSERT_TRUE(ui().IsPanelShown("PanelFeedback"));
  ASSERT_TRUE(Click("PanelFeedback", "window/title"));
  engine().input().AddText("标题");
  Frames(1);
  ASSERT_TRUE(Click("PanelFeedback", "window/btnSubmit"));
  EXPECT_FALSE(ui().IsPanelOpen("PanelFeedback"));
  EXPECT_TRUE(ui().IsPanelShown("PanelGameSetting"));
}

}  // namespace
