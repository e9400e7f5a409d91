// The HUD: counters that follow the money, the camera switch, the unread marker, the
// store button by channel, the debug buttons, the buttons that open panels, the disaster
// bar and its effects, the forwarders.
#include <gtest/gtest.h>

#include "game/core/CommonHandle.h"
#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"
#include "game/ui/PanelMain.h"
#include "game/world/MapHandle.h"
#include "game/world/SingleFloor.h"
#include "panels/PanelFixture.h"

namespace {

using game::DisType;

// Changes game state, presses buttons or calls the UI forwarders, then reads back what the widgets
// of PanelMain show. T reads a label by its path and main() reaches the live panel for state that
// no label carries, such as the list of coming disasters. Tests move the game on with Seconds and
// Frames between an action and its check, so the timed checks sit just before or just after a
// limit.
class Hud : public paneltest::PanelGame {
 protected:
  // Dereferences the panel without a null check, so it may be called only once the HUD exists, as
  // it does after StartPlaying.
  game::PanelMain& main() { return *ui().GetPanel<game::PanelMain>(); }
  std::string T(const std::string& path) { return TextOf("PanelMain", path); }
};

TEST_F(Hud, CountersFollowMoneyAndProsperity) {
  StartPlaying();
  game::DataManager& data = game::DataManager::Instance();
  // The expected text comes from the data manager, so the check holds for any starting amount.
  EXPECT_EQ(T("Panel/MoneyLabel/Text"), data.GetStrGold());
  data.IncomeExpensesMoney(12345);
  EXPECT_EQ(T("Panel/MoneyLabel/Text"), data.GetStrGold());
  data.IncomeExpensesParameter1(7);
  // A plain number matches the amount format only for small counts: below 10000 in Chinese, below
  // 1000 in English.
  EXPECT_EQ(T("Panel/FlourishLabel/Text"), std::to_string(data.GetParameter1()));
}

TEST_F(Hud, TheFloorUnderConstructionShowsItsBricksLaid) {
  StartPlaying(With({{"PersonA", 3}, {"PersonB", 3}}));
  EXPECT_EQ(T("Panel/FloorProgress/Text"), "0/146");
  // The pointer is fetched once and read again after the level has risen, so the test relies on
  // the floor object outliving that change.
  const game::SingleFloor* floor = game::MainManager::Instance().GetMapHandle()->GetFloor();
  ASSERT_NE(floor, nullptr);
  // Workers lay bricks; the count follows within a frame, and a finished floor starts over.
  const int level = game::MainManager::Instance().GetLevel();
  bool seenPartial = false;
  // Stops at the first finished floor, or after 240 steps if the workers never finish one; the
  // level assertion below then fails.
  for (int i = 0; i < 240 && game::MainManager::Instance().GetLevel() == level; ++i) {
    Seconds(1);
    Frames(1);
    EXPECT_EQ(T("Panel/FloorProgress/Text"), std::to_string(floor->FinishedBricks()) + "/146");
    // Without this flag the test would also pass if a floor went from 0 to finished with no count
    // shown in between.
    seenPartial = seenPartial || (floor->FinishedBricks() > 0 && floor->FinishedBricks() < 146);
  }
  EXPECT_TRUE(seenPartial);
  ASSERT_GT(game::MainManager::Instance().GetLevel(), level);
  EXPECT_EQ(T("Panel/FloorProgress/Text"), std::to_string(floor->FinishedBricks()) + "/146");
  EXPECT_LT(floor->FinishedBricks(), 146);
}

TEST_F(Hud, APartlyBuiltFloorFromTheSaveShowsItsBricksAtOnce) {
  StartPlaying(With({{"FloorBricks", 75}}));
  EXPECT_EQ(T("Panel/FloorProgress/Text"), "75/146");
}

TEST_F(Hud, TheCameraSwitchAlternatesBetweenTheTwoOffsets) {
  StartPlaying();
  const engine::Vector3 handle = game::CommonHandle::CameraOffsetHandle, lock = game::CommonHandle::CameraOffsetLock;
  // Three presses prove a true alternation: the third must bring back the offset of the first.
  for (const engine::Vector3& want : {handle, lock, handle}) {
    ASSERT_TRUE(Click("PanelMain", "Panel/BtnCamvas"));
    EXPECT_EQ(main().cameraOffset().y, want.y);
    EXPECT_EQ(main().cameraOffset().z, want.z);
  }
}

TEST_F(Hud, UnreadMarkerAndMessageAnimationFollowTheForwarders) {
  StartPlaying();
  EXPECT_FALSE(Shown("PanelMain", "Panel/btnMessage/Red"));
  ui().SetMsgNum(3);
  EXPECT_TRUE(Shown("PanelMain", "Panel/btnMessage/Red"));
  ui().SetMsgNum(0);
  EXPECT_FALSE(Shown("PanelMain", "Panel/btnMessage/Red"));
  ui().SwitchMsgAnim(true);
  EXPECT_TRUE(Widget("PanelMain", "Panel/btnMessage")->GetComponent<engine::UiAnimation>()->enabled());
  // Pressing the message button stops it and opens the list on the Window layer.
  ASSERT_TRUE(Click("PanelMain", "Panel/btnMessage"));
  EXPECT_FALSE(Widget("PanelMain", "Panel/btnMessage")->GetComponent<engine::UiAnimation>()->enabled());
  EXPECT_TRUE(ui().IsPanelShown("PanelMessage"));
  // The list opens over the HUD and does not replace it.
  EXPECT_TRUE(ui().IsPanelShown("PanelMain"));
}

TEST_F(Hud, StairsButtonsFollowTheForwarder) {
  StartPlaying();
  EXPECT_FALSE(Shown("PanelMain", "Panel/btnStairs"));
  ui().SwitchPanelMainStaird(true, true);
  EXPECT_TRUE(Shown("PanelMain", "Panel/btnStairs"));
  EXPECT_TRUE(Shown("PanelMain", "Panel/btnSuperStairs"));
  ui().SwitchPanelMainStaird(false, false);
  EXPECT_FALSE(Shown("PanelMain", "Panel/btnSuperStairs"));
}

TEST_F(Hud, ButtonsOpenTheirPanels) {
  StartPlaying();
  const std::pair<const char*, const char*> rows[] = {{"Panel/btnSetting", "PanelGameSetting"},
                                                      {"Panel/btnRanking", "PanelRanking"}};
  for (const auto& [button, panel] : rows) {
    ASSERT_TRUE(Click("PanelMain", button)) << button;
    EXPECT_TRUE(ui().IsPanelShown(panel)) << panel;
    EXPECT_EQ(ui().GetPanelNamed(panel)->level(), game::panelLevel::Window);
    // Closed again so that the second button is pressed on the same bare HUD as the first.
    ui().HidePanel(panel);
    Frames(1);
  }
}

TEST_F(Hud, TheStoreButtonIsHiddenOffItsChannelAndTheDebugButtonsWithoutDebug) {
  StartPlaying();
  // The store button is hidden only a second after the HUD opens, so an earlier check would still
  // find it.
  Seconds(1.1);
  EXPECT_FALSE(Shown("PanelMain", "Panel/btnVantor"));
  for (const char* w : {"Panel/BtnMoney", "Panel/BtnResetFloor", "Panel/BtnDeleteAtAll", "Panel/InputField"}) {
    EXPECT_FALSE(Shown("PanelMain", w)) << w;
  }
}

TEST_F(Hud, TheDebugMoneyButtonAddsAHundredThousand) {
  game::GameOptions o;
  o.debugKeys = true;
  StartPlaying(o);
  const int before = game::DataManager::Instance().GetGold();
  ASSERT_TRUE(Click("PanelMain", "Panel/BtnMoney"));
  EXPECT_EQ(game::DataManager::Instance().GetGold(), before + 100000);
}

TEST_F(Hud, ADisasterIconSlidesForItsSecondsThenTheArrivalShowsForFive) {
  StartPlaying();
  ui().PanelMainBeginDis(DisType::A, 60);
  ASSERT_EQ(main().disItems().size(), 1u);
  engine::GameObject* icon = main().disItems()[0].obj.Get();
  ASSERT_NE(icon, nullptr);
  // The first layout pass (a screenshot draws at once) keeps the place the HUD gave it.
  EXPECT_NEAR(icon->GetComponent<engine::RectTransform>()->anchoredPosition().x, 185, 1);
  Frames(1);
  EXPECT_NEAR(icon->transform().localPosition().x, 185, 1);
  Seconds(30);
  // The icon starts at x = 185 and is at 0 after 30 of its 60 seconds, the middle of its way.
  EXPECT_NEAR(icon->transform().localPosition().x, 0, 1);
  EXPECT_FALSE(Shown("PanelMain", "Panel/Disaster/CurDis"));
  // This passes the 60 second mark by 0.1 s. The item leaves the list, but its object is only
  // deactivated, so the icon pointer can still be read.
  Seconds(30.1);
  EXPECT_TRUE(main().disItems().empty());
  EXPECT_FALSE(icon->activeSelf());
  EXPECT_TRUE(Shown("PanelMain", "Panel/Disaster/CurDis"));
  EXPECT_TRUE(Shown("PanelMain", "Panel/DisasterA"));
  // About 4.9 s after the arrival, still inside its five seconds; the next step goes to about 5.2
  // s.
  Seconds(4.8);
  EXPECT_TRUE(Shown("PanelMain", "Panel/DisasterA"));
  Seconds(0.3);
  EXPECT_FALSE(Shown("PanelMain", "Panel/DisasterA"));
  EXPECT_FALSE(Shown("PanelMain", "Panel/Disaster/CurDis"));
}

TEST_F(Hud, AnEarthquakeShowsNoOverlayAndAMeteoriteHidesAfterThreeSeconds) {
  StartPlaying();
  ui().PanelMainBeginDis(DisType::C, 1);
  Seconds(1.1);
  EXPECT_TRUE(Shown("PanelMain", "Panel/Disaster/CurDis"));
  for (const char* o : {"Panel/DisasterA", "Panel/DisasterB", "Panel/DisasterD"}) EXPECT_FALSE(Shown("PanelMain", o));
  ui().PanelMainBeginDis(DisType::D, 1);
  // The meteorite arrives 1 s after it is announced, so this check falls 0.1 s into its display.
  Seconds(1.1);
  EXPECT_TRUE(Shown("PanelMain", "Panel/DisasterD"));
  // Now 3.1 s after the arrival: the overlay is over, but the picture under the bar keeps its own
  // five seconds and goes with the next step, at 5.1 s.
  Seconds(3);
  EXPECT_FALSE(Shown("PanelMain", "Panel/DisasterD"));
  EXPECT_TRUE(Shown("PanelMain", "Panel/Disaster/CurDis"));
  Seconds(2);
  EXPECT_FALSE(Shown("PanelMain", "Panel/Disaster/CurDis"));
}

TEST_F(Hud, ForwardersBeforeTheHudExistsOnlyRecordWhatTheyWereTold) {
  // StartGame stops short of the HUD, unlike StartPlaying, so the two calls below find no
  // PanelMain to draw on.
  StartGame();
  ui().SetMsgNum(4);
  ui().PanelMainBeginDis(DisType::B, 5);
  EXPECT_EQ(ui().hud().msgNum, 4);
  EXPECT_EQ(ui().hud().disastersAnnounced, 1);
  // Long enough for loading to end and the HUD to open, which shows that the early calls did not
  // disturb it.
  Seconds(1.3);
  EXPECT_TRUE(ui().IsPanelShown("PanelMain"));
}

}  // namespace
