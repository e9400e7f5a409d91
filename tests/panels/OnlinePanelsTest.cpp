// The ranking and settings panels against the reference services on loopback: the top
// hundred with the own row, an answer that comes after the panel closed, the switches,
// and a rename refused by the bad-word list and one the gateway accepts.
#include <gtest/gtest.h>

#include "app/server/ReferenceServer.h"
#include "app/server/ServerOptions.h"
#include "game/core/MainMono.h"
#include "game/network/MiniGameSingleton.h"
#include "game/network/NetMono.h"
#include "game/network/NetworkConfig.h"
#include "game/ui/PanelGameSetting.h"
#include "game/ui/PanelRanking.h"
#include "panels/PanelFixture.h"

namespace {

using game::MiniGameSingleton;

// The tests play the game against a reference server that the fixture owns, and compare what the
// ranking and settings panels show with the server's store or the player singleton. SetUp starts
// the server and points the network configuration at it; StartOnline then launches the game and
// steps frames until the login has replaced the starting user id. Seeding goes straight into the
// store under kBoard and has to come before the panel opens. The player's own score can only
// follow the login, which supplies the id. Since answers arrive from other threads, checks that
// depend on one wait for it first.
const server::Board kBoard{"Skyperch20220928", "01", "Default"};

class OnlinePanels : public paneltest::PanelGame {
 protected:
  void SetUp() override {
    // The server has to be running before its base URL is read. The configuration outlives a
    // single test, so it is emptied before every address is set.
    srv = std::make_unique<server::ReferenceServer>(server::ServerSettings{});
    ASSERT_TRUE(srv->Start()) << srv->error();
    game::NetworkConfig::Current() = {};
    game::NetworkConfig::Current().SetAll(srv->baseUrl() + "/");
  }
  void TearDown() override {
    // The game session goes first, while its server still exists; the server is stopped only after
    // the configuration no longer points at it.
    session_.reset();
    game::NetworkConfig::Current() = {};
    srv.reset();
  }
  // Starts online and waits for the gateway login of the start-up.
  void StartOnline(game::GameOptions o = {}) {
    o.online = true;
    StartPlaying(std::move(o));
    // "0011" is the id held before the login, so any other value means that the gateway has
    // answered.
    ASSERT_TRUE(WaitFor([] { return MiniGameSingleton::Instance().user_Id != "0011"; }));
  }
  // std::stoll throws on text that is not a number, so call this after StartOnline.
  std::int64_t MyId() { return std::stoll(MiniGameSingleton::Instance().user_Id); }
  // Walks the whole scene from its roots with an explicit stack, not just the panel's subtree.
  // Rows that are still active somewhere else after the panel has closed are therefore counted
  // too. Children of inactive objects are visited as well, but activeInHierarchy keeps them out of
  // the count.
  int ActiveRows() {
    int n = 0;
    std::vector<engine::GameObject*> stack;
    for (engine::GameObject* r : engine().scene().Roots()) stack.push_back(r);
    while (!stack.empty()) {
      engine::GameObject* g = stack.back();
      stack.pop_back();
      if (g->name() == "RankingItem" && g->activeInHierarchy()) ++n;
      for (engine::Transform* c : g->transform().children()) stack.push_back(&c->gameObject());
    }
    return n;
  }
  // Null while the panel is not open, which is why the waits test the pointer before they ask for
  // items.
  game::PanelRanking* ranking() { return ui().GetPanel<game::PanelRanking>(); }

  std::unique_ptr<server::ReferenceServer> srv;
};

TEST_F(OnlinePanels, TheRankingShowsTheTopHundredAndTheOwnRow) {
  // 150 scores are more than the panel lists, so the cut at one hundred is put to the test.
  ASSERT_TRUE(srv->store().SeedScores(server::Realm::Gateway, kBoard, 150, 3));
  StartOnline();
  ASSERT_TRUE(srv->store().UploadScore(server::Realm::Gateway, kBoard, MyId(), 1));
  ASSERT_TRUE(Click("PanelMain", "Panel/btnRanking"));
  // Ranks 1 to 3 have their own widgets and are not in items(): 100 - 3 = 97, running from rank 4
  // to rank 100.
  ASSERT_TRUE(WaitFor([&] { return ranking() && ranking()->items().size() == 97; }));
  const std::vector<server::RankRow> top = srv->store().Top(server::Realm::Gateway, kBoard, 0, 3);
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(TextOf("PanelRanking", "Panel/Window/One/Ranking"), "1");
  EXPECT_EQ(TextOf("PanelRanking", "Panel/Window/Three/Ranking"), "3");
  EXPECT_EQ(ranking()->topRow(0).data.max_score, top[0].score);
  EXPECT_EQ(ranking()->items().front().data.rank, 4);
  EXPECT_EQ(ranking()->items().back().data.rank, 100);
  // The expected rank is read from the store, because it depends on the seeded scores.
  const std::optional<server::RankRow> mine = srv->store().OwnRank(server::Realm::Gateway, kBoard, MyId());
  ASSERT_TRUE(mine);
  EXPECT_EQ(TextOf("PanelRanking", "Panel/Window/MySelf/Ranking"), std::to_string(mine->rank));
  EXPECT_EQ(TextOf("PanelRanking", "Panel/Window/MySelf/NickName"), MiniGameSingleton::Instance().GetUserName());
  EXPECT_EQ(ActiveRows(), 97);

  // Closing gives every row back; the next opening takes them again.
  ASSERT_TRUE(Click("PanelRanking", "Panel/Window/BtnClose"));
  Frames(1);
  EXPECT_EQ(ActiveRows(), 0);
  ui().OpenPanel("PanelRanking");
  ASSERT_TRUE(WaitFor([&] { return ranking() && ranking()->items().size() == 97; }));
  EXPECT_EQ(ActiveRows(), 97);
}

TEST_F(OnlinePanels, AReopenedRankingShowsEveryRowAtItsOwnPlace) {
  ASSERT_TRUE(srv->store().SeedScores(server::Realm::Gateway, kBoard, 12, 7));
  StartOnline();
  // Opening three times shows whether rows that were given back return in list order. With 12
  // scores, 12 - 3 = 9 rows are left for the list.
  for (int opening = 0; opening < 3; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    ASSERT_TRUE(Click("PanelMain", "Panel/btnRanking"));
    ASSERT_TRUE(WaitFor([&] { return ranking() && ranking()->items().size() == 9; }));
    Frames(1);
    std::vector<engine::GameObject*> rows;
    for (const auto& r : ranking()->items()) rows.push_back(r.tran.Get());
    // Each row is 116 high with a gap of 10, so the tops lie 126 apart below a padding of 12: 12,
    // 138, 264 and so on to 12 + 8 * 126 = 1020.
    ExpectStacked(RowTops(rows), 116, 10);
    EXPECT_EQ(ActiveRows(), 9);
    ASSERT_TRUE(Click("PanelRanking", "Panel/Window/BtnClose"));
    Frames(2);
  }
}

TEST_F(OnlinePanels, AnAnswerAfterTheRankingClosedTouchesNothing) {
  ASSERT_TRUE(srv->store().SeedScores(server::Realm::Gateway, kBoard, 20, 5));
  StartOnline();
  game::NetMono* net = session().mono()->gameObject().GetComponent<game::NetMono>();
  ASSERT_NE(net, nullptr);
  // No frame runs between opening and hiding, so the panel is already closed when frames start to
  // be stepped again.
  ui().OpenPanel("PanelRanking");
  ui().HidePanel("PanelRanking");
  // Waits until no request is in flight; the two frames after it give a late effect time to show
  // up before the checks.
  ASSERT_TRUE(WaitFor([&] { return net->InFlight() == 0; }));
  Frames(2);
  EXPECT_EQ(ActiveRows(), 0);
  EXPECT_FALSE(ui().IsPanelOpen("PanelRanking"));
}

TEST_F(OnlinePanels, ARenameWithABadWordIsRefusedAndTheOldNameStays) {
  StartOnline();
  const std::string old = MiniGameSingleton::Instance().GetUserName();
  ui().OpenPanel("PanelGameSetting");
  const std::string field = "Panel/middleBG/NickName/InputField";
  EXPECT_EQ(Widget("PanelGameSetting", field)->GetComponent<engine::InputField>()->text(), old);
  ASSERT_TRUE(Click("PanelGameSetting", field + "/Edit"));
  // The text arrives while the field is being edited; Return, held for one frame and then
  // released, ends the edit.
  engine().input().AddText("bad shit name");
  Frames(1);
  engine().input().SetKey(engine::KeyCode::Return, true);
  Frames(1);
  engine().input().SetKey(engine::KeyCode::Return, false);
  // The refusal is recognised by the newest tip, so the list is checked for being empty before
  // back() is called.
  ASSERT_TRUE(WaitFor([&] {
    const auto& tips = ui().shownTips();
    return !tips.empty() && tips.back() == "名称含有敏感词,请重新尝试.";
  }));
  auto* input = Widget("PanelGameSetting", field)->GetComponent<engine::InputField>();
  // A refusal puts the old name back but leaves the field editable and the editor lock released,
  // so another name can be typed at once.
  EXPECT_EQ(input->text(), old);
  EXPECT_FALSE(input->readOnly);
  EXPECT_FALSE(ui().GetPanel<game::PanelGameSetting>()->editorLock());
  EXPECT_EQ(MiniGameSingleton::Instance().GetUserName(), old);
}

TEST_F(OnlinePanels, ClickingIntoTheNameStartsARename) {
  StartOnline();
  ui().OpenPanel("PanelGameSetting");
  const std::string field = "Panel/middleBG/NickName/InputField";
  auto* input = Widget("PanelGameSetting", field)->GetComponent<engine::InputField>();
  ASSERT_TRUE(input->readOnly);
  // On the field's left, away from its edit button.
  engine::Vector2 p;
  ASSERT_TRUE(engine::UiScreenCenter(engine().scene(), engine::RectTransform::ScreenSize(), input->gameObject(), p));
  // The offset of 250 is in canvas units and is scaled by screen height: 250 pixels at a height of
  // 2248, 125 at 1124.
  p.x -= 250 * engine::RectTransform::ScreenSize().y / 2248;
  // The topmost hit must be the field itself. If the edit button lay there, the test would pass
  // without proving that the field reacts to a click.
  ASSERT_TRUE(engine::UiRaycastAll(engine().scene(), engine::RectTransform::ScreenSize(), p).front().object == &input->gameObject());
  // The pointer is driven by hand here because Click() aims at a widget's centre.
  engine().input().SetMousePosition(p);
  engine().input().SetMouseButton(0, true);
  Frames(1);
  engine().input().SetMouseButton(0, false);
  Frames(1);
  EXPECT_FALSE(input->readOnly);
  EXPECT_TRUE(input->isFocused());
  engine().input().AddText("砖块大师");
  Frames(1);
  engine().input().SetKey(engine::KeyCode::Return, true);
  Frames(1);
  engine().input().SetKey(engine::KeyCode::Return, false);
  ASSERT_TRUE(WaitFor([] { return MiniGameSingleton::Instance().GetUserName() == "砖块大师"; }));
}

TEST_F(OnlinePanels, TheOwnRowWithoutAScoreShowsNoRank) {
  ASSERT_TRUE(srv->store().SeedScores(server::Realm::Gateway, kBoard, 5, 3));
  StartOnline();
  ui().OpenPanel("PanelRanking");
  // The first place shows this placeholder until the answer has filled it, so a different text
  // marks the moment when the own row can be checked.
  ASSERT_TRUE(WaitFor([&] { return TextOf("PanelRanking", "Panel/Window/One/NickName") != "虚位以待"; }));
  Frames(1);
  // Five players have scores but this one has uploaded none, so a dash stands in place of a rank.
  EXPECT_EQ(TextOf("PanelRanking", "Panel/Window/MySelf/Ranking"), "—");
  EXPECT_EQ(TextOf("PanelRanking", "Panel/Window/One/Ranking"), "1");
}

TEST_F(OnlinePanels, AnAcceptedRenameShowsTheNewNameThenLocksTheField) {
  StartOnline();
  ui().OpenPanel("PanelGameSetting");
  const std::string field = "Panel/middleBG/NickName/InputField";
  ASSERT_TRUE(Click("PanelGameSetting", field + "/Edit"));
  engine().input().AddText("云上工头");
  Frames(1);
  // A click elsewhere ends the editing too.
  ASSERT_TRUE(Click("PanelGameSetting", "Panel/middleBG"));
  auto* input = Widget("PanelGameSetting", field)->GetComponent<engine::InputField>();
  ASSERT_TRUE(WaitFor([] { return MiniGameSingleton::Instance().GetUserName() == "云上工头"; }));
  // The name is already stored while the field is still editable. The new text is checked 0.12
  // seconds later, and after 0.22 seconds in total the field must be read-only.
  EXPECT_FALSE(input->readOnly);
  Seconds(0.12);
  EXPECT_EQ(input->text(), "云上工头");
  Seconds(0.1);
  EXPECT_TRUE(input->readOnly);
  EXPECT_FALSE(ui().GetPanel<game::PanelGameSetting>()->editorLock());
  EXPECT_EQ(ui().shownTips().back(), "修改名字成功");
  // Both the player and the name are optional, so each is tested before the name is read. This
  // shows that the rename reached the server and not only the game.
  const std::optional<server::Player> p = srv->store().FindPlayer(server::Realm::Gateway, MyId());
  ASSERT_TRUE(p && p->name);
  EXPECT_EQ(*p->name, "云上工头");
}

TEST_F(OnlinePanels, TheSwitchesFlipTheStoredValues) {
  // The two switches store different numbers: sound is off at 2 and goes to 1 when clicked, while
  // music goes to 0 when it is switched off.
  StartOnline(With({{"Voice", 2}}));
  ui().OpenPanel("PanelGameSetting");
  EXPECT_TRUE(Shown("PanelGameSetting", "Panel/middleBG/musicIcon/openImg"));
  EXPECT_FALSE(Shown("PanelGameSetting", "Panel/middleBG/soundIcon/openImg"));
  EXPECT_TRUE(Shown("PanelGameSetting", "Panel/middleBG/soundIcon/closeImg"));
  ASSERT_TRUE(Click("PanelGameSetting", "Panel/middleBG/musicIcon/btnMusic"));
  EXPECT_EQ(engine().store().GetInt("BgMusic"), 0);
  EXPECT_TRUE(Shown("PanelGameSetting", "Panel/middleBG/musicIcon/closeImg"));
  ASSERT_TRUE(Click("PanelGameSetting", "Panel/middleBG/soundIcon/btnSound"));
  EXPECT_EQ(engine().store().GetInt("Voice"), 1);
  EXPECT_TRUE(Shown("PanelGameSetting", "Panel/middleBG/soundIcon/openImg"));
  EXPECT_EQ(TextOf("PanelGameSetting", "Panel/middleBG/NickName/userId"), "ID:" + MiniGameSingleton::Instance().GetUserID());
  ASSERT_TRUE(Click("PanelGameSetting", "Panel/middleBG/btnClose"));
  EXPECT_FALSE(ui().IsPanelOpen("PanelGameSetting"));
}

}  // namespace
