// The native SDK binding over the stand-in library: maps, the request service, the
// main-thread dispatcher and the hand-off from the library's own thread.
#include <atomic>
#include <thread>

#include "engine/core/Log.h"
#include "game/session/GameSession.h"
#include "game/core/GameSeams.h"
#include "game/platform/CMap.h"
#include "game/platform/MainThreadDispatcher.h"
#include "game/platform/QuAccount.h"
#include "game/platform/QuAds.h"
#include "game/platform/QuAnalytics.h"
#include "game/platform/QuAppInfo.h"
#include "game/platform/QuSdk.h"
#include "PlatformTestSupport.h"

namespace {

using game::CMap;
using game::MainThreadDispatcher;
using game::QuSdk;
using platform_test::StepUntil;
using platform_test::Stub;

class NativeBinding : public platform_test::PlatformTest {
 protected:
  // The library is checked first, since everything after it calls into it. The dispatcher records
  // this thread before the SDK is initialised, so callbacks have a main thread to go to from the
  // start.
  void SetUp() override {
    ASSERT_TRUE(game::QusdkLibrary::Loaded()) << "libqusdk.so was not found";
    PlatformTest::SetUp();
    MainThreadDispatcher::init();
    // Only the library's callbacks are wanted here: the reporter stays off.
    game::SdkManager::sdkApiProxy().init();
  }
  // Dispatches whatever the library has queued for the main thread.
  bool Pump(const std::function<bool()>& done) { return StepUntil(engine_, done); }
};

TEST_F(NativeBinding, LibraryIsFoundAndStartedWithItsMainThreadRequest) {
  // Discards what SetUp's own init wrote to the journal, so the two entries below come from the
  // second init alone.
  Stub::Reset();
  game::SdkManager::sdkApiProxy().init();
  const auto journal = Stub::Journal();
  ASSERT_EQ(journal.size(), 2u);
  // The order matters here: the library is given the way to reach the main thread before it is
  // started.
  EXPECT_EQ(journal[0], "onRequestAppMainThread");
  EXPECT_EQ(journal[1], "init");
}

TEST_F(NativeBinding, MapSetGetAndContains) {
  CMap map;
  map.setValue("a", "1");
  map.setValue("b", "two");
  // Setting an existing key replaces its value, which is why the size below is 2 after three
  // calls.
  map.setValue("a", "one");
  EXPECT_EQ(map.getSize(), 2);
  EXPECT_TRUE(map.containsKey("b"));
  EXPECT_FALSE(map.containsKey("c"));
  EXPECT_EQ(map.getValue("a"), "one");
}

TEST_F(NativeBinding, ToDictionaryCutsEachEntryToItsWidth) {
  struct Case {
    const char* name;
    int keyWidth;
    int valueWidth;
    std::string key;
    std::string value;
  };
  const std::string longValue(100, 'v');
  // With a width of 8, "12345678" fills its slot and leaves no room for a terminator, so reading
  // has to stop at the width as well as at a zero byte. With a key width of 3, "longkey" comes
  // back as "lon".
  const Case cases[] = {
      {"short entries whole", 64, 64, "k", "value"},
      {"value longer than 64 bytes gives its first 64", 64, 64, "k", longValue},
      {"value exactly the width, no terminator needed", 64, 8, "k", "12345678"},
      {"narrow key width", 3, 64, "longkey", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMap map;
    map.setValue(c.key, c.value);
    // A second entry beside the cut one shows that reading stays within each slot: an overrun or a
    // wrong offset would spoil this entry. Its key and value fit even the narrowest widths used.
    map.setValue("z", "last");
    const auto dict = map.toDictionary(c.keyWidth, c.valueWidth);
    ASSERT_TRUE(dict.has_value());
    // substr stops at the end of shorter text, so the same expression gives the expected key for
    // cut and uncut cases alike.
    const std::string key = c.key.substr(0, static_cast<std::size_t>(c.keyWidth));
    ASSERT_TRUE(dict->count(key));
    EXPECT_EQ(dict->at(key), c.value.substr(0, static_cast<std::size_t>(c.valueWidth)));
    EXPECT_EQ(dict->at("z"), "last");
  }
}

TEST_F(NativeBinding, DestroyedMapAnswersNeutrallyAndOnlyOwnedMapsAreReleased) {
  CMap owned;
  owned.setValue("k", "v");
  // The wrapped map shares the handle without owning it. Destroying it only detaches this object,
  // which then answers neutrally, while the owner still reads its entry.
  CMap wrapped = CMap::Wrap(owned.handle());
  wrapped.destroy();  // must not release the map it does not own
  EXPECT_EQ(owned.getValue("k"), "v");
  EXPECT_EQ(wrapped.getSize(), 0);
  EXPECT_FALSE(wrapped.containsKey("k"));
  EXPECT_FALSE(wrapped.getValue("k").has_value());
  EXPECT_FALSE(wrapped.toDictionary().has_value());
  owned.destroy();
  owned.destroy();  // once only
  EXPECT_TRUE(owned.isDestroyed());
  EXPECT_EQ(owned.getSize(), 0);
}

TEST_F(NativeBinding, EmptyMapGivesEmptyDictionary) {
  CMap map;
  const auto dict = map.toDictionary();
  // An empty map gives a dictionary with no entries; only a destroyed one gives no value at all,
  // so callers can tell the two apart.
  ASSERT_TRUE(dict.has_value());
  EXPECT_TRUE(dict->empty());
}

TEST_F(NativeBinding, RequestsGetConsecutiveIdsAndEachAnswerReachesItsOwnCallbackOnce) {
  // Holds back the library's answers so that both requests are open at once. Otherwise the first
  // might be finished before the second exists, and mixed-up callbacks would go unnoticed.
  Stub::Hold();
  std::vector<std::string> first;
  std::vector<std::string> second;
  // The library echoes the parameters as the body, so n=7 can only have come from this request.
  const int a = QuSdk::requestApi("/a", {{"n", std::int64_t{7}}}, 5,
                                  [&](int code, const std::string&, const std::string& body) {
                                    EXPECT_EQ(code, 0);
                                    first.push_back(body);
                                  });
  const int b = QuSdk::requestApi("/b", {{"s", std::string("x")}}, 5,
                                  [&](int, const std::string&, const std::string& body) { second.push_back(body); });
  EXPECT_GT(a, 0);
  EXPECT_EQ(b, a + 1);
  // The second is answered first.
  Stub::Release(true);
  ASSERT_TRUE(Pump([&] { return first.size() + second.size() == 2; }));
  // The condition is never true, so this just runs a few more steps in which a repeated answer
  // would show up.
  StepUntil(engine_, [] { return false; }, 5);
  EXPECT_EQ(first, std::vector<std::string>{"n=7"});
  EXPECT_EQ(second, std::vector<std::string>{"s=x"});
  // Answered requests must leave the table, or their callbacks would stay alive along with
  // whatever they captured.
  EXPECT_EQ(game::SdkApiProxy::pendingRequests(), 0u);
}

TEST_F(NativeBinding, RequestParametersCrossAsTextAndEmptyValuesAreSkipped) {
  std::string body;
  QuSdk::requestApi("/p",
                    {{"flag", true}, {"num", std::int64_t{-3}}, {"real", 0.5}, {"text", std::string("t")},
                     {"missing", std::monostate{}}},
                    0, [&](int, const std::string&, const std::string& b) { body = b; });
  ASSERT_TRUE(Pump([&] { return !body.empty(); }));
  // Each type has its own text form: the bool becomes "true", the numbers plain decimals. The
  // parameter without a value disappears together with its key and does not appear as "missing=".
  EXPECT_EQ(body, "flag=true&num=-3&real=0.5&text=t");
}

TEST_F(NativeBinding, LibraryCallbacksArriveOnTheMainThreadWhileFramesRun) {
  const std::thread::id main = std::this_thread::get_id();
  // Both counters are atomic because a wrongly delivered callback would run on another thread at
  // the same time as this one.
  std::atomic<int> onMain{0};
  std::atomic<int> offMain{0};
  for (int i = 0; i < 20; ++i) {
    QuSdk::requestApi("/t", {}, 0, [&](int, const std::string&, const std::string&) {
      (std::this_thread::get_id() == main ? onMain : offMain)++;
    });
  }
  // Waits for the sum, so the wait also ends if callbacks come on the wrong thread; the two checks
  // below then tell which it was.
  ASSERT_TRUE(Pump([&] { return onMain + offMain == 20; }));
  EXPECT_EQ(onMain, 20);
  EXPECT_EQ(offMain, 0);
}

TEST_F(NativeBinding, SingleUseCallbacksAreClearedAfterTheirAnswer) {
  int audits = 0;
  // The answer consumes the callback. Had it stayed in its slot, the second answer could raise the
  // count to 2.
  QuSdk::checkAuditing([&](int) { ++audits; });
  ASSERT_TRUE(Pump([&] { return audits == 1; }));
  // A second answer for the same slot finds it empty: the library is asked again with no
  // callback of ours behind it.
  QuSdk::checkAuditing(nullptr);
  StepUntil(engine_, [] { return false; }, 10);
  EXPECT_EQ(audits, 1);
}

TEST_F(NativeBinding, AppStateListenersAreKeptAndMusicCallbacksAnswerOnce) {
  int background = 0;
  int pauses = 0;
  // This listener stays registered, whereas the pause callback is dropped after its first run. The
  // app goes to the background twice below, giving 2 for the one and 1 for the other.
  QuSdk::setOnBecameBackgroundListener([&] { ++background; });
  QuSdk::onPauseMusic([&] { ++pauses; });
  Stub::SetAppState(false);
  Stub::SetAppState(true);
  Stub::SetAppState(false);
  StepUntil(engine_, [&] { return background == 2; });
  StepUntil(engine_, [] { return false; }, 5);
  EXPECT_EQ(background, 2);
  EXPECT_EQ(pauses, 1);
  // The kept listener refers to a local counter, so it has to be removed before the test returns.
  QuSdk::setOnBecameBackgroundListener(nullptr);
}

TEST_F(NativeBinding, PropertiesFallBackToTheirDefaults) {
  // A null value removes the property, and reading it then gives no value instead of an empty
  // string.
  Stub::SetProperty("device_userId", nullptr);
  EXPECT_FALSE(game::QuAppInfo::getDeviceUserId().has_value());
  Stub::SetProperty("device_userId", "dev-1");
  EXPECT_EQ(game::QuAppInfo::getDeviceUserId(), "dev-1");
  Stub::SetProperty("level", "12");
  EXPECT_EQ(game::QuAppInfo::getPropertyInt("level", 3), 12);
  EXPECT_EQ(game::QuAppInfo::getPropertyInt("absent", 3), 3);
  // The default does not fit in 32 bits, so it would come back changed if the long variant went
  // through an int.
  EXPECT_EQ(game::QuAppInfo::getPropertyLong("absent", 9000000000LL), 9000000000LL);
  EXPECT_TRUE(game::QuAppInfo::getPropertyBool("absent", true));
  EXPECT_EQ(game::QuAppInfo::getProperty("absent", "fallback"), "fallback");
  // A buffer smaller than the value cuts it.
  Stub::SetProperty("long", "abcdef");
  // Four bytes hold three characters and the terminator, hence "abc" out of "abcdef".
  EXPECT_EQ(game::SdkManager::sdkApiProxy().getProperty("long", std::nullopt, 4), "abc");
}

TEST_F(NativeBinding, OpenAdEventsComeInOrderAndCloseFreezesTheRecord) {
  std::vector<std::string> events;
  std::shared_ptr<game::AdInfo> closedInfo;
  // The callbacks are given in the order shown, failed, closed, clicked, reward. The order is
  // fixed by position, so swapping two of the same signature would still compile.
  auto callbacks = std::make_shared<game::OpenAdCallbackDelegate>(
      [&](std::shared_ptr<game::AdInfo>) { events.push_back("shown"); },
      [&](int, const std::string&) { events.push_back("failed"); },
      [&](std::shared_ptr<game::AdInfo> info) {
        events.push_back("closed");
        // Keeps the record beyond the callback, so that it can be read after the library has let
        // go of its map.
        closedInfo = std::move(info);
      },
      [&](std::shared_ptr<game::AdInfo>) { events.push_back("clicked"); },
      [&](std::shared_ptr<game::AdInfo>) { events.push_back("reward"); });
  // The script decides which events the library sends for an opening, so it has to be set before
  // openAd.
  Stub::SetAdScript("shown,reward,closed");
  game::QuAds::openAd("game_video", 0, callbacks);
  ASSERT_TRUE(Pump([&] { return events.size() == 3; }));
  EXPECT_EQ(events, (std::vector<std::string>{"shown", "reward", "closed"}));
  ASSERT_TRUE(closedInfo);
  // The library has released its map by now; the record reads its frozen copy.
  EXPECT_TRUE(closedInfo->hasReward());
  EXPECT_EQ(closedInfo->getAdType(), 2);
  EXPECT_EQ(closedInfo->getValue("position"), "game_video");
  // The close event ends the opening and removes its entry, even though reward and shown came
  // earlier through the same one.
  EXPECT_EQ(game::AdsApiProxy::pendingOpens(), 0u);
}

TEST_F(NativeBinding, FailedThenClosedRunsOnlyTheFailure) {
  std::vector<std::string> events;
  auto callbacks = std::make_shared<game::OpenAdCallbackDelegate>(
      [&](std::shared_ptr<game::AdInfo>) { events.push_back("shown"); },
      [&](int, const std::string&) { events.push_back("failed"); },
      [&](std::shared_ptr<game::AdInfo>) { events.push_back("closed"); });
  // The library sends both events, but the failure already ends the opening, so the close that
  // follows finds no callback to run.
  Stub::SetAdScript("failed,closed");
  game::QuAds::openAd("game_video", 0, callbacks);
  StepUntil(engine_, [&] { return !events.empty(); });
  // Leaves time for the late close to arrive; checking at once could pass just because it was
  // still queued.
  StepUntil(engine_, [] { return false; }, 5);
  EXPECT_EQ(events, std::vector<std::string>{"failed"});
}

TEST_F(NativeBinding, ClosedWithoutRewardHasNoReward) {
  std::shared_ptr<game::AdInfo> closedInfo;
  // A separate flag ends the wait even if the record were null, so that fault would show in the
  // assertion below and not as a timeout.
  bool closed = false;
  // The shown event is sent although its callback is null, so a missing callback has to be skipped
  // without losing the events after it.
  auto callbacks = std::make_shared<game::OpenAdCallbackDelegate>(
      nullptr, nullptr, [&](std::shared_ptr<game::AdInfo> info) {
        closed = true;
        closedInfo = std::move(info);
      });
  Stub::SetAdScript("shown,closed");
  game::QuAds::openExpressAd("express", 50, 30, 10, 20, 0, callbacks);
  ASSERT_TRUE(Pump([&] { return closed; }));
  ASSERT_TRUE(closedInfo);
  EXPECT_FALSE(closedInfo->hasReward());
  EXPECT_EQ(closedInfo->getEcpm(), 1);
}

TEST_F(NativeBinding, LoadAnswersOnceWithTheCount) {
  std::vector<int> counts;
  game::QuAds::loadAd("banner", 0, 0, 3, 0, [&](int n) { counts.push_back(n); });
  ASSERT_TRUE(Pump([&] { return !counts.empty(); }));
  EXPECT_EQ(counts, std::vector<int>{3});
  // The single answer also removes the entry, so nothing stays pending after the count has been
  // delivered.
  EXPECT_EQ(game::AdsApiProxy::pendingLoads(), 0u);
}

TEST_F(NativeBinding, ALaterLoginReplacesTheEarlierOne) {
  std::vector<std::string> heard;
  // Keeps the first login unanswered until the second is made. There is one slot for the listener,
  // so the second replaces the first, which is never told anything.
  Stub::Hold();
  game::QuAccount::login(0, std::make_shared<game::LoginListenerDelegate>(
                                [&](const game::LoginInfo&) { heard.push_back("first"); }, nullptr));
  game::QuAccount::login(0, std::make_shared<game::LoginListenerDelegate>(
                                [&](const game::LoginInfo& info) { heard.push_back("second:" + info.token); },
                                nullptr));
  Stub::Release(false);
  StepUntil(engine_, [&] { return !heard.empty(); });
  StepUntil(engine_, [] { return false; }, 5);
  EXPECT_EQ(heard, std::vector<std::string>{"second:stub-token"});
  // The slot is empty again once the answer has been delivered, ready for the next login.
  EXPECT_FALSE(game::AccountApiProxy::loginPending());
}

TEST_F(NativeBinding, AnalyticsEventCarriesItsParameters) {
  game::QuAnalytics::setEvent("level_up", {{"floor", "10"}, {"mode", "Default"}});
  // Without parameters the library records "(none)", which differs from a list that is merely
  // empty text.
  game::QuAnalytics::setEvent("plain");
  const auto lines = Stub::JournalOf("Analytics_setEvent");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Analytics_setEvent|level_up|floor=10&mode=Default");
  EXPECT_EQ(lines[1], "Analytics_setEvent|plain|(none)");
}

TEST_F(NativeBinding, ToastAndLogReachTheLibrary) {
  QuSdk::showToast("数据获取异常");
  QuSdk::printLog("hello");
  EXPECT_EQ(Stub::JournalOf("showToast"), std::vector<std::string>{"showToast|数据获取异常"});
  // The level 4 and the tag are filled in by printLog itself, as the caller passes only the text.
  EXPECT_EQ(Stub::JournalOf("printLog"), std::vector<std::string>{"printLog|4|qusdk_nimbo|hello"});
}

// The online clients' failure toasts go to the library, as the game session wires them.
TEST(OnlineClientToasts, ReachTheLibrary) {
  ASSERT_TRUE(game::QusdkLibrary::Loaded()) << "libqusdk.so was not found";
  Stub::Reset();
  game::GameOptions options;
  options.platformHost = true;
  {
    game::GameSession session(engine::EngineOptions{}, options);
    game::GameSeams::ShowToast("数据获取异常");
  }
  EXPECT_EQ(Stub::JournalOf("showToast"), std::vector<std::string>{"showToast|数据获取异常"});
}

// The dispatcher on its own.
TEST(Dispatcher, ActionQueuedDuringABatchRunsInTheNextBatch) {
  std::vector<int> order;
  // The first dispatch runs the two actions queued before it. The one that action 1 adds meanwhile
  // waits for the next dispatch, so an action that queues itself again cannot keep a single batch
  // going forever.
  MainThreadDispatcher::sendMessage([&] {
    order.push_back(1);
    MainThreadDispatcher::sendMessage([&] { order.push_back(3); });
  });
  MainThreadDispatcher::sendMessage([&] { order.push_back(2); });
  MainThreadDispatcher::dispatch();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  MainThreadDispatcher::dispatch();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Dispatcher, AFailingActionIsLoggedAndTheOthersStillRun) {
  engine::LogCapture log;
  int ran = 0;
  // The failing action is queued first on purpose: the exception must be caught around each
  // action, since catching it around the whole batch would lose the second.
  MainThreadDispatcher::sendMessage([] { throw std::runtime_error("boom"); });
  MainThreadDispatcher::sendMessage([&] { ++ran; });
  MainThreadDispatcher::dispatch();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(log.Contains("boom"));
}

TEST(Dispatcher, InitFromAWorkerThreadRecordsNothing) {
  engine::Engine e;
  engine::LogCapture log;
  // The recorded main thread is static and may remain from an earlier test. The test therefore
  // takes the state as it finds it and compares against it.
  const bool recordedBefore = MainThreadDispatcher::hasMainThread();
  std::thread([] { MainThreadDispatcher::init(); }).join();
  EXPECT_EQ(MainThreadDispatcher::hasMainThread(), recordedBefore);
  // The message is expected only if no main thread was known before; with one already recorded,
  // the worker's init must stay silent. In both cases the worker must not become the main thread.
  EXPECT_EQ(log.Contains("Trying to Init a WorkerThread as the MainThread! "), !recordedBefore);
  MainThreadDispatcher::init();
  EXPECT_TRUE(MainThreadDispatcher::isMainThread());
  EXPECT_TRUE(game::MainThreadDispatchHelper::Running());
}

TEST(Dispatcher, RunOffTheMainThreadQueuesUntilTheHelperDispatches) {
  engine::Engine e;
  // Records this thread as the main one, so the worker below counts as being off it.
  MainThreadDispatcher::init();
  std::atomic<bool> ran{false};
  std::thread::id ranOn;
  // The join ensures that run has returned before the first check, so a false there means the
  // action was queued, not that the worker was slow.
  std::thread([&] {
    game::QuThread::run([&] {
      ranOn = std::this_thread::get_id();
      ran = true;
    });
  }).join();
  EXPECT_FALSE(ran);
  // Nothing in the test calls dispatch; stepping the engine is enough for the helper to run the
  // queue, and the action then runs on the stepping thread.
  e.StepFrame();
  e.StepFrame();
  EXPECT_TRUE(ran);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
