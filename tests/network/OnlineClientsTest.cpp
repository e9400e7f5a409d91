// The gateway, account and bonus clients against the reference services on loopback, and
// against a peer with bad answers: register, the upload after a floor, the hundred-row
// leaderboard, the nickname change, the word check, signed payouts, and every bad answer
// handled as a parse failure with its log and toast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "app/server/ReferenceServer.h"
#include "app/server/ServerOptions.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/http/CurlHttpClient.h"
#include "game/session/GameSession.h"
#include "game/core/MainMono.h"
#include "game/core/GameSeams.h"
#include "game/core/Texts.h"
#include "game/network/MiniGameSingleton.h"
#include "game/network/NetMono.h"
#include "game/network/NetworkConfig.h"
#include "game/network/NetworkSetup.h"
#include "game/network/UserInfoSingleton.h"
#include "game/network/WeChatSingleton.h"
#include "game/presentation/ToolsManager.h"
#include "network/LoopbackPeer.h"

namespace {

using namespace std::chrono_literals;
using game::GamePattern;
using game::MiniGameSingleton;
using game::UserInfoSingleton;
using game::WeChatSingleton;

// SetUp hands the same phrase to the server settings and to the client configuration, so the two
// sides of a signed payout agree on it.
constexpr const char* kPhrase = "a-test-phrase-of-28-letters!";
// The board the upload test reads back and the ranking test seeds. Its "01" has to equal what
// GetSeason gives while no platform name is set, or a score sent by the client would be looked up
// on another board.
const server::Board kBoard{"Skyperch20220928", "01", "Default"};

// Quz + two digits + kk + two digits ... + f21a + two digits + fas.
bool LooksLikeMadeIdentifier(const std::string& id) {
  // Walks the identifier from left to right; at is the index of the next unread character. Each
  // round consumes one fixed part and the two digits behind it.
  std::size_t at = 0;
  for (const std::string part : {"Quz", "kk", "bd", "alki", "soie", "las", "sf", "f21a"}) {
    // compare throws when its start lies past the end. The length test below returns before at can
    // get there, so a text that is cut short gives false and no exception.
    if (id.compare(at, part.size(), part) != 0) return false;
    at += part.size();
    // The length is tested before the two characters are read. The pair must lie in 10 to 98: a
    // leading 0 and the value 99 are both turned down. The cast is needed because isdigit is
    // undefined for negative char values.
    if (at + 2 > id.size() || !std::isdigit(static_cast<unsigned char>(id[at])) ||
        !std::isdigit(static_cast<unsigned char>(id[at + 1])) || id[at] == '0' || id.compare(at, 2, "99") == 0)
      return false;
    at += 2;
  }
  // Compares the whole remainder, so extra characters after the ending fail as well as a missing
  // ending.
  return id.substr(at) == "fas";
}

// Runs the real clients over real loopback HTTP against a server inside the same process. The
// configuration, the singletons and the seams outlive a single test, so SetUp and TearDown both
// put them back.
class OnlineClientsTest : public ::testing::Test {
 protected:
  // The order matters: the server must be running before its base URL is known, the configuration
  // is filled before the old singletons are dropped, and the HTTP client needs the engine's main
  // loop. Once the runner is attached, the store already holds "UnrealUid", which the identifier
  // tests read without any login.
  void SetUp() override {
    server::ServerSettings s;
    s.bonusKey = kPhrase;
    srv = std::make_unique<server::ReferenceServer>(s);
    ASSERT_TRUE(srv->Start()) << srv->error();
    game::NetworkConfig::Current() = {};
    // The trailing slash is added on purpose; SetAll cuts it off again, as the default address
    // test shows.
    game::NetworkConfig::Current().SetAll(srv->baseUrl() + "/");
    game::NetworkConfig::Current().bonusKey = kPhrase;
    game::ResetNetworkSingletons();
    seams_.emplace();
    // Toasts are collected instead of shown, so a test can compare the exact list, including that
    // it is empty.
    seams_->seams().showToast = [this](const std::string& m) { toasts.push_back(m); };
    engine = std::make_unique<engine::Engine>();
    engine->SetHttpClient(engine::MakeCurlHttpClient(engine->mainLoop()));
    net = &engine->scene().CreateObject("Net").AddComponent<game::NetMono>();
  }
  // The engine goes first and takes the scene, the runner and the HTTP client with it, while the
  // server they talk to is still there. The server is the last to go.
  void TearDown() override {
    engine.reset();
    game::ResetNetworkSingletons();
    game::ToolsManager::ResetInstance();
    seams_.reset();
    game::NetworkConfig::Current() = {};
    srv.reset();
  }

  // Steps engine frames while waiting, and answers whether done came true within the limit.
  // Wrapped in ASSERT_TRUE, a missing answer becomes a test failure after 10 seconds instead of a
  // hang.
  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    return nettest::PumpUntil(engine->mainLoop(), done, limit, [this] { engine->StepFrame(); });
  }
  // For requests whose callback is not expected or not given: waits until the runner has nothing
  // in flight. The result of Pump is dropped, so the checks that follow have to notice a time-out.
  void Settle() { Pump([this] { return net->InFlight() == 0; }); }

  // "0011" is the id a client has before it logs in, so a changed id means the login was answered
  // and accepted. On an instance that is already logged in the wait would end at once; reset the
  // instance first to test a second login.
  void LoginGateway() {
    MiniGameSingleton::Instance().BeginNetwordLogin();
    ASSERT_TRUE(Pump([] { return MiniGameSingleton::Instance().user_Id != "0011"; }));
  }
  // Call after LoginGateway. Before that the default "0011" converts without complaint to 11,
  // which is not the player's id.
  std::int64_t GatewayId() { return std::stoll(MiniGameSingleton::Instance().user_Id); }

  std::unique_ptr<server::ReferenceServer> srv;
  std::unique_ptr<engine::Engine> engine;
  std::optional<game::ScopedSeams> seams_;
  // Owned by the engine's scene, so it dangles once TearDown has reset the engine.
  game::NetMono* net = nullptr;
  std::vector<std::string> toasts;
};

TEST_F(OnlineClientsTest, RegisterThenUploadAfterAFloor) {
  LoginGateway();
  MiniGameSingleton& g = MiniGameSingleton::Instance();
  const std::optional<server::Player> p = srv->store().FindPlayer(server::Realm::Gateway, GatewayId());
  ASSERT_TRUE(p);
  EXPECT_EQ(g.nick_name, *p->name);

  bool uploaded = false;
  // The flag is set only when the answer carries 57 back, so a wrong score shows up as a time-out
  // of the wait below.
  g.UploadRank(GamePattern::Default, 57, MiniGameSingleton::GetSeason(),
               [&](const game::MiniUploadRank& a) { uploaded = a.data.max_score == 57; });
  ASSERT_TRUE(Pump([&] { return uploaded; }));
  // Reads the server's store directly, so the test does not rest on the answer alone. The player
  // is the only one on a fresh board, hence rank 1.
  const std::optional<server::RankRow> mine = srv->store().OwnRank(server::Realm::Gateway, kBoard, GatewayId());
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->score, 57);
  EXPECT_EQ(mine->rank, 1);
  EXPECT_TRUE(toasts.empty());
}

// A new player is given a name in the language they play in, and so is the offline name;
// a known player keeps the stored name whatever the language.
TEST_F(OnlineClientsTest, NamesComeInThePlayersLanguage) {
  struct Case {
    game::Language language;
    const char* device;
    const char* offline;
    bool ascii;
  };
  auto ascii = [](const std::string& t) {
    // A Chinese name fails on its first byte: 名 begins with 0xE5 in UTF-8, which is not
    // alphanumeric in the default C locale. An empty text gives false too.
    return !t.empty() && std::all_of(t.begin(), t.end(), [](unsigned char ch) { return std::isalnum(ch) != 0; });
  };
  game::Texts& texts = game::Texts::Instance();
  for (const Case c : {Case{game::Language::English, "dev-en", "Builder", true},
                       Case{game::Language::Chinese, "dev-zh", "主角", false}}) {
    SCOPED_TRACE(c.device);
    texts.SetLanguage(c.language);
    // The stored key decides which device the next instance speaks for, so it is written before
    // SetMono. A different key for each language gives each case a new player.
    engine->store().SetString("UnrealUid", c.device);
    // A fresh instance is back at the id "0011" and has no runner. The reset makes LoginGateway
    // wait for a real login, and SetMono is needed before that login can be sent.
    MiniGameSingleton::ResetInstance();
    MiniGameSingleton::Instance().SetMono(net);
    EXPECT_EQ(MiniGameSingleton::Instance().GetUserName(), c.offline);
    LoginGateway();
    const std::string name = MiniGameSingleton::Instance().GetUserName();
    EXPECT_EQ(ascii(name), c.ascii) << name;
    // The same player in the other language: the name is the stored one.
    texts.SetLanguage(c.language == game::Language::English ? game::Language::Chinese : game::Language::English);
    // The language has changed but the device key has not, so this second login reaches the player
    // registered a moment ago.
    MiniGameSingleton::ResetInstance();
    MiniGameSingleton::Instance().SetMono(net);
    LoginGateway();
    EXPECT_EQ(MiniGameSingleton::Instance().GetUserName(), name);
  }
  texts.SetLanguage(game::Language::Chinese);
  // The nickname the gateway offers follows the language it is asked in.
  texts.SetLanguage(game::Language::English);
  std::optional<std::string> offered;
  MiniGameSingleton::Instance().GetRandomName([&](const std::string& n) { offered = n; });
  ASSERT_TRUE(Pump([&] { return offered.has_value(); }));
  EXPECT_TRUE(ascii(*offered)) << *offered;
  // Texts is shared by the whole process and TearDown does not touch it. Other tests expect the
  // Chinese texts, such as the default name 主角, so the language has to be put back here.
  texts.SetLanguage(game::Language::Chinese);
  EXPECT_TRUE(toasts.empty());
}

TEST_F(OnlineClientsTest, UploadsBeforeLoginCarryTheDefaultIdAndAreRefused) {
  // Made before the request, so that the lines logged for its answer are captured.
  engine::LogCapture log;
  // There was no login, so the request carries the id "0011". It is sent all the same; the refusal
  // comes from the server as code 2.
  MiniGameSingleton::Instance().UploadRank(GamePattern::Default, 5, "01");
  Settle();
  EXPECT_TRUE(log.Contains("Code:2"));
  EXPECT_TRUE(log.Contains("__UploadRank 数据获取异常"));
  EXPECT_EQ(toasts, std::vector<std::string>{"数据获取异常"});
}

TEST_F(OnlineClientsTest, DeviceIdentifierIsMadeOnceAndKept) {
  const std::string id = engine->store().GetString("UnrealUid");
  // The fixed parts before the ending have 3+2+2+4+4+3+2+4 = 24 characters, the eight digit pairs
  // add 16 and "fas" adds 3, which makes 43.
  EXPECT_EQ(id.size(), 43u);
  EXPECT_TRUE(LooksLikeMadeIdentifier(id)) << id;
  EXPECT_EQ(MiniGameSingleton::Instance().source_id, id);
  // Both clients speak for the same device.
  EXPECT_EQ(UserInfoSingleton::Instance().source_id, id);
  // Drops the client instances but not the engine's store, so the new instance has to find the
  // identifier there once it gets its runner.
  game::ResetNetworkSingletons();
  MiniGameSingleton::Instance().SetMono(net);
  EXPECT_EQ(MiniGameSingleton::Instance().source_id, id);
}

TEST_F(OnlineClientsTest, AnEmptySourceIdIsNeverStored) {
  const std::string id = engine->store().GetString("UnrealUid");
  ASSERT_FALSE(id.empty());
  // An empty id must change neither the stored key nor the member; otherwise the device would lose
  // the identity its player is registered under. A non-empty id, as below, replaces the stored
  // one.
  MiniGameSingleton::Instance().SetSourceID("");
  EXPECT_EQ(engine->store().GetString("UnrealUid"), id);
  EXPECT_EQ(MiniGameSingleton::Instance().source_id, id);
  MiniGameSingleton::Instance().SetSourceID("host-7");
  EXPECT_EQ(engine->store().GetString("UnrealUid"), "host-7");
}

TEST_F(OnlineClientsTest, EngineIdentifierIsPreferredWhenThereIsOne) {
  // SetUp has already caused an identifier to be made and stored. Removing the key brings the
  // client back to the point of its first choice, and SetMono then makes that choice again.
  engine->store().DeleteKey("UnrealUid");
  engine->app().deviceUniqueIdentifier = "device-123";
  MiniGameSingleton::Instance().SetMono(net);
  EXPECT_EQ(MiniGameSingleton::Instance().source_id, "device-123");
  EXPECT_EQ(engine->store().GetString("UnrealUid"), "device-123");
}

TEST_F(OnlineClientsTest, RankingAnswerHasOneHundredRows) {
  // Seeds 150 scores, more than the 100 asked for, so a count of exactly 100 shows that the list
  // is cut off.
  ASSERT_TRUE(srv->store().SeedScores(server::Realm::Gateway, kBoard, 150, 3));
  LoginGateway();
  std::optional<game::MiniRankBackData> got;
  MiniGameSingleton::Instance().RankRequest(0, 100, GamePattern::Default, MiniGameSingleton::GetSeason(),
                                            [&](const game::MiniRankBackData& a) { got = a; });
  ASSERT_TRUE(Pump([&] { return got.has_value(); }));
  ASSERT_EQ(got->data.all_rank.size(), 100u);
  EXPECT_EQ(got->data.all_rank.front().rank, 1);
  // Neighbouring rows may have equal scores, so the order is checked as not rising, not as
  // strictly falling.
  for (std::size_t i = 1; i < got->data.all_rank.size(); ++i)
    EXPECT_GE(got->data.all_rank[i - 1].max_score, got->data.all_rank[i].max_score);
  EXPECT_EQ(got->data.my_rank.user_id, MiniGameSingleton::Instance().user_Id);
  EXPECT_EQ(got->data.my_rank.rank, 0);  // no score yet
}

TEST_F(OnlineClientsTest, NicknameChangeIsStoredAsSent) {
  LoginGateway();
  // Mixes Chinese text, a four-byte emoji, spaces and double quotes, so both the JSON escaping and
  // the UTF-8 have to survive the way to the store and back.
  const std::string name = "新的名字 🧱 \"x\"";
  std::optional<game::MiniChangeInfo> got;
  MiniGameSingleton::Instance().ChangeInfo(game::NetworkChangeInf::Name, name,
                                           [&](const game::MiniChangeInfo& a) { got = a; });
  ASSERT_TRUE(Pump([&] { return got.has_value(); }));
  EXPECT_EQ(got->code, 0);
  EXPECT_EQ(got->data.user_name, name);
  EXPECT_EQ(srv->store().FindPlayer(server::Realm::Gateway, GatewayId())->name, name);
  // The client itself changes its name only when the settings panel says so.
  EXPECT_NE(MiniGameSingleton::Instance().nick_name, name);

  std::optional<std::string> random;
  MiniGameSingleton::Instance().GetRandomName([&](const std::string& n) { random = n; });
  ASSERT_TRUE(Pump([&] { return random.has_value(); }));
  EXPECT_FALSE(random->empty());
}

TEST_F(OnlineClientsTest, DefaultAddressesPointAtTheServersDefaultPort) {
  // A newly made configuration, not Current(), which SetUp has already pointed at the test server.
  const game::NetworkConfig defaults;
  EXPECT_EQ(defaults.gatewayBase, "http://127.0.0.1:" + std::to_string(server::kDefaultPort));
  EXPECT_EQ(defaults.fileServerBase, defaults.gatewayBase);
  EXPECT_TRUE(defaults.bonusKey.empty());
  game::NetworkConfig one;
  one.SetAll("http://127.0.0.1:9/");
  for (const std::string* base : {&one.gatewayBase, &one.accountBase, &one.bonusBase, &one.fileServerBase})
    EXPECT_EQ(*base, "http://127.0.0.1:9");
}

TEST_F(OnlineClientsTest, SeasonComesFromThePlatform) {
  EXPECT_EQ(MiniGameSingleton::GetSeason(), "01");
  // GetSeason asks the seam on each call, so a platform name set between two calls shows at once.
  seams_->seams().platformName = [] { return std::string("Linux"); };
  EXPECT_EQ(MiniGameSingleton::GetSeason(), "Linux");
}

TEST_F(OnlineClientsTest, AccountClientLogsInRanksAndChecksWords) {
  UserInfoSingleton& u = UserInfoSingleton::Instance();
  u.RankRequest(0, [](const game::RankBackData&) {});
  u.SubmitScore(10, 0);
  EXPECT_EQ(net->InFlight(), 0u);  // no user id yet: nothing is sent

  u.BeginNetwordLogin();
  // The account client keeps its id as a number with 0 for no login, unlike the gateway client
  // with its text id.
  ASSERT_TRUE(Pump([&] { return u.user_Id > 0; }));
  EXPECT_EQ(u.user_image, "0");
  EXPECT_EQ(u.user_name, *srv->store().FindPlayer(server::Realm::Account, u.user_Id)->name);

  // No callback is given here, so Settle makes sure the score has been answered before the ranking
  // is asked for.
  u.SubmitScore(30, 0);
  Settle();
  std::optional<game::RankBackData> rank;
  u.RankRequest(0, [&](const game::RankBackData& a) { rank = a; });
  ASSERT_TRUE(Pump([&] { return rank.has_value(); }));
  ASSERT_EQ(rank->data.all_rank.size(), 1u);
  EXPECT_EQ(rank->data.all_rank[0].rank_score, 30);
  // The client also keeps the last ranking in its own member, besides passing it to the callback.
  EXPECT_EQ(u.m_Data2.data.all_rank.size(), 1u);

  struct Case {
    const char* text;
    bool passes;
  };
  // One word is split by a space and one is in mixed case inside other letters; both must be
  // caught. True means here that the text passes, the opposite of isForbiddenCheck in
  // SensitiveWordHandle, where true is a hit.
  for (const Case c : {Case{"砖匠", true}, Case{"傻 逼", false}, Case{"xAdMiNy", false}}) {
    std::optional<bool> got;
    u.SensitiveWordCheck(c.text, [&](bool ok) { got = ok; });
    ASSERT_TRUE(Pump([&] { return got.has_value(); }));
    EXPECT_EQ(*got, c.passes) << c.text;
  }
}

TEST_F(OnlineClientsTest, OnlyPayoutsNeedTheSigningPhrase) {
  UserInfoSingleton& u = UserInfoSingleton::Instance();
  u.BeginNetwordLogin();
  ASSERT_TRUE(Pump([&] { return u.user_Id > 0; }));
  WeChatSingleton& w = WeChatSingleton::Instance();
  // The outer optional tells whether the callback has run, the inner one is what the client passed
  // to it. Both must be filled before the record is read.
  std::optional<std::optional<game::WeChatStruct>> login;
  w.WeChatLogin(std::to_string(u.user_Id), [&](const std::optional<game::WeChatStruct>& a) { login = a; });
  ASSERT_TRUE(Pump([&] { return login.has_value(); }));
  EXPECT_EQ(w.user_Id, u.user_Id);

  std::optional<std::optional<game::WeChatStruct>> paid;
  w.WeChatTakeBonus(u.user_Id, 30, true, [&](const std::optional<game::WeChatStruct>& a) { paid = a; });
  ASSERT_TRUE(Pump([&] { return paid.has_value(); }));
  ASSERT_TRUE(paid->has_value());
  EXPECT_EQ((*paid)->data.total_amount, 30);

  std::optional<std::optional<game::WeChatStruct>> deleted;
  w.WeChatTakeBonusDelete(u.user_Id, [&](const std::optional<game::WeChatStruct>& a) { deleted = a; });
  ASSERT_TRUE(Pump([&] { return deleted.has_value(); }));
  EXPECT_EQ((*deleted)->data.total_amount, 0);

  // Without the phrase only the payout, the one signed request, stays home.
  engine::LogCapture log;
  w.m_key.clear();
  // Cleared so that the login further down has to set the id again; the old value would satisfy
  // that check without any login.
  w.user_Id = 0;
  const auto never = [&](const std::optional<game::WeChatStruct>&) { FAIL(); };
  w.WeChatTakeBonus(u.user_Id, 30, true, never);
  EXPECT_EQ(net->InFlight(), 0u);
  EXPECT_EQ(log.Count("WeChatTakeBonus refused: no bonus signing phrase is configured"), 1);

  // Without the reset the wait would see the earlier answer and end before the new one arrives.
  login.reset();
  w.WeChatLogin(std::to_string(u.user_Id), [&](const std::optional<game::WeChatStruct>& a) { login = a; });
  ASSERT_TRUE(Pump([&] { return login.has_value(); }));
  ASSERT_TRUE(login->has_value());
  EXPECT_EQ((*login)->code, 0);
  EXPECT_EQ(w.user_Id, u.user_Id);

  deleted.reset();
  w.WeChatTakeBonusDelete(u.user_Id, [&](const std::optional<game::WeChatStruct>& a) { deleted = a; });
  ASSERT_TRUE(Pump([&] { return deleted.has_value(); }));
  ASSERT_TRUE(deleted->has_value());
  EXPECT_EQ((*deleted)->code, 0);
  // The shorter text matches a refusal from any of the calls. A count that is still 1 shows that
  // neither the login nor the deletion was refused.
  EXPECT_EQ(log.Count("refused: no bonus signing phrase is configured"), 1);
}

TEST_F(OnlineClientsTest, TheSignatureMatchesTheKnownDigest) {
  // MD5("") and MD5("abc") from the digest's definition.
  EXPECT_EQ(WeChatSingleton::UserMd5(""), "D41D8CD98F00B204E9800998ECF8427E");
  // The digest is written in upper-case hex, so a comparison with lower-case text would fail.
  EXPECT_EQ(WeChatSingleton::UserMd5("abc"), "900150983CD24FB0D6963F7D28E17F72");
  // With padding, 1000 bytes grow to 1024, which is 16 blocks of 64, so this goes through more
  // than one block. The result is still 16 bytes, or 32 hex digits.
  EXPECT_EQ(WeChatSingleton::UserMd5(std::string(1000, 'a')).size(), 32u);
}

// Bad answers from a peer that says whatever the case wants.
class BadAnswersTest : public OnlineClientsTest {
 protected:
  // Builds the normal fixture first, then turns the gateway and account clients to the peer. The
  // bonus client keeps pointing at the reference server.
  void SetUp() override {
    OnlineClientsTest::SetUp();
    // The handlers read answer when a request arrives, so a test can change it between requests.
    // They run on the peer's own thread, so change it only while nothing is in flight, as after
    // Settle.
    peer.server().Post(".*", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content(answer, "application/json");
    });
    peer.server().Get(".*", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content(answer, "application/json");
    });
    peer.Start();
    MiniGameSingleton::Instance().m_TestPath = peer.url();
    UserInfoSingleton::Instance().m_Path = peer.url();
    // Set by hand in place of an account login; without an id the account client sends neither
    // scores nor ranking requests.
    UserInfoSingleton::Instance().user_Id = 5;
  }
  void TearDown() override {
    // The clients and their engine go first, so no request can still be under way from them when
    // the peer stops.
    OnlineClientsTest::TearDown();
    peer.Stop();
  }
  std::string answer;
  nettest::LoopbackPeer peer;
};

TEST_F(BadAnswersTest, GatewayAnswersThatDoNotParseOrFail) {
  struct Case {
    const char* name;
    std::string body;
    const char* log;
  };
  // Apart from the last case, the bodies fail in the parser; a numeric user_id does so because the
  // gateway records hold ids as text. The last one parses, but its code is not 0. Both kinds must
  // end in the same general log line and toast.
  const Case cases[] = {
      {"not JSON", "<html>oops</html>", "__RankingsRequestCallBackHandle 数据无法解析"},
      {"empty", "", "__RankingsRequestCallBackHandle 数据无法解析"},
      {"not an object", "[1,2,3]", "__RankingsRequestCallBackHandle 数据无法解析"},
      {"cut short", R"({"code":0,"data":{"all_rank":[{"rank":1,"user_na)", "__RankingsRequestCallBackHandle 数据无法解析"},
      {"code as text", R"({"code":"0","data":{}})", "__RankingsRequestCallBackHandle 数据无法解析"},
      {"user_id as number", R"({"code":0,"data":{"all_rank":[{"rank":1,"user_id":5}]}})",
       "__RankingsRequestCallBackHandle 数据无法解析"},
      {"rows not a list", R"({"code":0,"data":{"all_rank":{"rank":1}}})", "__RankingsRequestCallBackHandle 数据无法解析"},
      {"code 1", R"({"code":1,"msg":"no","data":null})", "Code:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer = c.body;
    toasts.clear();
    // A new capture for each case, like the cleared toasts, keeps the lines of one case from
    // satisfying the checks of the next.
    engine::LogCapture log;
    bool called = false;
    MiniGameSingleton::Instance().RankRequest(0, 100, GamePattern::Default, "01",
                                              [&](const game::MiniRankBackData&) { called = true; });
    Settle();
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains(c.log));
    EXPECT_TRUE(log.Contains("__RankRequest 数据获取异常"));
    EXPECT_EQ(toasts, std::vector<std::string>{"数据获取异常"});
  }
}

TEST_F(BadAnswersTest, UnknownMembersAreIgnored) {
  // The line break inside the raw string is plain JSON white space. A null user_name leaves the
  // member unset, and every_day_max_score may be text because the row does not read it.
  answer = R"({"code":0,"extra":{"deep":[1,2]},"data":{"my_rank":{"rank":3,"user_id":"9","new":true},
              "all_rank":[{"rank":1,"user_id":"9","user_name":null,"max_score":12,"every_day_max_score":"x"}]}})";
  std::optional<game::MiniRankBackData> got;
  MiniGameSingleton::Instance().RankRequest(0, 100, GamePattern::Default, "01",
                                            [&](const game::MiniRankBackData& a) { got = a; });
  ASSERT_TRUE(Pump([&] { return got.has_value(); }));
  ASSERT_EQ(got->data.all_rank.size(), 1u);
  EXPECT_EQ(got->data.all_rank[0].max_score, 12);
  EXPECT_FALSE(got->data.all_rank[0].user_name.has_value());
  EXPECT_EQ(got->data.my_rank.rank, 3);
}

TEST_F(BadAnswersTest, LoginFailuresKeepTheDefaults) {
  struct Case {
    const char* body;
    bool parseLog;
  };
  // The first body parses and even carries an id and a name, but its code 7 means they must not be
  // taken. Only the second one logs a parse failure. Unlike the ranking, a failed login shows no
  // toast.
  for (const Case c : {Case{R"({"code":7,"data":{"user_id":"12345","user_name":"x"}})", false},
                       Case{"garbage", true}}) {
    engine::LogCapture log;
    answer = c.body;
    MiniGameSingleton::Instance().BeginNetwordLogin();
    Settle();
    EXPECT_EQ(MiniGameSingleton::Instance().user_Id, "0011");
    EXPECT_EQ(MiniGameSingleton::Instance().nick_name, "主角");
    EXPECT_EQ(log.Contains("__MiniGameLoginCallBackHandle 数据无法解析"), c.parseLog);
    EXPECT_TRUE(toasts.empty());
  }
  // The same instance then gets a good answer, which shows that earlier failures do not keep it
  // from logging in.
  answer = R"({"code":0,"data":{"user_id":"12345","user_name":"砖匠","user_props":{"a":1},"sub_game_score":[]}})";
  MiniGameSingleton::Instance().BeginNetwordLogin();
  Settle();
  EXPECT_EQ(MiniGameSingleton::Instance().GetUserID(), "12345");
  EXPECT_EQ(MiniGameSingleton::Instance().GetUserName(), "砖匠");
}

TEST_F(BadAnswersTest, WordCheckThatDoesNotParseIsNotCalledBack) {
  answer = "{\"code\":";
  engine::LogCapture log;
  bool called = false;
  UserInfoSingleton::Instance().SensitiveWordCheck("abc", [&](bool) { called = true; });
  Settle();
  // The caller hears neither true nor false, so an unreadable answer can be taken neither for a
  // clean word nor for a bad one. The log line and the toast are the only signs.
  EXPECT_FALSE(called);
  EXPECT_TRUE(log.Contains("数据无法解析"));
  EXPECT_EQ(toasts, std::vector<std::string>{"数据获取异常"});
}

// The whole start-up: the runner is in the scene, the frame driver's last step logs in.
TEST(OnlineStartUp, LoginAtStartUpFindsTheRunner) {
  server::ReferenceServer srv{server::ServerSettings{}};
  ASSERT_TRUE(srv.Start());
  game::NetworkConfig::Current() = {};
  game::NetworkConfig::Current().SetAll(srv.baseUrl());
  game::ResetNetworkSingletons();
  game::ScopedSeams seams;
  // Has to come before the session starts: the start-up login goes through these seams.
  game::FillNetworkSeams(seams.seams());
  {
    // The inner scope ends the session before the singletons are reset and while the server is
    // still running.
    game::GameSession session{engine::EngineOptions{}};
    session.engine().SetHttpClient(engine::MakeCurlHttpClient(session.engine().mainLoop()));
    session.LoadMainScene();
    // As the main scene carries it: the runner next to the frame driver, attached before
    // the first frame, whichever of the two starts first.
    session.engine().scene().Find("Main")->AddComponent<game::NetMono>();
    // The test makes no login call of its own, so a changed id can only come from the start-up
    // steps that run with the frames.
    ASSERT_TRUE(nettest::PumpUntil(session.engine().mainLoop(),
                                   [] { return MiniGameSingleton::Instance().user_Id != "0011"; }, 10s,
                                   [&] { session.RunFrames(1); }));
    EXPECT_TRUE(srv.store().FindPlayer(server::Realm::Gateway, std::stoll(MiniGameSingleton::Instance().user_Id)));
  }
  // Leaves the shared singletons and configuration at their defaults for whichever test runs next
  // in this process.
  game::ResetNetworkSingletons();
  game::NetworkConfig::Current() = {};
}

}  // namespace
