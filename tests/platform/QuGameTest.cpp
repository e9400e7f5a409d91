// The platform facade: the advertisement plan and draw, the rewarded-video route with its
// single-use lock and delayed reward, neutral results without a bridge, analytics.
#include <atomic>

#include "engine/core/Log.h"
#include "game/core/MainManager.h"
#include "game/core/GameSeams.h"
#include "game/platform/AndroidManager.h"
#include "game/platform/PlatformSetup.h"
#include "game/presentation/ToolsManager.h"
#include "PlatformTestSupport.h"
#include "support/GameFixture.h"

namespace {

using game::AdConfigType;
using game::QuGame;
using platform_test::FromOtherThread;
using platform_test::ScriptedHost;
using platform_test::StepUntil;

// These tests drive the static QuGame facade through a real AndroidManager whose host is a
// ScriptedHost, so what the facade asks of the platform is read back from the recorded calls. A
// typical test scripts a plan, calls ShowAd, fetches the adapter recorded with the video request
// and answers it through CallBack, often from another thread. The reward callback runs only while
// frames are stepped, so a test has to step the engine before it judges the outcome. The plan has
// to be scripted before ShowAd, which asks the host for it during the call.
class Facade : public platform_test::PlatformTest {
 protected:
  // The base class resets the facade to having no bridge, so it must run before the bridge is
  // started here.
  void SetUp() override {
    PlatformTest::SetUp();
    host_ = std::make_shared<ScriptedHost>();
    bridge_ = std::make_shared<game::AndroidManager>();
    bridge_->Start(host_);
  }
  // A plan reads "kind+percent": kind 2 is a rewarded video and kind 1 an interstitial. The
  // results table is written without the host's lock, so script it while no other thread is
  // calling the host.
  void Plan(const std::string& plan) { host_->results["obtainGameControlConf"] = plan; }
  // Gives the adapter of the newest video request, or null when none was made.
  std::shared_ptr<game::ListenerAdapter> Video() { return host_->Last<game::ListenerAdapter>("ShowRewardVideoAd"); }

  std::shared_ptr<ScriptedHost> host_;
  std::shared_ptr<game::AndroidManager> bridge_;
};

TEST_F(Facade, PlanDecidesWhatIsShown) {
  struct Case {
    const char* name;
    std::string plan;
    int videos;
    // Zero in both counts means the plan shows nothing. The videos count also decides whether a
    // reward is expected.
    int interstitials;
  };
  // A draw from 1 to 100 shows the advertisement when it is not above the percent, so 150 always
  // passes and 0 never does. The malformed rows must neither show anything nor fall back to a
  // default plan.
  const Case cases[] = {
      {"video always", "2+100", 1, 0},
      {"percent above 100 is always", "2+150", 1, 0},
      {"interstitial always", "1+100", 0, 1},
      {"kind 0 shows nothing", "0+100", 0, 0},
      {"percent 0 shows nothing", "2+0", 0, 0},
      {"unknown kind shows nothing", "3+100", 0, 0},
      {"empty plan", "", 0, 0},
      {"no plus", "2100", 0, 0},
      {"not numbers", "a+b", 0, 0},
      {"missing percent", "2+", 0, 0},
      {"missing kind", "+100", 0, 0},
      {"three parts", "2+100+1", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host per row starts the counts at zero and keeps Video() from finding the adapter of
    // the row before.
    host_ = std::make_shared<ScriptedHost>();
    bridge_ = std::make_shared<game::AndroidManager>();
    bridge_->Start(host_);
    Plan(c.plan);
    bool rewarded = false;
    QuGame::ShowAd(AdConfigType::build, [&] { rewarded = true; });
    EXPECT_EQ(host_->Count("ShowRewardVideoAd"), c.videos);
    EXPECT_EQ(host_->Count("ShowInterstitialAd"), c.interstitials);
    if (auto video = Video()) video->CallBack("success");
    // Rows without a video use up all 30 frames, which gives a wrongly granted reward time to
    // appear. For the video rows, the frames have to carry the engine's clock past the reward
    // delay.
    StepUntil(engine_, [&] { return rewarded; }, 30);
    EXPECT_EQ(rewarded, c.videos == 1);
  }
}

TEST_F(Facade, TheOccasionNameAndDefaultPlanGoToTheHost) {
  QuGame::ShowAd(AdConfigType::open_rank);
  QuGame::ShowAd(AdConfigType::redeem);
  // The default for accelerate is "2+100", so seeing "1+100" at the host proves that an explicit
  // plan replaces the default. No answer is scripted in this test, so nothing is shown and only
  // the questions count.
  QuGame::ShowAd(AdConfigType::accelerate, nullptr, "1+100");
  const auto calls = host_->Calls();
  std::vector<std::vector<game::HostValue>> asked;
  for (const auto& c : calls) {
    if (c.method == "obtainGameControlConf") asked.push_back(c.args);
  }
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0], (std::vector<game::HostValue>{std::string("open_rank"), std::string("0+100")}));
  EXPECT_EQ(asked[1], (std::vector<game::HostValue>{std::string("redeem"), std::string("2+100")}));
  EXPECT_EQ(asked[2], (std::vector<game::HostValue>{std::string("accelerate"), std::string("1+100")}));
}

TEST_F(Facade, HalfPlanFollowsTheSeededDraw) {
  Plan("2+50");
  // Both generators start from the same seed, and the replay stays in step only if each ShowAd
  // takes exactly one number from the engine's generator.
  engine_.random().Seed(1234);
  engine::Random replay(1234);
  int expected = 0;
  bool sawBoundaryShown = false;
  bool sawBoundaryHidden = false;
  for (int i = 0; i < 400; ++i) {
    const int draw = replay.Range(1, 101);
    expected += draw <= 50 ? 1 : 0;
    // The draws 50 and 51 lie on either side of the limit: 50 still shows the video, 51 does not.
    // Without both, an off-by-one in the comparison could go unnoticed.
    sawBoundaryShown |= draw == 50;
    sawBoundaryHidden |= draw == 51;
    QuGame::ShowAd(AdConfigType::reward, nullptr);
    // The running total is compared after every call, so a failure names the first draw on which
    // the two sides disagree.
    ASSERT_EQ(host_->Count("ShowRewardVideoAd"), expected) << "draw " << draw;
  }
  EXPECT_TRUE(sawBoundaryShown && sawBoundaryHidden) << "pick another seed to reach both sides";
  // Half of 400 is 200, and the band of 40 either way is four standard deviations, each being the
  // root of 400 × 0.5 × 0.5, or 10.
  EXPECT_GT(expected, 160);
  EXPECT_LT(expected, 240);
}

TEST_F(Facade, RewardRunsOnceOnTheMainLoopAtLeastATenthOfARealSecondAfterSuccess) {
  Plan("2+100");
  engine_.time().timeScale = 0;  // the reward waits in real time, not game time
  const std::thread::id main = std::this_thread::get_id();
  int runs = 0;
  std::thread::id ranOn;
  double ranAt = -1;
  QuGame::ShowAd(AdConfigType::build, [&] {
    ++runs;
    ranOn = std::this_thread::get_id();
    ranAt = engine_.time().unscaledTime;
  });
  const auto video = Video();
  ASSERT_TRUE(video);
  engine_.StepFrame();
  // Read before success is reported, so the measured wait cannot come out shorter than the real
  // one. The 1e-6 in the final check only absorbs floating-point rounding.
  const double reportedAt = engine_.time().unscaledTime;
  FromOtherThread([&] { video->CallBack("success"); });
  ASSERT_TRUE(StepUntil(engine_, [&] { return runs > 0; }, 60));
  // The condition is never true, so all 30 frames run and a second grant would be counted.
  StepUntil(engine_, [] { return false; }, 30);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ranOn, main);
  EXPECT_GE(ranAt - reportedAt, 0.1 - 1e-6);
}

TEST_F(Facade, ASecondSuccessForTheSameRequestGrantsNothing) {
  Plan("2+100");
  engine::LogCapture log;
  int runs = 0;
  QuGame::ShowAd(AdConfigType::reward, [&] { ++runs; });
  const auto video = Video();
  ASSERT_TRUE(video);
  FromOtherThread([&] { video->CallBack("success"); });
  // FromOtherThread joins before returning, so this success arrives strictly after the first. It
  // is logged as a repeated call and grants nothing.
  FromOtherThread([&] { video->CallBack("success"); });
  StepUntil(engine_, [] { return false; }, 30);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(log.Count("Android 重复调用"), 1);
}

TEST_F(Facade, SuccessesRacingOnTwoHostThreadsGrantOnce) {
  Plan("2+100");
  // Atomic, so the count stays well defined even if a broken lock let rewards run on the two host
  // threads.
  std::atomic<int> runs{0};
  QuGame::ShowAd(AdConfigType::reward, [&] { ++runs; });
  const auto video = Video();
  ASSERT_TRUE(video);
  std::thread a([&] { video->CallBack("success"); });
  std::thread b([&] { video->CallBack("success"); });
  a.join();
  b.join();
  StepUntil(engine_, [] { return false; }, 30);
  EXPECT_EQ(runs, 1);
}

TEST_F(Facade, AnyOtherResultShowsTheNoVideoToastAndGrantsNothing) {
  Plan("2+100");
  int runs = 0;
  QuGame::ShowAd(AdConfigType::redeem, [&] { ++runs; });
  const auto video = Video();
  ASSERT_TRUE(video);
  FromOtherThread([&] { video->CallBack("fail"); });
  // The match is case-sensitive: "Success" counts as a failure. Each failed answer brings its own
  // toast, unlike repeated successes, which are cut to one.
  FromOtherThread([&] { video->CallBack("Success"); });
  StepUntil(engine_, [] { return false; }, 30);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(host_->Texts("showToast"),
            (std::vector<std::string>{"暂无视频广告，请稍后再试", "暂无视频广告，请稍后再试"}));
}

TEST_F(Facade, ShowAdReturnsAtOnceWithoutWaitingForTheHost) {
  Plan("2+100");
  bool rewarded = false;
  QuGame::ShowAd(AdConfigType::build, [&] { rewarded = true; });
  // No frame has been stepped and the host has not answered, yet the request is already recorded:
  // asking is synchronous, rewarding is not.
  EXPECT_FALSE(rewarded);
  EXPECT_EQ(host_->Count("ShowRewardVideoAd"), 1);
}

TEST_F(Facade, CoreHookReachesTheFacadeByOccasionName) {
  game::ScopedSeams seams;
  QuGame::FillSeams(seams.seams());
  Plan("1+100");
  game::GameSeams::ShowAd("on_hook", nullptr, "0+100");
  // The scripted "1+100" would show an interstitial for this call too, so a count of one proves
  // the unknown name is turned away. The first call shows that the host's plan wins over the
  // "0+100" passed in.
  game::GameSeams::ShowAd("no_such_occasion", nullptr, "2+100");
  EXPECT_EQ(host_->Count("ShowInterstitialAd"), 1);
}

TEST_F(Facade, ExpressAdLogsItsRectangleFirst) {
  engine::LogCapture log;
  QuGame::OpenAdExpress(1, 2, 3, 4);
  EXPECT_TRUE(log.Contains("percentTop:1    percentLeft:2   percentWidth:3   percentHeight:4"));
  EXPECT_EQ(host_->Count("ShowNativeAd"), 1);
}

TEST_F(Facade, CountedEventsStopGrowingAtTheTenth) {
  std::vector<int> indexes;
  {
    game::ScopedSeams seams;
    seams.seams().buriedPointName = [&](int index) -> std::optional<std::string> {
      indexes.push_back(index);
      return "event" + std::to_string(index);
    };
    for (int i = 0; i < 12; ++i) QuGame::NameOfOrdinaryEvent("PatternStandard");
  }
  // The index is 85 plus the stored count after it has grown: the first call stores 1 and asks for
  // 86, the tenth stores 10 and asks for 95. Calls eleven and twelve leave the count at 10 and
  // send 95 again.
  EXPECT_EQ(indexes, (std::vector<int>{86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 95, 95}));
  EXPECT_EQ(engine_.store().GetInt("PatternStandard"), 10);
  const auto sent = host_->Texts("ordinaryEvent");
  ASSERT_EQ(sent.size(), 12u);
  EXPECT_EQ(sent.front(), "event86");
  EXPECT_EQ(sent.back(), "event95");
}

TEST_F(Facade, EventByIndexNeedsARowWithAName) {
  engine::LogCapture log;
  QuGame::OrdinaryEvent(3);  // no table connected: no row
  {
    game::ScopedSeams seams;
    // A row named "NoName" is treated like a missing row: the same line is logged and nothing is
    // sent.
    seams.seams().buriedPointName = [](int) -> std::optional<std::string> { return "NoName"; };
    QuGame::OrdinaryEvent(4);
  }
  EXPECT_EQ(log.Count("QuGame __OrdinaryEvent data.Name is null"), 2);
  EXPECT_TRUE(log.Contains("埋点:索引数:3  name:"));
  EXPECT_EQ(host_->Count("ordinaryEvent"), 0);
}

TEST(FacadeWithoutBridge, EverythingIsNeutral) {
  engine::Engine e;
  QuGame::ResetForTests();
  engine::LogCapture log;
  // Covers all eight occasions. The callback fails the test if it runs, so a reward granted
  // without a bridge is caught.
  for (int t = 0; t <= 7; ++t) QuGame::ShowAd(static_cast<AdConfigType>(t), [] { FAIL(); });
  QuGame::OpenAd([] { FAIL(); });
  EXPECT_EQ(QuGame::GetBangHeight(), 1);
  EXPECT_EQ(QuGame::GetPlatformName(), "");
  // The default plan is not echoed back. An empty plan shows nothing, which keeps ShowAd quiet
  // without a bridge.
  EXPECT_EQ(QuGame::ObtainGameControlConf("build", "2+100"), "");
  EXPECT_FALSE(QuGame::IsAdReady());
  EXPECT_FALSE(QuGame::OpenStoreReviewPage());
  QuGame::ShowToast("x");
  QuGame::Shock(1, 2);
  QuGame::DoLogin([](int, const std::string&) { FAIL(); }, [](int, const std::string&, int) { FAIL(); });
  QuGame::ShowFeedback();
  QuGame::ClostExpressAd();
  // Gives callbacks that were queued rather than run at once a chance to fire and fail the test.
  for (int i = 0; i < 3; ++i) e.StepFrame();
  for (const char* line : {"QuGame __OpenAd manager is null", "QuGame GetBangHeight manager is null",
                           "QuGame __GetPlatformName manager is null", "QuGame __IsAdReady manager is null",
                           "QuGame __OpenStoreReviewPage manager is null", "QuGame __ShowToast manager is null",
                           "QuGame __Shock manager is null", "QuGame __DoLogin manager is null",
                           "QuGame __ShowUserAgreement manager is null", "QuGame __ClostNativeAd manager is null"}) {
    EXPECT_TRUE(log.Contains(line)) << line;
  }
}

TEST(AdConfigTypeNames, AreThePlanKeys) {
  const std::vector<std::string> names = {"accelerate", "build", "reward", "redeem",
                                          "open_message", "open_reward", "open_rank", "on_hook"};
  // The list follows the enumerator values, so reordering the enum breaks this test. The first
  // four occasions default to a certain video, the last four to nothing.
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(game::EnumToStr(static_cast<AdConfigType>(t)), names[static_cast<std::size_t>(t)]);
    EXPECT_EQ(game::AdConfigTypeFromName(names[static_cast<std::size_t>(t)]), static_cast<AdConfigType>(t));
    EXPECT_EQ(game::DefaultAdPlan(static_cast<AdConfigType>(t)), t < 4 ? "2+100" : "0+100");
  }
}

// The whole game headless, with the desktop host: the ten-floors button's request.
class FacadeInGame : public testing_support::GameFixture {
 protected:
  // Undoes the set-up in reverse: the host was installed on a started game, so it is shut down
  // before the game is.
  void TearDown() override {
    game::PlatformSetup::Shutdown();
    GameFixture::TearDown();
  }
};

TEST_F(FacadeInGame, TenFloorsRewardRunsOnceOnTheMainThreadAfterTheDesktopVideo) {
  StartGame();
  game::PlatformConfig config;
  // A video of zero length leaves the reward's own delay as the wait under test.
  config.videoSeconds = 0;
  auto host = game::PlatformSetup::InstallDesktopHost(config);
  // The test gives up its handle, so the reward must arrive through the references the platform
  // side keeps.
  host.reset();
  ASSERT_TRUE(game::ToolsManager::HasInstance());
  const std::thread::id main = std::this_thread::get_id();
  int runs = 0;
  std::thread::id ranOn;
  const double askedAt = engine().time().unscaledTime;
  double ranAt = -1;
  QuGame::ShowAd(AdConfigType::build, [&] {
    ++runs;
    ranOn = std::this_thread::get_id();
    ranAt = engine().time().unscaledTime;
    game::MainManager::Instance().RefreshTenFloor();
  });
  // The answer comes from a real host, so the budget is large: 2000 frames pause for at least a
  // second in total.
  ASSERT_TRUE(StepUntil(engine(), [&] { return runs > 0; }, 2000));
  StepUntil(engine(), [] { return false; }, 30);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ranOn, main);
  EXPECT_GE(ranAt - askedAt, 0.1 - 1e-6);
}

}  // namespace
