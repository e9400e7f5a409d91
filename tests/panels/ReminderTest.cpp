// The broken-floors reminder comes every 30 s while floors wait for repair, but only onto
// the bare HUD: it waits while any other panel is open or a press is under way, steps aside
// for a panel the player opens, and takes no press in its first moment on screen.
#include <gtest/gtest.h>

#include <string>

#include "game/ui/PanelAway.h"
#include "game/ui/PanelBrokenTips.h"
#include "panels/PanelFixture.h"

namespace {

constexpr const char* kReminder = "PanelBrokenTips";

class Reminder : public paneltest::PanelGame {
 protected:
  // A low tower with broken floors: no customers come, so the 30 s tick reminds.
  void Start() { StartPlaying(With({{"CurLevel", 3}, {"BrokenLevel", 2}, {"MyMoney", 100000}})); }
  // Game time since the start of play.
  void Until(double t) { Seconds(t - elapsed_), elapsed_ = t; }
  void Open(const std::string& panel) {
    if (panel == "PanelMessage") ui().OpenPanel(panel, game::panelLevel::Window);
    else ui().OpenPanel(panel);
  }
  double elapsed_ = 1.3;  // StartPlaying's own time
};

TEST_F(Reminder, WaitsUntilNoOtherPanelIsOpen) {
  const char* panels[] = {"PanelQuit", "PanelGameSetting", "PanelShop", "PanelMessage",
                          "PanelRanking", "PanelFeedback", "PanelGuidance", "PanelAD"};
  Start();
  double t = 20;
  for (const char* panel : panels) {
    SCOPED_TRACE(panel);
    Until(t);
    Open(panel);
    // Past the next tick.
    Until(t + 15);
    EXPECT_FALSE(ui().IsPanelOpen(kReminder)) << "the reminder came over " << panel;
    EXPECT_TRUE(ui().IsPanelShown(panel));
    EXPECT_EQ(ui().pendingReminder(), kReminder);
    ui().HidePanel(panel);
    // The HUD is back 0.1 s after a Normal-layer panel; the reminder comes right after it.
    Until(t + 15.3);
    EXPECT_TRUE(ui().IsPanelShown(kReminder));
    ui().HidePanel(kReminder);
    t += 30;
  }
}

TEST_F(Reminder, TheQuitDialogKeepsItsQuitPress) {
  Start();
  Until(25);
  ui().Back();  // Esc on the bare HUD
  ASSERT_TRUE(ui().IsPanelShown("PanelQuit"));
  Until(32);
  ASSERT_FALSE(ui().IsPanelOpen(kReminder));
  ASSERT_TRUE(Click("PanelQuit", "Panel/Window/BtnQuit"));
  EXPECT_TRUE(engine().app().quitRequested);
  EXPECT_FALSE(ui().IsPanelOpen("PanelMessage"));
}

TEST_F(Reminder, ARepairMadeMeanwhileDropsTheWaitingReminder) {
  Start();
  Until(25);
  Open("PanelMessage");
  Until(32);
  ASSERT_EQ(ui().pendingReminder(), kReminder);
  engine().store().SetInt("BrokenLevel", 0);
  ui().HidePanel("PanelMessage");
  Until(33);
  EXPECT_FALSE(ui().IsPanelOpen(kReminder));
  EXPECT_TRUE(ui().pendingReminder().empty());
}

TEST_F(Reminder, StepsAsideForAPanelThePlayerOpensAndComesBackAfterIt) {
  Start();
  Until(32);
  ASSERT_TRUE(ui().IsPanelShown(kReminder));
  Open("PanelShop");
  Frames(2);
  EXPECT_FALSE(ui().IsPanelOpen(kReminder));
  EXPECT_TRUE(ui().IsPanelShown("PanelShop"));
  ui().HidePanel("PanelShop");
  Frames(2);
  EXPECT_TRUE(ui().IsPanelShown(kReminder));
  // Tips pass over it without moving it.
  ui().ShowTips("提示");
  EXPECT_TRUE(ui().IsPanelShown(kReminder));
}

TEST_F(Reminder, APressUnderWayAndAFirstMomentTapAreNotTaken) {
  Start();
  Until(29);
  // The player holds the joystick over the tick.
  engine::Input& in = engine().input();
  in.SetMousePosition({540, 400});
  in.SetMouseButton(0, true);
  Until(32);
  EXPECT_FALSE(ui().IsPanelOpen(kReminder));
  in.SetMouseButton(0, false);
  Frames(1);
  ASSERT_TRUE(ui().IsPanelShown(kReminder));
  // A tap right as it shows was aimed at what lay there before.
  ASSERT_TRUE(Click(kReminder, "Panel/Window/btnGoFixed"));
  EXPECT_TRUE(ui().IsPanelShown(kReminder));
  EXPECT_FALSE(ui().IsPanelOpen("PanelMessage"));
  Seconds(game::PanelBrokenTips::kSettleSeconds);
  ASSERT_TRUE(Click(kReminder, "Panel/Window/btnGoFixed"));
  EXPECT_FALSE(ui().IsPanelOpen(kReminder));
  EXPECT_TRUE(ui().IsPanelShown("PanelMessage"));
}

TEST_F(Reminder, WaitsBehindTheTimeAwayPanel) {
  Start();
  Until(25);
  {
    game::PanelAway away(engine());
    ASSERT_TRUE(away.valid());
    Until(32);
    EXPECT_FALSE(ui().IsPanelOpen(kReminder));
    EXPECT_EQ(ui().pendingReminder(), kReminder);
  }
  Frames(2);
  EXPECT_TRUE(ui().IsPanelShown(kReminder));
}

}  // namespace
