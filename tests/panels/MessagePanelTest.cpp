// The message panel on stored messages: eight at a time and the next one after each taken
// row, the content of each kind, the four actions through the hub, the coins' flight and a
// close in the middle of it.
#include <gtest/gtest.h>


#include <fstream>

#include <nlohmann/json.hpp>

#include "game/characters/AIHandle.h"
#include "game/characters/CharacterAI.h"
#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"
#include "game/economy/MsgData.h"
#include "game/core/Texts.h"
#include "game/ui/PanelBrokenTips.h"
#include "game/ui/PanelMessage.h"
#include "panels/PanelFixture.h"

namespace {

using game::DataManager;

// One stored message, in the order the tests' brace lists fill it. In the cases below type 0 is a
// repair, 1 good business, 2 lost customers and 3 a milestone; busy is the signed prosperity
// change, and broken is the share of BrokenLevel that a repair takes away.
struct Msg {
  int type, icon, num1, num2, broken, busy, money;
};

// Each test calls StartWith first, then Open, then the item helpers. The list goes through a real
// file in dir_, so loading the stored messages is exercised along with the panel.
class MessagePanel : public paneltest::PanelGame {
 protected:
  // Writes the stored message list, then starts the game on it.
  void StartWith(const std::vector<Msg>& msgs, std::vector<std::pair<std::string, int>> stored = {},
                 double videoSeconds = -1) {
    std::ofstream out(dir_.path() / "msgData.json");
    out << R"({"list":[)";
    for (std::size_t i = 0; i < msgs.size(); ++i) {
      const Msg& m = msgs[i];
      // The keys are the stored file's member names, which the reminder test reads back. The comma
      // is written before every item but the first, so an empty vector still gives a valid empty
      // list.
      out << (i ? "," : "") << R"({"Type":)" << m.type << R"(,"Icon":)" << m.icon << R"(,"MsgNum1":)" << m.num1
          << R"(,"MsgNum2":)" << m.num2 << R"(,"Broken":)" << m.broken << R"(,"Busy":)" << m.busy << R"(,"Money":)"
          << m.money << R"(,"num":0})";
    }
    out << "]}";
    // Closing flushes the text to disk, which has to happen before StartPlaying lets the game read
    // it.
    out.close();
    game::GameOptions o = With(std::move(stored));
    // With a desktop host whose videos play that long.
    if (videoSeconds >= 0) {
      // The default of -1 leaves the host option untouched, while 0 still counts as a host, with
      // videos that take no time.
      o.platformHost = true;
      o.platform.videoSeconds = videoSeconds;
    }
    StartPlaying(std::move(o));
  }
  game::PanelMessage* Open() {
    ui().OpenPanel("PanelMessage", game::panelLevel::Window);
    // One frame lays the list out.
    Frames(1);
    return ui().GetPanel<game::PanelMessage>();
  }
  // Counts the messages the game holds, not the rows on screen: with twelve stored the panel shows
  // eight.
  std::size_t Stored() { return game::MainManager::Instance().GetMsgDta().size(); }
  // Returns false for a closed panel, an index past the rows or a row without a button, so a test
  // fails on its assertion rather than on a null pointer.
  bool ClickItem(std::size_t i) {
    game::PanelMessage* p = ui().GetPanel<game::PanelMessage>();
    if (!p || i >= p->items().size() || !p->items()[i].btn) return false;
    return Click(&p->items()[i].btn->gameObject());
  }
  // Needs an open panel and a child that carries a Text. A row index out of range throws from at()
  // instead of reading past the list.
  std::string ItemText(std::size_t i, const char* child) {
    const auto& item = ui().GetPanel<game::PanelMessage>()->items().at(i);
    return item.tran->transform().Find(child)->gameObject().GetComponent<engine::Text>()->text;
  }
};

TEST_F(MessagePanel, TwelveMessagesShowAsEightAndATakenRowMakesRoomForTheNext) {
  std::vector<Msg> msgs;
  // The floor in the title tells the rows apart: they are 5 to 16, so the first eight are 5 to 12.
  // Once 5 is taken, 13 comes in as the last row.
  for (int i = 0; i < 12; ++i) msgs.push_back({3, 0, 5 + i, 0, 0, 0, 100});
  StartWith(msgs);
  game::PanelMessage* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->items().size(), 8u);
  EXPECT_EQ(ItemText(0, "Title"), "恭喜你完成5层里程碑");
  ASSERT_TRUE(ClickItem(0));
  // The ninth message takes the free place at the end; the list does not thin out.
  ASSERT_EQ(p->items().size(), 8u);
  EXPECT_EQ(Stored(), 11u);
  EXPECT_EQ(ItemText(0, "Title"), "恭喜你完成6层里程碑");
  EXPECT_EQ(ItemText(7, "Title"), "恭喜你完成13层里程碑");
  ASSERT_TRUE(Click("PanelMessage", "Panel/Window/BtnClose"));
  Frames(2);
  p = Open();
  EXPECT_EQ(p->items().size(), 8u);
  EXPECT_EQ(ItemText(0, "Title"), "恭喜你完成6层里程碑");
}

TEST_F(MessagePanel, AReopenedListShowsEveryRowAtItsOwnPlaceAndEachTakesItsClick) {
  std::vector<Msg> msgs;
  for (int i = 0; i < 12; ++i) msgs.push_back({3, 0, 5 + i, 0, 0, 0, 100});
  StartWith(msgs);
  // Collects the rows afresh on each call, because both a click and a reopening change the panel's
  // items.
  auto rows = [&] {
    std::vector<engine::GameObject*> out;
    for (const auto& item : ui().GetPanel<game::PanelMessage>()->items()) out.push_back(item.tran.Get());
    return out;
  };
  // Each pass takes one message, so the stored count goes 12, 11, 10, 9. Even after the last click
  // there are enough left to fill all eight rows.
  for (int opening = 0; opening < 3; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    Open();
    Frames(1);
    ExpectStacked(RowTops(rows()), 210, 14);
    // The second row answers its own button (its milestone, not the last row's).
    const std::string second = ItemText(1, "Title");
    ASSERT_TRUE(ClickItem(1));
    Frames(1);
    EXPECT_EQ(ui().GetPanel<game::PanelMessage>()->items().size(), 8u);
    EXPECT_NE(ItemText(1, "Title"), second);
    // The row that came in stands below the others, not over one of them.
    ExpectStacked(RowTops(rows()), 210, 14);
    ASSERT_TRUE(Click("PanelMessage", "Panel/Window/BtnClose"));
    Frames(2);
  }
}

TEST_F(MessagePanel, TheWheelAndADragBringTheLastRowsIntoViewAndBack) {
  std::vector<Msg> msgs;
  // Exactly eight messages, so every one has a row from the start and only scrolling can change
  // which are seen.
  for (int i = 0; i < 8; ++i) msgs.push_back({3, 0, 5 + i, 0, 0, 0, 100});
  StartWith(msgs);
  Open();
  // Twice, so the second opening's list scrolls as well as the first.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    if (opening) {
      ASSERT_TRUE(Click("PanelMessage", "Panel/Window/BtnClose"));
      Frames(2);
      Open();
    }
    // Taken again in each pass, since the panel was closed and opened in between.
    const auto& items = ui().GetPanel<game::PanelMessage>()->items();
    ASSERT_EQ(items.size(), 8u);
    // A row outside the view is recognised by a horizontal scale of zero; it stays in items all
    // the same.
    auto visible = [&](std::size_t i) { return items[i].tran->transform().localScale().x != 0; };
    EXPECT_TRUE(visible(0));
    EXPECT_FALSE(visible(7));
    engine::Vector2 centre;
    ASSERT_TRUE(engine::UiScreenCenter(engine().scene(), engine::RectTransform::ScreenSize(),
                                       *Widget("PanelMessage", "Panel/Window/ScrollView/Viewport"), centre));
    engine::Input& in = engine().input();
    // The pointer is put over the viewport's centre first, so that the wheel is turned above the
    // list.
    in.SetMousePosition(centre);
    in.AddMouseScroll({0, -10});
    Frames(2);
    EXPECT_TRUE(visible(6));
    EXPECT_TRUE(visible(7));
    EXPECT_FALSE(visible(0));
    // Dragging down from the middle of the list pulls the first rows back and collects nothing.
    const std::size_t before = Stored();
    engine::Vector2 p = centre;
    in.SetMousePosition(p);
    in.SetMouseButton(0, true);
    Frames(1);
    // Ten steps of 150 on a height of 2248 make 1500 in all, scaled to the real screen: at a
    // height of 1124 each step is 75 pixels. A frame after each step lets the game see a moving
    // drag rather than one jump.
    for (int step = 0; step < 10; ++step) {
      p.y -= 150 * engine::RectTransform::ScreenSize().y / 2248;
      in.SetMousePosition(p);
      Frames(1);
    }
    in.SetMouseButton(0, false);
    Frames(2);
    EXPECT_TRUE(visible(0));
    EXPECT_FALSE(visible(7));
    // The press began over the list, so an unchanged count shows that letting go after a drag is
    // not taken as a click on a row.
    EXPECT_EQ(Stored(), before);
  }
}

TEST_F(MessagePanel, EachKindWritesItsTexts) {
  // For damage the two numbers are the floor range and the icon picks the wording: 0 reads as a
  // hurricane, 2 as an earthquake. For the other kinds the first number is the customer count or
  // the milestone's floor.
  StartWith({{0, 0, 12, 15, 4, -3, 900}, {1, 0, 6, 0, 0, 6, 3000}, {2, 0, 2, 0, 0, -2, 0}, {3, 0, 10, 0, 0, 0, 5000},
             {0, 2, 1, 2, 2, -1, 100}});
  Open();
  EXPECT_EQ(ItemText(0, "Title"), "飓风导致12~15楼损坏");
  EXPECT_EQ(ItemText(0, "Txt1"), "繁荣度:-3");
  EXPECT_EQ(ItemText(0, "Txt2"), "维修金:900");
  EXPECT_EQ(ItemText(1, "Title"), "由于经营良好，新增6名顾客");
  EXPECT_EQ(ItemText(1, "Txt2"), "奖励金:3000");
  EXPECT_EQ(ItemText(2, "Title"), "由于经营恶劣，流失2名顾客");
  EXPECT_EQ(ItemText(2, "Txt1"), "繁荣度:-2");
  EXPECT_EQ(ItemText(3, "Title"), "恭喜你完成10层里程碑");
  EXPECT_EQ(ItemText(3, "Txt2"), "奖励金:5000");
  EXPECT_EQ(ItemText(4, "Title"), "地震导致1~2楼损坏");
  const auto& tex3 = game::MainManager::Instance().m_listDisTex3;
  ASSERT_EQ(tex3.size(), 4u);
  // The last message has icon 2, so its picture must be the entry at index 2 of the four.
  EXPECT_EQ(ui().GetPanel<game::PanelMessage>()->items()[4].icon->texture, tex3[2]);
}

TEST_F(MessagePanel, ARepairWithoutEnoughMoneyOpensTheOfferAndKeepsTheItem) {
  // One coin short of the price of 900, the closest case that must still be refused.
  StartWith({{0, 0, 12, 15, 4, -3, 900}}, {{"MyMoney", 899}});
  Open();
  ASSERT_TRUE(ClickItem(0));
  EXPECT_TRUE(ui().IsPanelShown("PanelAD"));
  EXPECT_EQ(ui().GetPanel<game::PanelMessage>()->items().size(), 1u);
  EXPECT_EQ(DataManager::Instance().GetGold(), 899);
  EXPECT_EQ(Stored(), 1u);
}

TEST_F(MessagePanel, ARepairPaysGivesTheProsperityBackAndMendsTheFloors) {
  // The money is exactly the price, so paying with nothing to spare has to work. The message's 4
  // broken floors match BrokenLevel, which therefore falls to 0.
  StartWith({{0, 0, 12, 15, 4, -3, 900}}, {{"MyMoney", 900}, {"CurLevel", 16}, {"BrokenLevel", 4}});
  game::MainManager::Instance().SwitchFixed(true);
  Open();
  // Read just before the click, so the checks below measure only what the repair itself changes.
  const int money = DataManager::Instance().GetGold(), prosperity = DataManager::Instance().GetParameter1();
  ASSERT_TRUE(ClickItem(0));
  EXPECT_EQ(DataManager::Instance().GetGold(), money - 900);
  // The message carries -3, and the repair takes that loss back by adding 3.
  EXPECT_EQ(DataManager::Instance().GetParameter1(), prosperity + 3);
  EXPECT_EQ(Stored(), 0u);
  EXPECT_EQ(engine().store().GetInt("BrokenLevel"), 0);
  // Coins fly only for collected rewards; a payment starts none.
  EXPECT_EQ(ui().GetPanel<game::PanelMessage>()->coinsInFlight(), 0u);
  EXPECT_FALSE(ui().hud().msgNum > 0);
}

TEST_F(MessagePanel, ARepairWakesTheWorkersHaltedByTheBrokenTower) {
  StartWith({{0, 0, 1, 15, 15, -3, 900}}, {{"MyMoney", 900}, {"CurLevel", 16}, {"BrokenLevel", 15}, {"PersonA", 1}});
  game::CharacterAI* worker = game::MainManager::Instance().GetAIHandle()->GetAI("PersonA");
  ASSERT_NE(worker, nullptr);
  // With the whole tower broken the worker stops once it holds its bricks.
  for (int i = 0; i < 60 * 40 && worker->CurOrder() != game::AIOver::GetBrickOver; ++i) Frames(1);
  ASSERT_EQ(worker->CurOrder(), game::AIOver::GetBrickOver);
  // Still the same order two seconds later, so the worker is really halted and not just passing
  // through that state.
  Seconds(2);
  ASSERT_EQ(worker->CurOrder(), game::AIOver::GetBrickOver);
  Open();
  ASSERT_TRUE(ClickItem(0));
  EXPECT_EQ(engine().store().GetInt("BrokenLevel"), 0);
  Seconds(0.5);
  EXPECT_NE(worker->CurOrder(), game::AIOver::GetBrickOver);
}

TEST_F(MessagePanel, CollectingGoodBusinessMovesMoneyAndProsperityAndFliesSixCoins) {
  // The reward is added to both stored values: 100 + 3000 gives 3100, and 4 + 6 gives 10. Both are
  // checked right after the click, while the coins are still flying.
  StartWith({{1, 0, 6, 0, 0, 6, 3000}}, {{"MyMoney", 100}, {"MyParameter1", 4}});
  game::PanelMessage* p = Open();
  ASSERT_TRUE(ClickItem(0));
  EXPECT_EQ(DataManager::Instance().GetGold(), 3100);
  EXPECT_EQ(DataManager::Instance().GetParameter1(), 10);
  EXPECT_EQ(Stored(), 0u);
  EXPECT_EQ(p->coinsInFlight(), 6u);
  EXPECT_EQ(TextOf("PanelMessage", "Panel/MoneyLabel/Text"), DataManager::Instance().GetStrGold());
  // The six coins are still under the point at 1.2 seconds and gone at 1.7, so a change to the
  // flight's length must keep its end between the two.
  Seconds(1.2);
  // On their way to the counter, then back in the pool.
  engine::GameObject* point = Widget("PanelMessage", "Panel/MoneyLabel/Point");
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->transform().childCount(), 6);
  Seconds(0.5);
  EXPECT_EQ(p->coinsInFlight(), 0u);
  EXPECT_EQ(point->transform().childCount(), 0);
}

TEST_F(MessagePanel, ClosingBeforeTheFlightReturnsTheCoinsAtOnce) {
  StartWith({{3, 0, 5, 0, 0, 0, 1000}});
  game::PanelMessage* p = Open();
  ASSERT_TRUE(ClickItem(0));
  EXPECT_EQ(p->coinsInFlight(), 6u);
  engine::GameObject* point = Widget("PanelMessage", "Panel/MoneyLabel/Point");
  ASSERT_NE(point, nullptr);
  ASSERT_EQ(point->transform().childCount(), 6);
  // The references are gathered while the coins still hang under the point, as they could not be
  // found there once returned. They also show that the objects survive the close and are only
  // switched off.
  std::vector<engine::GameObjectRef> coins;
  for (engine::Transform* c : point->transform().children()) coins.emplace_back(&c->gameObject());
  // Well inside the flight. With the 1.5 seconds waited later this comes to 1.8, past the 1.7 by
  // which an undisturbed flight has ended, so a call left pending would have run.
  Seconds(0.3);
  ASSERT_TRUE(Click("PanelMessage", "Panel/Window/BtnClose"));
  Frames(1);
  for (const auto& c : coins) {
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->activeSelf());
  }
  // The flight's delayed calls were cancelled with the panel.
  Seconds(1.5);
  for (const auto& c : coins) EXPECT_FALSE(c->activeSelf());
}

TEST_F(MessagePanel, LostCustomersComeBackOnlyAfterAVideo) {
  game::GameOptions o;
  StartWith({{2, 0, 2, 0, 0, -2, 0}}, {{"MyParameter1", 5}});
  Open();
  ASSERT_TRUE(ClickItem(0));
  Seconds(0.5);
  // No host here, so no video: nothing changes.
  EXPECT_EQ(Stored(), 1u);
  EXPECT_EQ(DataManager::Instance().GetParameter1(), 5);
}

}  // namespace

namespace {

TEST_F(MessagePanel, AWatchedVideoWinsTheCustomersBackEvenWhenTheListClosedMeanwhile) {
  // The milestone is there to stay behind: two messages become one, which shows that only the lost
  // customers' message was removed.
  StartWith({{2, 0, 2, 0, 0, -2, 0}, {3, 0, 5, 0, 0, 0, 100}}, {{"MyParameter1", 5}}, 0.5);
  Open();
  ASSERT_TRUE(ClickItem(0));
  EXPECT_TRUE(ui().IsPanelShown("PanelVideo"));
  // The list goes away while the video plays, so the reward has to reach the stored data without
  // the row that was clicked.
  ui().HidePanel("PanelMessage");
  // The message holds -2, so winning the customers back raises 5 to 7.
  ASSERT_TRUE(WaitFor([] { return DataManager::Instance().GetParameter1() == 7; }));
  Seconds(0.2);
  EXPECT_EQ(Stored(), 1u);
  // Paid once: the next opening no longer lists it.
  game::PanelMessage* p = Open();
  ASSERT_EQ(p->items().size(), 1u);
  EXPECT_EQ(ItemText(0, "Title"), "恭喜你完成5层里程碑");
  EXPECT_EQ(DataManager::Instance().GetParameter1(), 7);
}

TEST_F(MessagePanel, AWatchedVideoDropsTheItemFromTheListOpenAtThatMoment) {
  // A length of 0 still gives a host, and here the panel stays open, so its own row must vanish
  // too.
  StartWith({{2, 0, 2, 0, 0, -2, 0}}, {{"MyParameter1", 5}}, 0);
  Open();
  ASSERT_TRUE(ClickItem(0));
  ASSERT_TRUE(WaitFor([] { return DataManager::Instance().GetParameter1() == 7; }));
  EXPECT_TRUE(ui().GetPanel<game::PanelMessage>()->items().empty());
  EXPECT_EQ(Stored(), 0u);
}

// After half an hour of play the damage rows sit far down a list of good business; the
// reminder's repair leads to them, and a repair paid there keeps the others' stored order.
TEST_F(MessagePanel, TheRemindersRepairLeadsToTheDamageRows) {
  std::vector<Msg> msgs;
  for (int i = 0; i < 14; ++i) msgs.push_back({1, 0, 2 + i, 0, 0, 2 + i, 10 * (2 + i)});
  msgs.push_back({0, 0, 0, 2, 2, -2, 150});  // the 15th: a hurricane broke floors 0~2
  for (int i = 0; i < 4; ++i) msgs.push_back({1, 0, 30 + i, 0, 0, 30 + i, 300});
  msgs.push_back({0, 2, 2, 3, 1, -1, 80});  // the 20th: an earthquake broke floor 3
  // BrokenLevel 3 is the sum of the two damage messages, 2 and 1, so paying the first must leave
  // 1.
  StartWith(msgs, {{"CurLevel", 4}, {"BrokenLevel", 3}, {"MyMoney", 1000}});
  ui().OpenPanel("PanelBrokenTips");
  ASSERT_TRUE(ui().IsPanelShown("PanelBrokenTips"));
  Seconds(game::PanelBrokenTips::kSettleSeconds);
  ASSERT_TRUE(Click("PanelBrokenTips", "Panel/Window/btnGoFixed"));
  Frames(1);
  game::PanelMessage* p = ui().GetPanel<game::PanelMessage>();
  ASSERT_NE(p, nullptr);
  // Opened this way, the panel puts both damage rows first, though they are stored 15th and 20th,
  // and fills the other six places from the start of the list.
  ASSERT_EQ(p->items().size(), 8u);
  EXPECT_EQ(ItemText(0, "Title"), "飓风导致0~2楼损坏");
  EXPECT_EQ(ItemText(1, "Title"), "地震导致2~3楼损坏");
  EXPECT_EQ(ItemText(2, "Title"), "由于经营良好，新增2名顾客");
  // The first damage row is on screen and takes its own press.
  const int money = DataManager::Instance().GetGold();
  ASSERT_TRUE(ClickItem(0));
  EXPECT_EQ(DataManager::Instance().GetGold(), money - 150);
  EXPECT_EQ(engine().store().GetInt("BrokenLevel"), 1);
  EXPECT_EQ(p->items().size(), 8u);
  EXPECT_EQ(ItemText(0, "Title"), "地震导致2~3楼损坏");
  // Ends the game before its file is read. The panel pointer belongs to that game and must not be
  // used from here on.
  session_.reset();
  // The file keeps its members and the order of the messages left.
  std::ifstream in(dir_.path() / "msgData.json");
  const nlohmann::json j = nlohmann::json::parse(in);
  ASSERT_EQ(j["list"].size(), 19u);
  std::vector<int> types;
  for (const auto& m : j["list"]) {
    types.push_back(m["Type"].get<int>());
    for (const char* k : {"Type", "Icon", "MsgNum1", "MsgNum2", "Broken", "Busy", "Money", "num"}) {
      EXPECT_TRUE(m.contains(k)) << k;
    }
  }
  // Of the twenty messages the hurricane is gone, leaving 14 + 4 good business ones and then the
  // earthquake, still last. The display order was not written back.
  std::vector<int> expected(18, 1);
  expected.push_back(0);
  EXPECT_EQ(types, expected);
  // The message for 30 customers stood right behind the paid one and has moved up from index 15 to
  // 14.
  EXPECT_EQ(j["list"][14]["MsgNum1"], 30);
}

TEST_F(MessagePanel, CollectAllTakesEveryRewardThatNeedsNoVideo) {
  // One message of each kind. The repair costs 100 and the player has 500, so it stays because it
  // is a payment, not because it is too dear.
  std::vector<Msg> msgs = {{1, 0, 5, 0, 0, 5, 50}, {0, 1, 3, 4, 1, -1, 100}, {3, 0, 5, 0, 0, 0, 1000},
                           {2, 0, 2, 0, 0, -2, 0}};
  // Past the eight rows on screen too.
  for (int i = 0; i < 10; ++i) msgs.push_back({1, 0, 3, 0, 0, 3, 30});
  StartWith(msgs, {{"MyMoney", 500}, {"MyParameter1", 100}});
  game::PanelMessage* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(Shown("PanelMessage", "Panel/Window/BtnCollectAll"));
  ASSERT_TRUE(Click("PanelMessage", "Panel/Window/BtnCollectAll"));
  // Twelve rewards are collected, most of them not on screen together: 500 + 50 + 1000 + 300 gives
  // 1850.
  EXPECT_EQ(DataManager::Instance().GetGold(), 500 + 50 + 1000 + 10 * 30);
  EXPECT_EQ(DataManager::Instance().GetParameter1(), 100 + 5 + 10 * 3);
  // The repair and the video stay, in their order, and nothing else is left to collect.
  const auto left = game::MainManager::Instance().GetMsgDta();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0]->Type, game::MsgType::MsgA);
  EXPECT_EQ(left[1]->Type, game::MsgType::MsgC);
  ASSERT_EQ(p->items().size(), 2u);
  // With only a repair and a video left the button hides, while the empty notice stays hidden too
  // because rows remain.
  EXPECT_FALSE(Shown("PanelMessage", "Panel/Window/BtnCollectAll"));
  EXPECT_FALSE(Shown("PanelMessage", "Panel/Window/Empty"));
  // Twelve rewards share a single flight of six coins, as many as one reward sends.
  EXPECT_EQ(p->coinsInFlight(), 6u);
}

TEST_F(MessagePanel, AnEmptyListSaysSoInEitherLanguage) {
  struct Row {
    game::Language language;
    const char* text;
  };
  for (const Row r : {Row{game::Language::Chinese, "暂时没有消息"}, Row{game::Language::English, "No messages yet"}}) {
    SCOPED_TRACE(r.text);
    StartWith({{3, 0, 5, 0, 0, 0, 1000}});
    // Set once the game is running and before the panel opens, so the notice is built in the
    // chosen language.
    game::Texts::Instance().SetLanguage(r.language);
    game::PanelMessage* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(Shown("PanelMessage", "Panel/Window/Empty"));
    ASSERT_TRUE(ClickItem(0));
    EXPECT_TRUE(p->items().empty());
    EXPECT_TRUE(Shown("PanelMessage", "Panel/Window/Empty"));
    EXPECT_EQ(TextOf("PanelMessage", "Panel/Window/Empty"), r.text);
    // Each pass ends its game and removes the file, so the next language starts from its own
    // single message.
    session_.reset();
    std::filesystem::remove(dir_.path() / "msgData.json");
  }
}

}  // namespace
