// The money offer, the broken-floor reminder and the feedback form.
#include <gtest/gtest.h>

#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"
#include "game/ui/PanelAD.h"
#include "engine/ui/InputField.h"
#include "game/core/Texts.h"
#include "game/ui/PanelBrokenTips.h"
#include "game/ui/PanelFirstSteps.h"
#include "game/economy/AwayProgress.h"
#include "game/ui/PanelAway.h"
#include "panels/PanelFixture.h"

namespace {

// Each test starts a session, opens one or more panels and drives them by clicks, keys or typed
// text, then checks which panels stay open and what happened to the gold. Rewards are measured as
// a difference from the gold read just before the click. Video results arrive later than the
// click, so tests that expect a payment poll with WaitFor, while tests that expect nothing let
// some time pass before they look again.
class SmallPanels : public paneltest::PanelGame {
 protected:
  // The desktop host reports a watched video at once (from its own thread).
  static game::GameOptions WithVideos(int level = 0) {
    // CurLevel sets the size of the offer, 1000 * (level + 1), so the default level 0 pays 1000.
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
  // Polled rather than checked right after the click, because the report comes from another
  // thread.
  ASSERT_TRUE(WaitFor([&] { return !ui().IsPanelOpen("PanelAD"); }));
  EXPECT_EQ(game::DataManager::Instance().GetGold(), before + 1000);
}

TEST_F(SmallPanels, AVideoThatPlaysOnPaysTheOfferClosedMeanwhileAndCoversTheScreen) {
  game::GameOptions o = WithVideos();
  // Long enough to look at the countdown twice. The label rounds up: 1.5 seconds left reads 2, and
  // after 0.6 more the remaining 0.9 reads 1.
  o.platform.videoSeconds = 1.5;
  StartPlaying(std::move(o));
  ui().ShowPanel<game::PanelAD>(game::panelLevel::Window);
  const int before = game::DataManager::Instance().GetGold();
  ASSERT_TRUE(Click("PanelAD", "Panel/Window/BtnGet"));
  // The placeholder plays over everything and counts down; the offer cannot be taken twice.
  EXPECT_TRUE(ui().IsPanelShown("PanelVideo"));
  EXPECT_EQ(TextOf("PanelVideo", "Panel/Window/Text"), "2秒后获得奖励");
  // Click fails here because the video panel covers the button, which is what stops a second video
  // for the same offer.
  EXPECT_FALSE(Click("PanelAD", "Panel/Window/BtnGet"));
  Seconds(0.6);
  EXPECT_EQ(TextOf("PanelVideo", "Panel/Window/Text"), "1秒后获得奖励");
  // Closed while the video plays (a host's own screen may let it): the video still pays.
  ui().HidePanel("PanelAD");
  ASSERT_TRUE(WaitFor([&] { return game::DataManager::Instance().GetGold() == before + 1000; }));
  EXPECT_FALSE(ui().IsPanelOpen("PanelVideo"));
  // A second payment arriving late would show up in this extra half second.
  Seconds(0.5);
  EXPECT_EQ(game::DataManager::Instance().GetGold(), before + 1000);
}

TEST_F(SmallPanels, TheBackKeyClosesTheTopPanelThenAsksBeforeQuitting) {
  StartPlaying();
  // One full key stroke: a frame with the key down and a frame with it up, so that the next call
  // counts as a new press.
  auto esc = [&] {
    engine().input().SetKey(engine::KeyCode::Escape, true);
    Frames(1);
    engine().input().SetKey(engine::KeyCode::Escape, false);
    Frames(1);
  };
  // The form is opened last and so lies on top; the first Esc has to take it and leave the
  // settings, the second takes the settings and must not ask about quitting yet.
  ui().OpenPanel("PanelGameSetting");
  ui().OpenPanel("PanelFeedback");
  esc();
  EXPECT_FALSE(ui().IsPanelOpen("PanelFeedback"));
  EXPECT_TRUE(ui().IsPanelOpen("PanelGameSetting"));
  esc();
  EXPECT_FALSE(ui().IsPanelOpen("PanelGameSetting"));
  EXPECT_FALSE(ui().IsPanelOpen("PanelQuit"));
  // On the bare HUD it asks; Esc again or "取消" keeps playing.
  esc();
  EXPECT_TRUE(ui().IsPanelShown("PanelQuit"));
  esc();
  EXPECT_FALSE(ui().IsPanelOpen("PanelQuit"));
  // Asks once more, this time to leave through the cancel button instead of the key.
  esc();
  ASSERT_TRUE(Click("PanelQuit", "Panel/Window/BtnCancel"));
  Frames(1);
  EXPECT_FALSE(ui().IsPanelOpen("PanelQuit"));
  EXPECT_TRUE(ui().IsPanelOpen("PanelMain"));
  EXPECT_FALSE(engine().app().quitRequested);
  esc();
  ASSERT_TRUE(Click("PanelQuit", "Panel/Window/BtnQuit"));
  // Quitting is only a flag on the app, so the test can read it and the process goes on.
  EXPECT_TRUE(engine().app().quitRequested);
}

// The time-away summary lies over everything: Esc closes it, and never reaches the panels
// under it (it used to open the quit dialog hidden beneath the summary).
TEST_F(SmallPanels, TheBackKeyClosesTheAwaySummaryAndNothingUnderIt) {
  StartPlaying();
  auto esc = [&] {
    engine().input().SetKey(engine::KeyCode::Escape, true);
    Frames(1);
    engine().input().SetKey(engine::KeyCode::Escape, false);
    Frames(1);
  };
  game::PanelAway away(engine());
  ASSERT_TRUE(away.valid());
  // While the replay runs the wait is skipped by Esc elsewhere; the panels below stay shut.
  esc();
  EXPECT_FALSE(away.closed());
  EXPECT_FALSE(ui().IsPanelOpen("PanelQuit"));
  // The same key that did nothing a moment ago closes the panel once the summary is up.
  away.ShowSummary(game::AwaySummary{600, 2, 5000, 300, 1, 6});
  esc();
  EXPECT_TRUE(away.closed());
  // Only the bare HUD is under the summary, where an Esc that got through would open the quit
  // dialog.
  EXPECT_FALSE(ui().IsPanelOpen("PanelQuit"));
}

TEST_F(SmallPanels, TheBackKeyWaitsForAPlayingVideo) {
  game::GameOptions o = WithVideos();
  // The video has to be still playing when the key goes down; with the 0 seconds of WithVideos it
  // could already be over.
  o.platform.videoSeconds = 1;
  StartPlaying(std::move(o));
  ui().ShowPanel<game::PanelAD>(game::panelLevel::Window);
  ASSERT_TRUE(Click("PanelAD", "Panel/Window/BtnGet"));
  engine().input().SetKey(engine::KeyCode::Escape, true);
  Frames(1);
  engine().input().SetKey(engine::KeyCode::Escape, false);
  // Without the video, Esc would have closed the offer as the top panel. Here both stay until the
  // video ends by itself.
  EXPECT_TRUE(ui().IsPanelOpen("PanelAD"));
  EXPECT_TRUE(ui().IsPanelOpen("PanelVideo"));
  ASSERT_TRUE(WaitFor([&] { return !ui().IsPanelOpen("PanelAD"); }));
  EXPECT_FALSE(ui().IsPanelOpen("PanelVideo"));
}

TEST_F(SmallPanels, TheOfferGrowsWithTheTowerAndItsCloseButtonGrantsNothing) {
  StartPlaying(WithVideos(5));
  // The expected amount follows the level the game reports, not the number passed in; a level of 5
  // gives x6000.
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
  // Default options, without the platformHost that WithVideos turns on, so no video can be
  // reported as watched.
  StartPlaying();
  ui().ShowPanel<game::PanelAD>(game::panelLevel::Window);
  const int before = game::DataManager::Instance().GetGold();
  ASSERT_TRUE(Click("PanelAD", "Panel/Window/BtnGet"));
  Seconds(0.5);
  EXPECT_TRUE(ui().IsPanelShown("PanelAD"));
  EXPECT_EQ(game::DataManager::Instance().GetGold(), before);
}

TEST_F(SmallPanels, TheReminderLeadsToTheMessageList) {
  StartPlaying(With({{"CurLevel", 3}, {"BrokenLevel", 2}}));
  ui().OpenPanel("PanelBrokenTips");
  // The reminder belongs to the Tips layer while the message list it leads to belongs to Window,
  // so the two levels are checked apart.
  EXPECT_EQ(ui().GetPanelNamed("PanelBrokenTips")->level(), game::panelLevel::Tips);
  // The buttons are pressed only after the panel's own settle time. Taking the constant from the
  // panel keeps the test right when that time changes.
  Seconds(game::PanelBrokenTips::kSettleSeconds);
  ASSERT_TRUE(Click("PanelBrokenTips", "Panel/Window/btnGoFixed"));
  EXPECT_FALSE(ui().IsPanelOpen("PanelBrokenTips"));
  ASSERT_TRUE(ui().IsPanelShown("PanelMessage"));
  EXPECT_EQ(ui().GetPanelNamed("PanelMessage")->level(), game::panelLevel::Window);
  // Clears the list away so that the second round, for the close button, starts from the reminder
  // alone. The newly opened reminder needs its settle time again.
  ui().HidePanel("PanelMessage");
  ui().OpenPanel("PanelBrokenTips");
  Seconds(game::PanelBrokenTips::kSettleSeconds);
  ASSERT_TRUE(Click("PanelBrokenTips", "Panel/Window/btnClose"));
  EXPECT_FALSE(ui().IsPanelOpen("PanelBrokenTips"));
}

TEST_F(SmallPanels, TheFeedbackFormThanksAndCloses) {
  game::GameOptions o = WithVideos();
  StartPlaying(o);
  ui().OpenPanel("PanelGameSetting");
  ASSERT_TRUE(Click("PanelGameSetting", "Panel/middleBG/btnFeedback"));
  ASSERT_TRUE(ui().IsPanelShown("PanelFeedback"));
  // The click puts the focus on the title field, which is where the typed text then goes. The
  // frame after AddText lets the field take it in before the form is submitted.
  ASSERT_TRUE(Click("PanelFeedback", "window/title"));
  engine().input().AddText("标题");
  Frames(1);
  ASSERT_TRUE(Click("PanelFeedback", "window/btnSubmit"));
  EXPECT_FALSE(ui().IsPanelOpen("PanelFeedback"));
  EXPECT_TRUE(ui().IsPanelShown("PanelGameSetting"));
}

// A form with nothing written is not thanked for: it asks for the text and stays open.
TEST_F(SmallPanels, TheFeedbackFormAsksForTextBeforeItThanks) {
  struct Row {
    const char* title;
    const char* description;
    bool thanked;
  };
  // Spaces, tabs and line breaks count as nothing written, and text in either one of the two
  // fields is enough.
  const Row rows[] = {{"", "", false}, {"   ", " \n\t ", false}, {"", "按钮没有反应", true}, {"Stairs", "", true}};
  StartPlaying();
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("[") + r.title + "|" + r.description + "]");
    ui().OpenPanel("PanelFeedback");
    ASSERT_TRUE(ui().IsPanelShown("PanelFeedback"));
    // Both fields are set for every row, empty ones too, so nothing written for an earlier row can
    // be left in them.
    Widget("PanelFeedback", "window/title")->GetComponent<engine::InputField>()->SetText(r.title);
    Widget("PanelFeedback", "window/description")->GetComponent<engine::InputField>()->SetText(r.description);
    // All rows share one session and its tips add up, so each row compares with the count just
    // before its own click.
    const std::size_t tips = ui().shownTips().size();
    ASSERT_TRUE(Click("PanelFeedback", "window/btnSubmit"));
    EXPECT_EQ(ui().IsPanelOpen("PanelFeedback"), !r.thanked);
    if (r.thanked) {
      EXPECT_EQ(ui().shownTips().size(), tips);
    } else {
      ASSERT_EQ(ui().shownTips().size(), tips + 1);
      EXPECT_EQ(ui().shownTips().back(), "请先写下你的意见或问题");
      // The tip reads over the form.
      const engine::Transform& tip = ui().GetPanelNamed("PanelTips")->gameObject()->transform();
      EXPECT_EQ(tip.GetSiblingIndex(), tip.parent()->childCount() - 1);
      // A refused form is still open and has to be closed by hand before the next row opens it
      // afresh.
      ui().HidePanel("PanelFeedback");
    }
    Frames(2);
  }
}

// The first minute in words: each state of a new player's tower and builder has its step.
TEST_F(SmallPanels, TheFirstStepsFollowTheBuilder) {
  struct Row {
    int level, boxes;
    bool onRoof;
    const char* key;
  };
  // At level 0 a single brick is enough to move on from steps.bricks. At level 1 with bricks in
  // hand the roof decides between steps.stairs and steps.roof; without bricks it is steps.hire
  // even on the roof, and level 3 gives steps.hire too.
  const Row rows[] = {{0, 0, false, "steps.bricks"}, {0, 13, false, "steps.floor"}, {0, 1, false, "steps.floor"},
                      {1, 13, false, "steps.stairs"}, {1, 13, true, "steps.roof"},  {1, 0, true, "steps.hire"},
                      {3, 0, false, "steps.hire"}};
  for (const Row& r : rows) {
    EXPECT_STREQ(game::PanelFirstSteps::StepKey(r.level, r.boxes, r.onRoof), r.key)
        << r.level << " " << r.boxes << " " << r.onRoof;
  }
}

TEST_F(SmallPanels, ANewPlayerReadsTheFirstStepInEitherLanguageUntilTheShopOpens) {
  struct Row {
    game::Language language;
    const char* text;
  };
  for (const Row r : {Row{game::Language::Chinese, "走进砖堆，装上砖块"},
                      Row{game::Language::English, "Walk into the brick pile to pick up bricks"}}) {
    SCOPED_TRACE(r.text);
    // Nothing is stored in these options, which makes the player a new one.
    game::GameOptions o;
    o.language = r.language;
    StartPlaying(o);
    ASSERT_TRUE(ui().IsPanelShown("PanelFirstSteps"));
    EXPECT_EQ(TextOf("PanelFirstSteps", "Panel/Window/Text"), r.text);
    // The step takes no press: the joystick under it keeps its own.
    engine::Vector2 p;
    // Fills p with the middle of the step's window in screen pixels, the spot where the window
    // would catch a press if it took any.
    ASSERT_TRUE(engine::UiScreenCenter(engine().scene(), engine::RectTransform::ScreenSize(),
                                       *Widget("PanelFirstSteps", "Panel/Window"), p));
    EXPECT_TRUE(engine::UiRaycastAll(engine().scene(), engine::RectTransform::ScreenSize(), p).empty());
    // The shop's own hint takes over.
    ui().OpenPanel("PanelShop");
    Frames(2);
    EXPECT_FALSE(ui().IsPanelOpen("PanelFirstSteps"));
    // Ends the session but keeps its folder, so the next start with the same options finds what
    // the first one stored.
    session_.reset();
    StartPlaying(o);
    EXPECT_FALSE(ui().IsPanelOpen("PanelFirstSteps")) << "shown again after the shop";
    session_.reset();
    // The folder is emptied only after the session is gone, and then made again, so that the
    // second language also begins as a new player.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(dir_.path());
  }
}

}  // namespace
