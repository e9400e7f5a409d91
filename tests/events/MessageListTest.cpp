// The event-message list: damage and its bad-business follow-up, removal by the panel's
// messages, milestones, the badge count and the broken-floor reminder.
#include <gtest/gtest.h>

#include "game/core/GameStats.h"
#include "EventsFixture.h"

namespace {

using game::MessageType;
using game::MsgData;
using game::MsgType;
using game::TipsMsgHandle;

class MessageList : public events_test::EventsFixture {};

// Floors past 70 pay only at positive multiples of 100, a thousand per floor: 300 gives 300000,
// 350 nothing. Zero and -100 also divide by 100, so they check that the rule starts above the
// ground.
TEST(MessagePrizes, ListedFloorsAndEveryHundredthPay) {
  const struct { int floor, prize; } rows[] = {
      {0, 0},     {4, 0},     {5, 1000},       {6, 0},          {10, 2000},     {19, 5000},
      {29, 10000}, {44, 20000}, {70, 50000},   {71, 0},         {100, 100000},  {300, 300000},
      {350, 0},   {1000, 1000000}, {-100, 0},
  };
  for (const auto& r : rows) EXPECT_EQ(TipsMsgHandle::MilestonePrize(r.floor), r.prize) << "floor " << r.floor;
}

TEST_F(MessageList, ADamageRepairedWithinTenSecondsLeavesProsperityWhereItWas) {
  Start({{"MyParameter1", 100}});
  const auto damage = Damage(0, 3, 150);
  Send(MessageType::Broken, damage);
  EXPECT_EQ(prosperity(), 97);
  ASSERT_EQ(list().size(), 1u);
  EXPECT_EQ(list()[0], damage);
  EXPECT_EQ(hud().msgNum, 1);

  Seconds(5);
  // What the message panel does on repair.
  game::DataManager::Instance().IncomeExpensesParameter1(-damage->Busy);
  // The panel's call has already returned the 3 points (97 + 3 = 100); this message only takes the
  // damage off the list.
  Send(MessageType::Fixed, damage);
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(hud().msgNum, 0);

  Seconds(20);
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(prosperity(), 100);
  // An empty list could also mean a message that came and went, so the count shows that none was
  // sent.
  EXPECT_EQ(game::GameStats::Get().messagesByKind["Begative"], 0);
}

TEST_F(MessageList, ADamageLeftUnrepairedLosesCustomersAfterTenSeconds) {
  Start({{"MyParameter1", 100}});
  const auto damage = Damage(0, 3, 150);
  Send(MessageType::Broken, damage);
  // 9.9 s and then 10.1 s close in on the ten-second check from both sides.
  Seconds(9.9);
  EXPECT_EQ(list().size(), 1u);
  Seconds(0.2);
  ASSERT_EQ(list().size(), 2u);
  const MsgData& bad = *list()[1];
  EXPECT_EQ(bad.Type, MsgType::MsgC);
  EXPECT_EQ(bad.MsgNum1, 3);
  EXPECT_EQ(bad.Busy, -3);
  EXPECT_EQ(bad.Money, 0);
  // The follow-up costs another 3 on top of the damage's own 3: 100 - 3 - 3.
  EXPECT_EQ(prosperity(), 94);

  // Repairing now and redeeming the lost customers brings both back.
  game::DataManager::Instance().IncomeExpensesParameter1(-damage->Busy);
  Send(MessageType::Fixed, damage);
  // With the damage gone the follow-up has moved to index 0. The copied pointer keeps it alive
  // while it is being removed.
  const auto badMsg = list()[0];
  game::DataManager::Instance().IncomeExpensesParameter1(-badMsg->Busy);
  Send(MessageType::Begative, badMsg);
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(prosperity(), 100);
}

TEST_F(MessageList, EachOfTwoQuickDamagesGetsItsOwnCheck) {
  Start({{"MyParameter1", 100}});
  const auto first = Damage(0, 2), second = Damage(2, 1);
  Send(MessageType::Broken, first);
  Seconds(4);
  Send(MessageType::Broken, second);
  Send(MessageType::Fixed, first);
  // Now at 15 s, past both checks, due at 10 s and 14 s. The first finds its damage repaired and
  // adds nothing.
  Seconds(11);
  ASSERT_EQ(list().size(), 2u);
  EXPECT_EQ(list()[0], second);
  EXPECT_EQ(list()[1]->Type, MsgType::MsgC);
  // One floor is the second damage's count; the first would have given 2.
  EXPECT_EQ(list()[1]->MsgNum1, 1);
}

TEST_F(MessageList, OnlyThatVeryMessageIsRemoved) {
  Start();
  const auto damage = Damage(0, 3);
  Send(MessageType::Broken, damage);
  // Same content, another object: the panel always sends back the listed one.
  Send(MessageType::Fixed, std::make_shared<MsgData>(*damage));
  Send(MessageType::Fixed, nullptr);
  EXPECT_EQ(list().size(), 1u);
  for (MessageType t : {MessageType::Good, MessageType::Begative, MessageType::Milestone}) {
    // Lists floor 5 anew in each round. Were nothing added, back() would be the damage itself and
    // the size would fall to 0.
    Upgread(5);
    const auto milestone = list().back();
    Send(t, milestone);
    EXPECT_EQ(list().size(), 1u) << static_cast<int>(t);
  }
}

TEST_F(MessageList, MilestonesFromFloorChanges) {
  Start();
  Upgread(5);
  Upgread(6);
  // A single-floor change looks at the new floor alone, so the jump from 6 to 300 skips 10, 19 and
  // the rest.
  Upgread(300);
  ASSERT_EQ(list().size(), 2u);
  EXPECT_EQ(list()[0]->Type, MsgType::MsgD);
  EXPECT_EQ(list()[0]->MsgNum1, 5);
  EXPECT_EQ(list()[0]->Money, 1000);
  EXPECT_EQ(list()[1]->MsgNum1, 300);
  EXPECT_EQ(list()[1]->Money, 300000);
  EXPECT_EQ(list()[1]->Busy, 0);
}

// The message carries only the new level, and the ten floors ending there are checked: 15 covers 6
// to 15, which leaves out 5.
TEST_F(MessageList, TenFloorsAtOnceCheckEveryFloorInOrder) {
  const struct {
    const char* name;
    int level;
    std::vector<int> floors;
  } rows[] = {
      {"from 40 to 50 only 44", 50, {44}},
      {"from 0 to 10 both 5 and 10", 10, {5, 10}},
      {"from 5 to 15 only 10, never 5 again", 15, {10}},
      {"from 95 to 105 the hundredth", 105, {100}},
      {"from 50 to 60 none", 60, {}},
  };
  for (const auto& r : rows) {
    Start();
    Upgread(r.level, MessageType::UpgreadTen);
    std::vector<int> floors;
    for (const auto& m : list()) floors.push_back(m->MsgNum1);
    EXPECT_EQ(floors, r.floors) << r.name;
    EXPECT_EQ(hud().msgNum, static_cast<int>(r.floors.size())) << r.name;
    session_.reset();
    // Flush before deleting, or a pending write could bring the file back and the next row would
    // start with old messages.
    game::JsonDataManager::Instance().Flush();
    std::filesystem::remove(msgFile());
  }
}

TEST_F(MessageList, TheBadgeFollowsEveryGameMessage) {
  Start();
  Upgread(5);
  Upgread(10);
  EXPECT_EQ(hud().msgNum, 2);
  // A wrong badge on purpose: even a message that leaves the list alone must set it back to 2.
  game::UIManager::Instance().SetMsgNum(0);
  Send(MessageType::InStairs, nullptr);
  EXPECT_EQ(hud().msgNum, 2);
}

TEST_F(MessageList, ABrokenTowerWithoutCustomersShowsTheReminderEvery30Seconds) {
  // No floor is finished in this test, so the customer difference is at most 0.
  Start({{"BrokenLevel", 2}});
  Seconds(29);
  EXPECT_FALSE(game::UIManager::Instance().IsPanelOpen("PanelBrokenTips"));
  Seconds(2);
  EXPECT_TRUE(game::UIManager::Instance().IsPanelOpen("PanelBrokenTips"));
  EXPECT_TRUE(hud().msgAnim);
  EXPECT_TRUE(list().empty());
  // Both signs are cleared so that only the second tick, at 60 s, can raise them again.
  game::UIManager::Instance().HidePanel("PanelBrokenTips");
  game::UIManager::Instance().SwitchMsgAnim(false);
  Seconds(30);
  EXPECT_TRUE(game::UIManager::Instance().IsPanelOpen("PanelBrokenTips"));
  EXPECT_TRUE(hud().msgAnim);
}

TEST_F(MessageList, AnIntactLowTowerGetsNeitherMessageNorReminder) {
  Start();
  // Long enough for three 30-second ticks.
  Seconds(95);
  EXPECT_TRUE(list().empty());
  EXPECT_FALSE(game::UIManager::Instance().IsPanelOpen("PanelBrokenTips"));
}

}  // namespace
