// The host login flow: both answers outstanding together, handed to the main loop, ids
// handed to the server clients.
#include <optional>

#include "engine/core/Log.h"
#include "game/core/GameSeams.h"
#include "game/platform/AndroidManager.h"
#include "game/platform/QuUserManager.h"
#include "PlatformTestSupport.h"

namespace {

using game::QuGame;
using game::QuUserManager;
using platform_test::FromOtherThread;
using platform_test::ScriptedHost;

// These tests walk the host login in its two stages: BeginLogin asks for doLogin, and its success
// leads to the ids request and the profile request, both open at once. Each request hands the host
// a LoginAdapter, which the tests fetch from the recorded calls and answer from another thread.
// Answers take effect only when frames are stepped, and the ids step then passes the uid to the
// login clients and starts the network login. The seams replace those clients with hooks that
// write into the fixture's fields.
class Login : public platform_test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    host_ = std::make_shared<ScriptedHost>();
    bridge_ = std::make_shared<game::AndroidManager>();
    bridge_->Start(host_);
    seams_.emplace();
    // The order matters, as the hooks are matched by position: account id, mini-game id, network
    // login, and the account's name, which the ids step stores as the user name.
    seams_->seams().loginClients = {
        [this](const std::string& id) { accountSourceId_ = id; },
        [this](const std::string& id) { miniGameSourceId_ = id; },
        [this] { ++networkLogins_; },
        [] { return std::string("Giraffe"); },
    };
  }
  void TearDown() override {
    // Ends the seam override before the facade is reset, the reverse of SetUp.
    seams_.reset();
    PlatformTest::TearDown();
  }
  // Optional, so the override can begin and end at chosen points inside SetUp and TearDown.
  std::optional<game::ScopedSeams> seams_;
  void Frames(int n = 3) {
    for (int i = 0; i < n; ++i) engine_.StepFrame();
  }
  // Returns the adapter of the newest request by that name, or null if there was none, so repeated
  // logins on one host still get the latest.
  std::shared_ptr<game::LoginAdapter> Adapter(const std::string& method) {
    return host_->Last<game::LoginAdapter>(method);
  }
  // Logs in and answers the login itself from a host thread.
  void LoggedIn() {
    QuGame::BeginLogin();
    const auto login = Adapter("doLogin");
    ASSERT_TRUE(login);
    FromOtherThread([&] { login->onSuccess(0, "{\"data\":\"x\",\"code\":0}"); });
    Frames();
    // Both requests must exist before either is answered; neither waits for the other.
    ASSERT_TRUE(Adapter("doGetTokenAndSsoid"));
    ASSERT_TRUE(Adapter("doGetUserInfo"));
  }

  std::shared_ptr<ScriptedHost> host_;
  std::shared_ptr<game::AndroidManager> bridge_;
  // A marker rather than an empty string, so a client that was never called differs from one that
  // was handed an empty id.
  std::string accountSourceId_ = "unset";
  std::string miniGameSourceId_ = "unset";
  int networkLogins_ = 0;
};

TEST_F(Login, IdsAnswerHandsTheUidToBothClientsAndSkipsUnknownMembers) {
  LoggedIn();
  const auto ids = Adapter("doGetTokenAndSsoid");
  FromOtherThread([&] { ids->onSuccess(0, R"({"ssoid":"s1","uid":"u1","extra":5})"); });
  // Nothing is touched on the host's thread.
  EXPECT_EQ(accountSourceId_, "unset");
  Frames();
  const QuUserManager* m = QuGame::userManager();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Ssoid(), "s1");
  EXPECT_EQ(m->UserId(), "u1");
  EXPECT_EQ(accountSourceId_, "u1");
  EXPECT_EQ(miniGameSourceId_, "u1");
  EXPECT_EQ(networkLogins_, 1);
  // No profile has been answered here, so the name can only come from the account hook.
  EXPECT_EQ(m->UserName(), "Giraffe");
}

TEST_F(Login, AnswerThatIsNotJsonChangesNothingButTheNetworkLoginStillStarts) {
  LoggedIn();
  FromOtherThread([&] { Adapter("doGetTokenAndSsoid")->onSuccess(0, "not json"); });
  Frames();
  const QuUserManager* m = QuGame::userManager();
  EXPECT_FALSE(m->UserId().has_value());
  EXPECT_EQ(accountSourceId_, "unset");
  // Starting the network login depends on the request succeeding, not on its text being readable.
  EXPECT_EQ(networkLogins_, 1);
}

// A member of the wrong kind makes the answer one that was not read; an empty id is
// never handed on (it would become the stored identity).
TEST_F(Login, IdsAnswersThatDoNotReadOrCarryNoIdLeaveTheClientsAlone) {
  struct Case {
    const char* answer;
    // No value means the answer was rejected or carried no uid; an empty string means it was read
    // and the uid was empty. The comparison below keeps the two apart.
    std::optional<std::string> uid;
  };
  // One bad member spoils the whole answer: with "ssoid" given as 7, the valid "u3" is dropped as
  // well. A null uid counts as absent.
  const Case cases[] = {
      {R"({"uid":5})", std::nullopt},
      {R"({"ssoid":"s","uid":["u"]})", std::nullopt},
      {R"({"ssoid":7,"uid":"u3"})", std::nullopt},
      {R"({"uid":""})", ""},
      {R"({"ssoid":"s","uid":null})", std::nullopt},
      {R"({"ssoid":"s"})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    QuGame::ResetForTests();  // a fresh manager, so no earlier answer's id lingers
    // The reset also took the bridge away, so a new one is started. The host stays, and its older
    // calls do no harm because Adapter looks from the newest back.
    bridge_ = std::make_shared<game::AndroidManager>();
    bridge_->Start(host_);
    accountSourceId_ = miniGameSourceId_ = "unset";
    networkLogins_ = 0;
    LoggedIn();
    FromOtherThread([&] { Adapter("doGetTokenAndSsoid")->onSuccess(0, c.answer); });
    Frames();
    EXPECT_EQ(QuGame::userManager()->UserId(), c.uid);
    EXPECT_EQ(accountSourceId_, "unset");
    EXPECT_EQ(miniGameSourceId_, "unset");
    EXPECT_EQ(networkLogins_, 1);  // the flow goes on
  }
}

TEST_F(Login, ProfileWithAMemberOfTheWrongKindIsNotRead) {
  LoggedIn();
  FromOtherThread(
      [&] { Adapter("doGetUserInfo")->onSuccess(0, R"({"userName":"N","email":"a@b.c","channel":"3"})"); });
  Frames();
  EXPECT_FALSE(QuGame::userManager()->UserName().has_value());
  EXPECT_FALSE(QuGame::userManager()->Email().has_value());
}

TEST_F(Login, AnswersInEitherOrder) {
  struct Case {
    const char* name;
    bool profileFirst;
  };
  for (const Case c : {Case{"ids first", false}, Case{"profile first", true}}) {
    SCOPED_TRACE(c.name);
    LoggedIn();
    const auto ids = Adapter("doGetTokenAndSsoid");
    const auto profile = Adapter("doGetUserInfo");
    // The two lambdas have different types, so both are held as std::function to let the
    // conditional below choose between them.
    const std::function<void()> answerIds = [&] { ids->onSuccess(0, R"({"ssoid":"s2","uid":"u2"})"); };
    const std::function<void()> answerProfile = [&] {
      profile->onSuccess(0, R"({"userName":"Host Name","email":"a@b.c","mobile":"13800001234"})");
    };
    // Both answers arrive on host threads before the main loop runs.
    FromOtherThread(c.profileFirst ? answerProfile : answerIds);
    FromOtherThread(c.profileFirst ? answerIds : answerProfile);
    // The answers are handled in the order they arrived. With ids first, the name becomes
    // "Giraffe" and the profile then overwrites it with "Host Name"; the other way round,
    // "Giraffe" is written last.
    Frames();
    const QuUserManager* m = QuGame::userManager();
    EXPECT_EQ(m->UserId(), "u2");
    EXPECT_EQ(m->Email(), "a@b.c");
    // The ids step runs last when the profile came first, and sets the account's name.
    EXPECT_EQ(m->UserName(), c.profileFirst ? "Giraffe" : "Host Name");
  }
}

TEST_F(Login, FailedLoginShowsOneToastAndAsksNothingMore) {
  QuGame::BeginLogin();
  FromOtherThread([&] { Adapter("doLogin")->onFailed(0, "{}", 7); });
  Frames();
  // The failure code 7 does not appear in this toast, whereas the ids failure adds its code to the
  // text.
  EXPECT_EQ(host_->Texts("showToast"), std::vector<std::string>{"LoginFailed"});
  EXPECT_EQ(host_->Count("doGetTokenAndSsoid"), 0);
  EXPECT_EQ(host_->Count("doGetUserInfo"), 0);
}

TEST_F(Login, FailedRequestsShowTheirToasts) {
  LoggedIn();
  FromOtherThread([&] { Adapter("doGetTokenAndSsoid")->onFailed(0, "{}", 42); });
  FromOtherThread([&] { Adapter("doGetUserInfo")->onFailed(0, "{}", 1); });
  Frames();
  EXPECT_EQ(host_->Texts("showToast"), (std::vector<std::string>{"Get Token Failure:42", "Get UserInfo Failure"}));
  // A failed ids request stops the flow here, while a successful one with unreadable text still
  // starts the network login.
  EXPECT_EQ(networkLogins_, 0);
}

TEST_F(Login, ProfileContactDetailsAreMaskedInTheLog) {
  LoggedIn();
  // Opened after the login, so it captures only what handling the profile writes.
  engine::LogCapture log;
  FromOtherThread([&] {
    Adapter("doGetUserInfo")->onSuccess(0, R"({"userName":"N","email":"alice@example.org","mobile":"13800001234"})");
  });
  Frames();
  // The email keeps its first letter and domain. Of the eleven digits in the mobile number, seven
  // become stars and the last four stay.
  EXPECT_TRUE(log.Contains("GetUserInfoSuccess,userName:N   email:a***@example.org     mobile:*******1234"));
  EXPECT_FALSE(log.Contains("alice"));
}

TEST_F(Login, ASecondBeginLoginReusesTheManager) {
  QuGame::BeginLogin();
  const QuUserManager* first = QuGame::userManager();
  QuGame::BeginLogin();
  EXPECT_EQ(QuGame::userManager(), first);
  // Only the manager is reused; each call sends the host a new login request.
  EXPECT_EQ(host_->Count("doLogin"), 2);
}

TEST_F(Login, AnswersAfterTheManagerIsGoneAreDropped) {
  LoggedIn();
  const auto ids = Adapter("doGetTokenAndSsoid");
  // The test still holds the adapter after the manager is gone, as a slow host would, so the late
  // answer must find nobody to deliver to.
  QuGame::ResetForTests();
  FromOtherThread([&] { ids->onSuccess(0, R"({"uid":"late"})"); });
  Frames();
  EXPECT_EQ(accountSourceId_, "unset");
}

TEST(LoginWithoutBridge, OnlyTheFacadeLineIsLogged) {
  engine::Engine e;
  QuGame::ResetForTests();
  engine::LogCapture log;
  QuGame::BeginLogin();
  EXPECT_TRUE(log.Contains("开始登陆"));
  EXPECT_TRUE(log.Contains("QuGame __DoLogin manager is null"));
  // No fixture tidies up here, so the test resets the facade itself, before and after.
  QuGame::ResetForTests();
}

}  // namespace
