// The shop: labels on a fresh install, a purchase with exactly the price, a purchase the
// money does not cover (leads to the money offer), the first-time hint, levels shown.
#include <gtest/gtest.h>

#include <cmath>

#include "game/characters/AIHandle.h"
#include "game/characters/CharacterAI.h"
#include "game/core/CommonHandle.h"
#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"
#include "game/ui/PanelAD.h"
#include "game/ui/PanelShop.h"
#include "panels/PanelFixture.h"

namespace {

using game::PanelShop;

// Each test starts a session from stored values, opens the shop by name and then checks the widget
// labels against the gold in DataManager and the levels in the engine's store. The stored values
// go in through the options, so they have to be set before StartPlaying and the panel come up. A
// test that buys something calls TapHintAway between Open and the purchase, because the first tap
// belongs to the hint.
class Shop : public paneltest::PanelGame {
 protected:
  void Open(game::GameOptions options = {}) {
    StartPlaying(std::move(options));
    ui().OpenPanel("PanelShop");
    // A failed ASSERT leaves only this helper, so the calling test still runs on after it.
    ASSERT_TRUE(ui().IsPanelShown("PanelShop"));
  }
  std::string T(const std::string& path) { return TextOf("PanelShop", path); }
  // A new player's first tap goes to the hint over the shop.
  void TapHintAway() {
    ASSERT_TRUE(Click("PanelShop", "Panel/Guidance"));
    ASSERT_FALSE(Shown("PanelShop", "Panel/Guidance"));
  }
  int Stored(const char* key) { return engine().store().GetInt(key); }
};

TEST_F(Shop, AFreshInstallShowsLevelZeroEverywhere) {
  Open();
  for (const char* w : {"BtnPersonA", "BtnPersonB", "BtnPersonC"}) {
    const std::string p = std::string("Panel/Recruit/") + w + "/";
    EXPECT_EQ(T(p + "Level"), "Lv.0") << w;
    EXPECT_EQ(T(p + "TxtMoney"), "500") << w;
    EXPECT_EQ(T(p + "Brick"), "搬砖：10") << w;
    EXPECT_EQ(T(p + "Speed"), "速度+0%") << w;
    EXPECT_TRUE(Shown("PanelShop", p + "Lock")) << w;
  }
  for (const char* w : {"BtnSkillsA", "BtnSkillsB", "BtnSkillsC"}) {
    const std::string p = std::string("Panel/Science/") + w + "/";
    EXPECT_EQ(T(p + "Level"), "Lv.0") << w;
    EXPECT_EQ(T(p + "BtnBuy/Text"), "1000") << w;
    EXPECT_EQ(T(p + "Text"), "+0.0%") << w;
  }
  EXPECT_EQ(T("Panel/MoneyLabel/Text"), game::DataManager::Instance().GetStrGold());
}

TEST_F(Shop, LabelsFollowTheStoredLevels) {
  struct Row {
    int level;
    const char* price;
    const char* brick;
    const char* speed;
  };
  // The price is 500 plus 2000 per level: level 3 gives 500 + 6000 = 6500. Bricks are 10 plus the
  // level but stop at 30, so level 25 reads 30 and not 35. Speed has no such stop within these
  // rows: 10% per level makes 400% at level 40.
  const Row rows[] = {{1, "2500", "搬砖：11", "速度+10%"},
                      {3, "6500", "搬砖：13", "速度+30%"},
                      {25, "50500", "搬砖：30", "速度+250%"},
                      {40, "80500", "搬砖：30", "速度+400%"}};
  Open(With({{"PersonC", 2}, {"Earnings", 4}}));
  for (const Row& r : rows) {
    EXPECT_EQ(std::to_string(PanelShop::PersonPrice(r.level)), r.price);
    EXPECT_EQ(PanelShop::PersonBrickText(r.level), r.brick);
    EXPECT_EQ(PanelShop::PersonSpeedText(r.level), r.speed);
  }
  // A science level costs 1000 * (level + 1): 2000 at level 1, and 5000 on BtnSkillsC below, where
  // Earnings is stored as 4.
  EXPECT_EQ(PanelShop::SciencePrice(1), 2000);
  EXPECT_EQ(PanelShop::ScienceBufferText(7), "+7.0%");
  EXPECT_EQ(T("Panel/Recruit/BtnPersonC/Level"), "Lv.2");
  EXPECT_FALSE(Shown("PanelShop", "Panel/Recruit/BtnPersonC/Lock"));
  EXPECT_EQ(T("Panel/Science/BtnSkillsC/BtnBuy/Text"), "5000");
}

TEST_F(Shop, TheSpeedLabelSaysWhatTheLevelDoesToTheWorker) {
  // The label says what a level does to the worker's walk.
  Open(With({{"PersonA", 3}}));
  const game::CharacterAI* ai = game::MainManager::Instance().GetAIHandle()->GetAI("PersonA");
  ASSERT_NE(ai, nullptr);
  // Rounded before the cast, since a float ratio just under 1.3 would otherwise be cut to 29.
  const int percent = static_cast<int>(std::lround((ai->Speed() / game::CommonHandle::CharacterDefaultSpeed - 1) * 100));
  EXPECT_EQ(T("Panel/Recruit/BtnPersonA/Speed"), "速度+" + std::to_string(percent) + "%");
  // Pins the number itself, so label and worker cannot be wrong in the same way unnoticed.
  EXPECT_EQ(percent, 30);
}

TEST_F(Shop, HiringWithExactlyThePrice) {
  // The level 0 price to the coin: a purchase has to go through when gold equals the price,
  // leaving 0.
  Open(With({{"MyMoney", 500}}));
  TapHintAway();
  ASSERT_TRUE(Click("PanelShop", "Panel/Recruit/BtnPersonB"));
  EXPECT_EQ(game::DataManager::Instance().GetGold(), 0);
  EXPECT_EQ(Stored("PersonB"), 1);
  EXPECT_FALSE(Shown("PanelShop", "Panel/Recruit/BtnPersonB/Lock"));
  EXPECT_EQ(T("Panel/Recruit/BtnPersonB/TxtMoney"), "2500");
  EXPECT_EQ(T("Panel/Recruit/BtnPersonB/Level"), "Lv.1");
  EXPECT_EQ(T("Panel/MoneyLabel/Text"), game::DataManager::Instance().GetStrGold());
  EXPECT_FALSE(ui().IsPanelOpen("PanelAD"));
}

TEST_F(Shop, UpgradingStoresTheLevelAndRaisesThePrice) {
  Open(With({{"MyMoney", 1000}}));
  TapHintAway();
  ASSERT_TRUE(Click("PanelShop", "Panel/Science/BtnSkillsA/BtnBuy"));
  EXPECT_EQ(Stored("StairsSpeed"), 1);
  EXPECT_EQ(game::DataManager::Instance().GetGold(), 0);
  EXPECT_EQ(T("Panel/Science/BtnSkillsA/BtnBuy/Text"), "2000");
  // One level is worth 1%, which is why the stairs time below is divided by 1.01.
  EXPECT_EQ(T("Panel/Science/BtnSkillsA/Text"), "+1.0%");
  // The bought level acts at once, not from the next start.
  EXPECT_FLOAT_EQ(game::MainManager::Instance().StairsTime(), game::CommonHandle::StairsOriginTime / 1.01f);
}

TEST_F(Shop, ShortMoneyOpensTheMoneyOfferAndChangesNothing) {
  // One short of 500, the other side of the boundary that HiringWithExactlyThePrice tests.
  Open(With({{"MyMoney", 499}}));
  TapHintAway();
  ASSERT_TRUE(Click("PanelShop", "Panel/Recruit/BtnPersonA"));
  EXPECT_TRUE(ui().IsPanelShown("PanelAD"));
  EXPECT_EQ(Stored("PersonA"), 0);
  EXPECT_EQ(game::DataManager::Instance().GetGold(), 499);
  EXPECT_EQ(T("Panel/Recruit/BtnPersonA/Level"), "Lv.0");
  EXPECT_EQ(TextOf("PanelAD", "Panel/Window/GetMoneyTxt"), "x1000");
}

TEST_F(Shop, TheHintShowsOnTheFirstOpeningOnlyAndAnyTouchHidesIt) {
  Open();
  EXPECT_TRUE(Shown("PanelShop", "Panel/Guidance"));
  // The mark is stored as soon as the hint is shown, before it is touched.
  EXPECT_EQ(Stored("Guidance"), 1);
  engine().input().SetMousePosition({540, 200});
  // Press and release each get a frame of their own, so the game sees both states.
  engine().input().SetMouseButton(0, true);
  Frames(1);
  engine().input().SetMouseButton(0, false);
  Frames(1);
  EXPECT_FALSE(Shown("PanelShop", "Panel/Guidance"));
  ASSERT_TRUE(Click("PanelShop", "Panel/BtnClose"));
  EXPECT_FALSE(ui().IsPanelOpen("PanelShop"));
  Frames(2);
  ui().OpenPanel("PanelShop");
  EXPECT_FALSE(Shown("PanelShop", "Panel/Guidance"));
}

TEST_F(Shop, TheShopLeavesTheJoystickAreaFree) {
  Open();
  engine::GameObject* hint = Widget("PanelShop", "Panel/Guidance");
  ASSERT_NE(hint, nullptr);
  // Switched off directly, as the hint lies over the shop and would take the rays itself.
  hint->SetActive(false);
  for (float x : {420.0f, 540.0f, 660.0f}) {
    // Nine points, in pixels of a 1080 x 2248 screen; an empty hit list means no widget in the
    // scene would take a press there.
    for (float y : {300.0f, 500.0f, 700.0f}) {
      EXPECT_TRUE(engine::UiRaycastAll(engine().scene(), {1080, 2248}, {x, y}).empty()) << x << "," << y;
    }
  }
}

}  // namespace
