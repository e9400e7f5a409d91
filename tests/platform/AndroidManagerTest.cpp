// The Android bridge: host methods by name with their arguments, neutral results without
// a host, the vibration gate and the listener proxies.
#include <atomic>

#include "engine/core/Log.h"
#include "game/core/GameSeams.h"
#include "game/platform/AndroidManager.h"
#include "game/platform/DesktopHost.h"
#include "PlatformTestSupport.h"

namespace {

using game::AndroidManager;
using game::HostValue;
using platform_test::ScriptedHost;

// The fixture starts out with a manager that has never been started, so a test that skips
// StartWith exercises the path without a host. Tests that need a host call StartWith first and
// keep their own pointer to it, through which they script results and read back the recorded
// calls.
class Bridge : public platform_test::PlatformTest {
 protected:
  // Puts a new manager in place of the unstarted one, so nothing done to the earlier object
  // carries over. Any call that expects the host has to come after this.
  void StartWith(std::shared_ptr<game::AndroidHost> host) {
    bridge_ = std::make_shared<AndroidManager>();
    bridge_->Start(std::move(host));
  }
  std::shared_ptr<AndroidManager> bridge_ = std::make_shared<AndroidManager>();
};

TEST_F(Bridge, BeforeStartEveryCallIsNeutralAndLogged) {
  engine::LogCapture log;
  EXPECT_FALSE(bridge_->IsAdReady());
  EXPECT_FALSE(bridge_->OpenStoreReviewPage());
  EXPECT_EQ(bridge_->GetPlatformName(), "");
  EXPECT_EQ(bridge_->ObtainGameControlConf("build", "2+100"), "");
  bridge_->OpenAdInters();
  // Five calls came before this point, the four checked ones and OpenAdInters, and each must log
  // the line once. GetBangHeight is called only afterwards because it logs a text of its own.
  EXPECT_EQ(log.Count("!!!AndroidManager AUM is null"), 5);
  EXPECT_EQ(bridge_->GetBangHeight(), 0);
  EXPECT_TRUE(log.Contains("!!!BangHeight AUM is null"));
}

TEST_F(Bridge, StartRegistersWithTheFacadeUnderItsName) {
  StartWith(std::make_shared<ScriptedHost>());
  // Compares pointers, so the facade must hold the very object that StartWith started, not another
  // manager with the same name.
  EXPECT_EQ(game::QuGame::manager(), bridge_);
  EXPECT_EQ(bridge_->name(), "AndroidManaager");
}

TEST_F(Bridge, HostMethodsByNameWithTheirArguments) {
  auto host = std::make_shared<ScriptedHost>();
  // Results are keyed by the host's method names, which differ from the bridge's: IsAdReady asks
  // for "isReady" and GetBangHeight for "obtainBangsHeight". The explicit std::string and
  // std::int32_t fix the kind of value stored, and the kind matters, since a string under
  // "isReady" reads as false.
  host->results["queryPlatform"] = std::string("vantorAd");
  host->results["isReady"] = true;
  host->results["obtainBangsHeight"] = std::int32_t{88};
  host->results["obtainGameControlConf"] = std::string("1+50");
  StartWith(host);
  bridge_->OpenAdExpress(1, 2, 3, 4);
  bridge_->OpenAdNativeBanner(15);
  // 9000000000 is above the 32-bit maximum of 2147483647, so finding it whole in the recorded
  // arguments proves that this parameter crosses as a 64-bit value.
  bridge_->GameLevelEvent("floor", 1, 9000000000LL, "10");
  EXPECT_EQ(bridge_->GetPlatformName(), "vantorAd");
  EXPECT_TRUE(bridge_->IsAdReady());
  EXPECT_EQ(bridge_->GetBangHeight(), 88);
  EXPECT_EQ(bridge_->ObtainGameControlConf("build", "2+100"), "1+50");
  const auto calls = host->Calls();
  // Three commands and four queries make seven, so Start itself adds no recorded call. Calls are
  // kept in order: indices 0 to 2 are the commands, 3 to 6 the queries, and index 6 is therefore
  // obtainGameControlConf.
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[0].method, "ShowNativeAd");
  EXPECT_EQ(calls[0].args, (std::vector<HostValue>{1, 2, 3, 4}));
  EXPECT_EQ(calls[1].method, "ShowNativeBannerAd");
  EXPECT_EQ(calls[2].method, "gameLevelEvent");
  // The expected values must match in kind as well as in number: the level is a plain int, the
  // large value an std::int64_t.
  EXPECT_EQ(calls[2].args,
            (std::vector<HostValue>{std::string("floor"), 1, std::int64_t{9000000000LL}, std::string("10")}));
  EXPECT_EQ(calls[6].method, "obtainGameControlConf");
  EXPECT_EQ(calls[6].args, (std::vector<HostValue>{std::string("build"), std::string("2+100")}));
}

TEST_F(Bridge, AResultOfTheWrongKindIsNeutral) {
  auto host = std::make_shared<ScriptedHost>();
  // The bridge expects a bool here. A string is not converted, however affirmative its text, and
  // the answer falls back to the same false as without a host.
  host->results["isReady"] = std::string("yes");
  StartWith(host);
  EXPECT_FALSE(bridge_->IsAdReady());
}

TEST_F(Bridge, ShockIsSilentUnlessTheStoredSwitchIsOn) {
  auto host = std::make_shared<ScriptedHost>();
  StartWith(host);
  engine::LogCapture log;
  // This call runs before the test has written the switch, the next one with the switch stored as
  // 0. Both must leave no host call and no log line.
  bridge_->Shock(300, 2);
  engine_.store().SetInt("Shark", 0);
  bridge_->Shock(300, 2);
  EXPECT_EQ(host->Count("shock"), 0);
  EXPECT_TRUE(log.Lines().empty());
  // The switch is read again on each Shock, so storing 1 takes effect on the manager that is
  // already running. The count of one below then belongs to the third call alone.
  engine_.store().SetInt("Shark", 1);
  bridge_->Shock(300, 2);
  ASSERT_EQ(host->Count("shock"), 1);
  // Size first, then time.
  EXPECT_EQ(host->Calls().back().args, (std::vector<HostValue>{2, 300}));
  EXPECT_TRUE(log.Contains("AUM Call shock"));
}

TEST_F(Bridge, ARewardListenerCalledTwiceRunsItsActionTwice) {
  auto host = std::make_shared<ScriptedHost>();
  StartWith(host);
  std::vector<std::string> results;
  bridge_->OpenAd([&](const std::string& r) { results.push_back(r); });
  // Fetches the adapter that the bridge handed to the host with this call, so that the test can
  // answer in the host's place.
  const auto adapter = host->Last<game::ListenerAdapter>("ShowRewardVideoAd");
  ASSERT_TRUE(adapter);
  // The adapter keeps its action after the first answer. Two answers give two entries, so an
  // action that must take effect only once has to guard against the repeat itself.
  adapter->CallBack("success");
  adapter->CallBack("success");
  EXPECT_EQ(results, (std::vector<std::string>{"success", "success"}));
}

TEST_F(Bridge, EachLoginRequestGetsANewAdapterCarryingBothCallbacks) {
  auto host = std::make_shared<ScriptedHost>();
  StartWith(host);
  std::vector<std::string> heard;
  bridge_->DoLogin([&](int a, const std::string& j) { heard.push_back("ok " + std::to_string(a) + j); },
                   [&](int a, const std::string& j, int c) {
                     heard.push_back("fail " + std::to_string(a) + j + std::to_string(c));
                   });
  const auto first = host->Last<game::LoginAdapter>("doLogin");
  // Null callbacks are accepted for both outcomes. The adapter is still created and handed over,
  // and answering through it later does nothing.
  bridge_->DoGetUserInfo(nullptr, nullptr);
  const auto second = host->Last<game::LoginAdapter>("doGetUserInfo");
  ASSERT_TRUE(first && second);
  // The second request must not reuse the first adapter. The first is answered only after the
  // second request was made and still has to reach its own callbacks.
  EXPECT_NE(first, second);
  first->onSuccess(1, "{}");
  first->onFailed(2, "[]", 500);
  second->onSuccess(3, "{}");  // no callbacks: nothing
  EXPECT_EQ(heard, (std::vector<std::string>{"ok 1{}", "fail 2[]500"}));
  // The kept listener carries the same callbacks.
  first->listener->onSuccess(4, "x");
  EXPECT_EQ(heard.back(), "ok 4x");
}

TEST_F(Bridge, MessagesFromTheHostAreLogged) {
  engine::LogCapture log;
  // The manager was never started here: messages coming from the host side are logged whether or
  // not a host is attached.
  bridge_->AndroidToNimbo();
  bridge_->AndroidToNimboParameter("hi");
  EXPECT_TRUE(log.Contains("Invoke AndroidToNimbo"));
  EXPECT_TRUE(log.Contains("Invoke AndroidToNimboParameter:hi"));
}

// The desktop host behind the bridge.
class Desktop : public platform_test::PlatformTest {
 protected:
  // Builds a host whose effects end up in the fixture's vectors. Opener and screen are installed
  // before Start, so the first bridge call is already recorded. The configuration is taken by
  // value, which leaves the caller's copy usable for expected values.
  std::shared_ptr<game::DesktopHost> Make(game::PlatformConfig config) {
    auto host = std::make_shared<game::DesktopHost>(std::move(config));
    // Returning true reports the page as opened; for the review page the bridge passes this result
    // on to its caller.
    host->SetPageOpener([this](const std::string& a) {
      opened_.push_back(a);
      return true;
    });
    // Only the toast function is set. The other two, which show and hide the video placeholder,
    // stay null until a test supplies them.
    host->SetScreen({[this](const std::string& t) { toasts_.push_back(t); }, nullptr, nullptr});
    bridge_->Start(host);
    return host;
  }
  std::shared_ptr<AndroidManager> bridge_ = std::make_shared<AndroidManager>();
  std::vector<std::string> opened_;
  std::vector<std::string> toasts_;
};

TEST_F(Desktop, PlansChannelAndDefaultsComeFromTheConfiguration) {
  game::PlatformConfig config;
  // Only "build" has a configured plan, so it wins over the "2+100" passed in, while "redeem" has
  // none and gets the passed text back.
  config.adPlans["build"] = "1+30";
  config.channel = "vantorAd";
  const auto host = Make(config);
  EXPECT_EQ(bridge_->ObtainGameControlConf("build", "2+100"), "1+30");
  EXPECT_EQ(bridge_->ObtainGameControlConf("redeem", "2+100"), "2+100");
  EXPECT_EQ(bridge_->GetPlatformName(), "vantorAd");
  EXPECT_TRUE(bridge_->IsAdReady());
}

TEST_F(Desktop, PagesOpenTheirConfiguredAddresses) {
  game::PlatformConfig config;
  config.privacyPolicyUrl = "https://example.org/privacy";
  const auto host = Make(config);
  engine::LogCapture log;
  bridge_->ShowPrivacyPolicy();
  bridge_->ShowUserAgreement();
  // A single entry shows that the page without an address never reached the opener; it left only
  // the log line checked next.
  EXPECT_EQ(opened_, std::vector<std::string>{"https://example.org/privacy"});
  EXPECT_TRUE(log.Contains("no address configured for the user agreement"));
  EXPECT_FALSE(bridge_->OpenStoreReviewPage());
}

TEST_F(Desktop, EveryPageButtonOpensItsOwnAddress) {
  game::PlatformConfig config;
  config.privacyPolicyUrl = "http://127.0.0.1:9/pages/privacy-policy.html";
  config.userAgreementUrl = "http://127.0.0.1:9/pages/user-agreement.html";
  config.feedbackUrl = "http://127.0.0.1:9/pages/feedback.html";
  config.leisureSubjectUrl = "http://127.0.0.1:9/pages/leisure.html";
  config.storeReviewUrl = "http://127.0.0.1:9/pages/review.html";
  const auto host = Make(config);
  // Each row pairs a button with the one address it may open. The review row also checks the
  // returned value, as that method reports whether the page opened.
  const struct {
    const char* name;
    std::function<void()> press;
    std::string opens;
  } pages[] = {
      {"privacy", [&] { bridge_->ShowPrivacyPolicy(); }, config.privacyPolicyUrl},
      {"agreement", [&] { bridge_->ShowUserAgreement(); }, config.userAgreementUrl},
      {"feedback", [&] { bridge_->ShowFeedback(); }, config.feedbackUrl},
      {"leisure", [&] { bridge_->JumpLeisureSubject(); }, config.leisureSubjectUrl},
      {"review", [&] { EXPECT_TRUE(bridge_->OpenStoreReviewPage()); }, config.storeReviewUrl},
  };
  for (const auto& p : pages) {
    // Cleared for each row, so a button that opens twice or opens another page's address fails
    // under its own name.
    opened_.clear();
    p.press();
    EXPECT_EQ(opened_, std::vector<std::string>{p.opens}) << p.name;
  }
}

// A host given no opener of its own uses the program's; without one nothing opens.
TEST_F(Desktop, HostsWithoutAnOpenerUseTheProgramsOpener) {
  game::PlatformConfig config;
  config.userAgreementUrl = "http://127.0.0.1:9/pages/user-agreement.html";
  auto host = std::make_shared<game::DesktopHost>(config);
  bridge_->Start(host);
  engine::LogCapture log;
  bridge_->ShowUserAgreement();
  EXPECT_TRUE(log.Contains("desktop host: cannot open the user agreement"));
  std::vector<std::string> seen;
  game::ScopedSeams seams;
  seams.seams().pageOpener = [&](const std::string& a) {
    seen.push_back(a);
    return true;
  };
  bridge_->ShowUserAgreement();
  EXPECT_EQ(seen, std::vector<std::string>{config.userAgreementUrl});
}

TEST_F(Desktop, ToastsGoToTheScreen) {
  const auto host = Make({});
  bridge_->ShowToast("暂无视频广告，请稍后再试");
  EXPECT_EQ(toasts_, std::vector<std::string>{"暂无视频广告，请稍后再试"});
}

TEST_F(Desktop, TheOpenerRefusesAnAddressThatLooksLikeAnOption) {
  EXPECT_FALSE(game::DesktopHost::OpenWithDesktop("--help"));
  EXPECT_FALSE(game::DesktopHost::OpenWithDesktop(""));
}

TEST_F(Desktop, VideoReportsSuccessFromTheHostsOwnThread) {
  game::PlatformConfig config;
  config.videoSeconds = 0;
  const auto host = Make(config);
  // Guards the results and the thread id, which the host's thread writes while this one polls.
  std::mutex m;
  std::vector<std::string> results;
  std::thread::id reportedOn;
  bridge_->OpenAd([&](const std::string& r) {
    std::lock_guard lock(m);
    results.push_back(r);
    reportedOn = std::this_thread::get_id();
  });
  // Waits up to 2000 rounds of at least one millisecond. The lock is released before each sleep,
  // otherwise the callback could hardly get in. No frame is stepped, so the answer does not depend
  // on the main loop.
  for (int i = 0; i < 2000; ++i) {
    {
      std::lock_guard lock(m);
      if (!results.empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::lock_guard lock(m);
  EXPECT_EQ(results, std::vector<std::string>{"success"});
  EXPECT_NE(reportedOn, std::this_thread::get_id());
}

TEST_F(Desktop, VideoPlaceholderShowsForTheVideoAndHidesOnTheMainLoop) {
  game::PlatformConfig config;
  config.videoSeconds = 0.01;
  const auto host = Make(config);
  std::vector<double> shown;
  int hidden = 0;
  std::thread::id hiddenOn;
  // Replaces the screen that Make installed. The show function receives the length in seconds and
  // the hide function takes nothing.
  host->SetScreen({nullptr, [&](double s) { shown.push_back(s); }, [&] {
                     ++hidden;
                     hiddenOn = std::this_thread::get_id();
                   }});
  // Atomic because the reward answer comes from the host's thread; the hide count is plain because
  // hiding is expected on this one.
  std::atomic<bool> reported{false};
  bridge_->OpenAd([&](const std::string&) { reported = true; });
  // Checked straight after OpenAd with no frame stepped, so the placeholder must appear within the
  // call itself.
  EXPECT_EQ(shown, std::vector<double>{0.01});
  // Hiding waits for the main loop, so frames have to run; both conditions are needed because the
  // two events come from different threads in no fixed order.
  ASSERT_TRUE(platform_test::StepUntil(engine_, [&] { return hidden == 1 && reported; }, 4000));
  EXPECT_EQ(hiddenOn, std::this_thread::get_id());
}

TEST_F(Desktop, LoginAnswersComeFromTheConfiguration) {
  game::PlatformConfig config;
  // The false selects the failure callback. The other three values arrive as its arguments in the
  // same order, which gives "3", the JSON text and "401" joined together below.
  config.login = {false, 3, "{\"code\":1}", 401};
  const auto host = Make(config);
  std::mutex m;
  std::string heard;
  bridge_->DoLogin(nullptr, [&](int a, const std::string& j, int c) {
    std::lock_guard lock(m);
    heard = std::to_string(a) + j + std::to_string(c);
  });
  for (int i = 0; i < 2000; ++i) {
    {
      std::lock_guard lock(m);
      if (!heard.empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::lock_guard lock(m);
  EXPECT_EQ(heard, "3{\"code\":1}401");
}

}  // namespace
