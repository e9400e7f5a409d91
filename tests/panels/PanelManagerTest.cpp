// The panel manager: start-up cover and HUD, the Normal-layer rule and its re-run after a
// close, one instance per class, fresh panels after a close, and the tips' own hiding.
#include <gtest/gtest.h>

#include "game/ui/PanelGuidance.h"
#include "game/ui/PanelLoading.h"
#include "game/ui/PanelMain.h"
#include "game/ui/PanelShop.h"
#include "game/ui/PanelTips.h"
#include "engine/core/Log.h"
#include "engine/ui/UiDrawList.h"
#include "panels/PanelFixture.h"

namespace {

using game::panelLevel;

// The tests drive the UI manager by class and by name and read back two separate states: a panel
// is open while it is registered, and shown while it is also visible. Pausing ends only the
// second, whereas hiding ends both. Timed behaviour is checked by stepping game seconds to just
// before and just after the expected moment. Objects of closed panels are destroyed at the end of
// a frame, so tests that look for their absence step one first. This panel names a template that
// does not exist, for the test of that case.
struct PanelNowhere final : game::BasePanel {
  static constexpr const char* kClassName = "PanelNowhere";
  PanelNowhere() { ABpath("Panel/PanelNowhere"); }
};

class PanelManager : public paneltest::PanelGame {};

TEST_F(PanelManager, StartUpShowsTheCoverThenTheHudAfterOnePointOneSeconds) {
  StartGame();
  EXPECT_TRUE(ui().IsPanelShown("PanelLoading"));
  EXPECT_FALSE(ui().IsPanelOpen("PanelMain"));
  Seconds(1.0);
  EXPECT_TRUE(ui().IsPanelShown("PanelLoading"));
  Seconds(0.15);
  EXPECT_TRUE(ui().IsPanelShown("PanelMain"));
  EXPECT_FALSE(ui().IsPanelOpen("PanelLoading"));
  Frames(1);
  // The cover's object went at the end of the frame: the HUD is the only Normal child.
  ASSERT_NE(ui().normalRoot(), nullptr);
  EXPECT_EQ(ui().normalRoot()->childCount(), 1);
  // Beside it, on its own layer, a new player's first steps in words.
  EXPECT_EQ(ui().openedPanels(), (std::vector<std::string>{"PanelMain", "PanelFirstSteps"}));
}

TEST_F(PanelManager, ANormalPanelHidesTheHudUntilTenthOfASecondAfterItCloses) {
  StartPlaying();
  ui().OpenPanel("PanelGuidance");
  EXPECT_FALSE(ui().IsPanelShown("PanelMain"));
  EXPECT_TRUE(ui().IsPanelShown("PanelGuidance"));
  // Any touch closes the hint.
  engine().input().SetMouseButton(0, true);
  Frames(1);
  engine().input().SetMouseButton(0, false);
  EXPECT_FALSE(ui().IsPanelOpen("PanelGuidance"));
  EXPECT_FALSE(ui().IsPanelShown("PanelMain"));
  // Closing the hint does not bring the HUD back directly. It is still hidden after 0.05 seconds
  // and visible after 0.15, on either side of the 0.1 second delay.
  Seconds(0.05);
  EXPECT_FALSE(ui().IsPanelShown("PanelMain"));
  Seconds(0.1);
  EXPECT_TRUE(ui().IsPanelShown("PanelMain"));
}

TEST_F(PanelManager, ShowingAnOpenPanelKeepsItsInstanceAndLayer) {
  StartPlaying();
  game::PanelShop* shop = ui().ShowPanel<game::PanelShop>(panelLevel::Window);
  ASSERT_NE(shop, nullptr);
  // Asking for another layer does not move a panel that is already open: the same pointer comes
  // back and the level stays Window.
  EXPECT_EQ(ui().ShowPanel<game::PanelShop>(panelLevel::Tips), shop);
  EXPECT_EQ(shop->level(), panelLevel::Window);
  EXPECT_EQ(ui().GetPanel<game::PanelShop>(), shop);
  // By name, the same instance.
  ui().OpenPanel("PanelShop");
  EXPECT_EQ(ui().GetPanel<game::PanelShop>(), shop);
  EXPECT_EQ(ui().GetPanel<game::PanelMain>()->gameObject()->transform().parent()->gameObject().name(), "Normal");
  EXPECT_EQ(shop->gameObject()->transform().parent()->gameObject().name(), "Window");
}

TEST_F(PanelManager, AClosedPanelComesBackAsANewOne) {
  StartPlaying();
  ui().ShowPanel<game::PanelShop>(panelLevel::Window);
  // A handle, not the address: the allocator may hand the freed memory to the new panel.
  const engine::GameObjectRef first(ui().GetPanel<game::PanelShop>()->gameObject());
  ui().HidePanel<game::PanelShop>();
  EXPECT_EQ(ui().GetPanel<game::PanelShop>(), nullptr);
  Frames(1);
  // The manager forgets the panel at once, but its object lives until the frame ends, so the
  // handle is tested only after a frame.
  EXPECT_FALSE(first);
  game::PanelShop* again = ui().ShowPanel<game::PanelShop>(panelLevel::Window);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(engine::GameObjectRef(again->gameObject()) == first);
  EXPECT_EQ(again->persons().size(), 3u);
  // Closing and pausing what is not open does nothing.
  ui().HidePanel("PanelRanking");
  ui().PausePanel("PanelRanking");
  EXPECT_EQ(ui().GetPanelNamed("PanelRanking"), nullptr);
}

TEST_F(PanelManager, AMissingTemplateLeavesAnEmptyRegisteredPanel) {
  StartPlaying();
  // The capture has to exist before ShowPanel, or the message about the template would be missed.
  engine::LogCapture log;
  PanelNowhere* p = ui().ShowPanel<PanelNowhere>(panelLevel::Window);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->gameObject(), nullptr);
  EXPECT_TRUE(log.Contains("UIManager __Createpanel :Panel/PanelNowhere is not find"));
  EXPECT_TRUE(ui().IsPanelOpen("PanelNowhere"));
  // Hiding has to work without a game object too, since this panel was registered with none.
  ui().HidePanel<PanelNowhere>();
  EXPECT_FALSE(ui().IsPanelOpen("PanelNowhere"));
}

TEST_F(PanelManager, TipsHideAfterTwoSecondsAndAnEarlierHideIsNotCancelled) {
  StartPlaying();
  ui().ShowTips("第一条");
  EXPECT_TRUE(ui().IsPanelShown("PanelTips"));
  EXPECT_EQ(TextOf("PanelTips", "Panel/Window/Text"), "第一条");
  // The first tip's hide falls due at 2.0 seconds and the second tip comes at 1.5. At 1.95 the
  // panel is still shown; at 2.05 it is paused, although the second tip has been up for only 0.55
  // seconds.
  Seconds(1.5);
  ui().ShowTips("第二条");
  EXPECT_EQ(TextOf("PanelTips", "Panel/Window/Text"), "第二条");
  Seconds(0.45);
  EXPECT_TRUE(ui().IsPanelShown("PanelTips"));
  Seconds(0.1);
  // Paused by the first tip's hide, not closed.
  EXPECT_FALSE(ui().IsPanelShown("PanelTips"));
  EXPECT_TRUE(ui().IsPanelOpen("PanelTips"));
  ui().ShowTips("第三条");
  EXPECT_TRUE(ui().IsPanelShown("PanelTips"));
}

TEST_F(PanelManager, EveryPanelRendersThroughTheUiDrawList) {
  StartPlaying();
  const char* panels[] = {"PanelShop",    "PanelMessage",     "PanelRanking",  "PanelGameSetting",
                          "PanelFeedback", "PanelAD",         "PanelBrokenTips", "PanelTips"};
  for (const char* name : panels) {
    ui().OpenPanel(name);
    ASSERT_TRUE(ui().IsPanelShown(name)) << name;
    std::vector<engine::UiDrawItem> items;
    engine::BuildUiDrawList(engine().scene(), {1080, 2248}, items);
    int texts = 0;
    for (const auto& i : items) texts += i.kind == engine::UiDrawItem::Kind::Text;
    EXPECT_GT(items.size(), 6u) << name;
    EXPECT_GT(texts, 0) << name;
    // Each panel is hidden before the next one opens, so its items cannot add to the next count.
    ui().HidePanel(name);
    Frames(1);
  }
}

}  // namespace
