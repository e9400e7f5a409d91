// The hub's registries and raise rules, state and step, paths, and the locked singleton.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "engine/core/Engine.h"
#include "game/session/GameSession.h"
#include "game/core/MainManager.h"
#include "game/core/Singleton.h"

namespace {

using game::MainManager;
using game::MessageType;

// A listener that records its name into a shared trace.
struct Listener {
  std::string name;
  std::string* trace;
  // Appends instead of assigning, so the trace shows both how often and in what order listeners
  // ran: two listeners A and B raised twice leave four letters.
  void OnUpdate() { *trace += name; }
};

// Gives each test a hub made from nothing and already initialised. The engine is a member, so it
// exists before SetUp makes the hub and is destroyed only after TearDown has reset the singletons.
class HubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::ResetGameSingletons();
    hub = &MainManager::Instance();
    // Needed before any Register call: a registration made on a hub that has not been initialised
    // is dropped, and the tests below would then see empty traces.
    hub->Init();
  }
  void TearDown() override { game::ResetGameSingletons(); }
  engine::Engine e;
  MainManager* hub = nullptr;
  std::string trace;
};

TEST_F(HubTest, ACallbackIsRegisteredOnce) {
  Listener a{"a", &trace};
  hub->RegisterUpdate(&a, &Listener::OnUpdate);
  // The same object and method again adds no second entry, so one raise gives "a", not "aa", and
  // the single unregister below is enough to silence it.
  hub->RegisterUpdate(&a, &Listener::OnUpdate);
  hub->InvokeUpdate();
  EXPECT_EQ(trace, "a");
  hub->UnregisterUpdate(&a, &Listener::OnUpdate);
  hub->InvokeUpdate();
  EXPECT_EQ(trace, "a");
}

// The first raise gives "BA". Taking B out and registering it again puts it behind A, so the
// second raise adds "AB" and the whole trace reads "BAAB"; a listener does not get its old place
// back.
TEST_F(HubTest, ListenersRunInRegistrationOrder) {
  Listener a{"A", &trace}, b{"B", &trace};
  hub->RegisterUpdate(&b, &Listener::OnUpdate);
  hub->RegisterUpdate(&a, &Listener::OnUpdate);
  hub->InvokeUpdate();
  hub->UnregisterUpdate(&b, &Listener::OnUpdate);
  hub->RegisterUpdate(&b, &Listener::OnUpdate);
  hub->InvokeUpdate();
  EXPECT_EQ(trace, "BAAB");
}

TEST_F(HubTest, ARaiseWorksOnTheListAsItStoodWhenItBegan) {
  Listener late{"L", &trace}, added{"N", &trace};
  struct Meddler {
    MainManager* hub;
    Listener* late;
    Listener* added;
    std::string* trace;
    // Changes the hub's list from inside a raise. In the second raise it repeats both calls, when
    // late is already gone and added is already registered, and the trace still comes out as "MN".
    void OnUpdate() {
      *trace += "M";
      hub->UnregisterUpdate(late, &Listener::OnUpdate);
      hub->RegisterUpdate(added, &Listener::OnUpdate);
    }
  } meddler{hub, &late, &added, &trace};
  hub->RegisterUpdate(&meddler, &Meddler::OnUpdate);
  hub->RegisterUpdate(&late, &Listener::OnUpdate);
  hub->InvokeUpdate();
  EXPECT_EQ(trace, "ML");  // the removed one still runs, the added one waits
  trace.clear();
  hub->InvokeUpdate();
  EXPECT_EQ(trace, "MN");
}

TEST_F(HubTest, AFailingListenerEndsTheRaise) {
  Listener after{"X", &trace};
  struct Thrower {
    void OnUpdate() { throw std::runtime_error("boom"); }
  } thrower;
  // Registered ahead of the recording listener on purpose: the exception leaves InvokeUpdate and
  // reaches the caller, so listeners further down the list are not called and the trace stays
  // empty.
  hub->RegisterUpdate(&thrower, &Thrower::OnUpdate);
  hub->RegisterUpdate(&after, &Listener::OnUpdate);
  EXPECT_THROW(hub->InvokeUpdate(), std::runtime_error);
  EXPECT_EQ(trace, "");
}

TEST_F(HubTest, MessagesCarryTheSharedPayloadOrNone) {
  struct Receiver {
    std::vector<std::pair<MessageType, game::MessagePtr>> got;
    void OnMessage(MessageType t, game::MessagePtr m) { got.emplace_back(t, m); }
  } r1, r2;
  hub->RegisterGameMessage(&r1, &Receiver::OnMessage);
  hub->RegisterGameMessage(&r2, &Receiver::OnMessage);
  hub->SeedMessage(MessageType::InStairs);
  auto level = std::make_shared<game::MessageBase>(11);
  hub->SeedMessage(MessageType::Upgread, level);
  // An assertion that stops the test, because the lines below index into the list. A message
  // seeded without a payload arrives as a null pointer, so receivers must check before reading
  // num.
  ASSERT_EQ(r1.got.size(), 2u);
  EXPECT_EQ(r1.got[0].second, nullptr);
  EXPECT_EQ(r1.got[1].second->num, 11);
  EXPECT_EQ(r1.got[1].second, r2.got[1].second);  // the same object for every receiver
}

// Setting Start twice counts two steps; a setter that first compared old and new would give a
// smaller count. The state is read as Runtime although the test never calls a setter for it.
TEST_F(HubTest, StateAndStepSettersRaiseEvenWithoutChange) {
  struct Watcher {
    int steps = 0;
    void OnStep(game::GameStep) { ++steps; }
  } w;
  hub->RegisterGameStep(&w, &Watcher::OnStep);
  hub->SetGameStep(game::GameStep::Start);
  hub->SetGameStep(game::GameStep::Start);
  EXPECT_EQ(w.steps, 2);
  EXPECT_EQ(hub->GetGameStep(), game::GameStep::Start);
  EXPECT_EQ(hub->GetGameState(), game::GameState::Runtime);
}

// Uses no fixture, since HubTest's SetUp would already have run Init. The early registration is
// not queued for later: the raise after Init leaves the trace empty.
TEST(HubBeforeInit, RegistrationsBeforeInitAreIgnoredForGood) {
  game::ResetGameSingletons();
  engine::Engine e;
  std::string trace;
  Listener a{"a", &trace};
  MainManager& hub = MainManager::Instance();
  hub.RegisterUpdate(&a, &Listener::OnUpdate);
  hub.Init();
  hub.InvokeUpdate();
  EXPECT_EQ(trace, "");
  game::ResetGameSingletons();
}

struct PathCase {
  const char* platform;
  const char* readPersistent;
  const char* abReadPersistent;
  const char* readStreaming;
};

class HubPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(HubPaths, FollowThePlatformsScheme) {
  const PathCase c = GetParam();
  game::ResetGameSingletons();
  engine::EngineOptions o;
  o.assetsDir = "/pkg";
  engine::Engine e(std::move(o));
  e.app().persistentDataPath = "/data";
  e.app().platform = c.platform;
  // Fetched after the platform and data path are set, and without Init, which the path getters do
  // not need.
  const MainManager& hub = MainManager::Instance();
  auto str = [](const std::optional<std::string>& p) { return p ? *p : std::string("<none>"); };
  EXPECT_EQ(str(hub.GetReadPersistentABPath()), c.readPersistent);
  EXPECT_EQ(str(hub.GetABReadPersistentPath()), c.abReadPersistent);
  EXPECT_EQ(str(hub.GetWritePersistentABPath()), c.abReadPersistent);
  EXPECT_EQ(str(hub.GetReadStreamingABPath()), c.readStreaming);
  game::ResetGameSingletons();
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, HubPaths,
    ::testing::Values(PathCase{"Linux", "/data/Linux/", "/data/Linux/", "/pkg/StreamingAssets/Linux/"},
                      PathCase{"Windows", "/data/Windows/", "/data/Windows/", "/pkg/StreamingAssets/Windows/"},
                      PathCase{"IOS", "file:///data/IOS/", "/data/IOS/", "file:///pkg/StreamingAssets/IOS/"},
                      PathCase{"Android", "file:////data/Android/", "/data/Android/", "/pkg/StreamingAssets/Android/"},
                      PathCase{"Switch", "<none>", "<none>", "<none>"}),
    [](const auto& row) { return std::string(row.param.platform); });

class Counted final : public game::Singleton<Counted> {
 public:
  // Atomic because Init may run on either of the test's threads.
  static inline std::atomic<int> inits{0};

 protected:
  void Init() override { ++inits; }
  void UnInit() override {}
  friend class game::Singleton<Counted>;
};

// Each thread writes its own slot and both are joined before the slots are read, so the test
// itself adds no race. One Init and equal addresses show that the slower caller got the faster
// one's instance.
TEST(Singleton, TwoThreadsGetTheSameInstanceMadeOnce) {
  Counted* seen[2] = {};
  std::thread a([&] { seen[0] = &Counted::Instance(); });
  std::thread b([&] { seen[1] = &Counted::Instance(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(Counted::inits, 1);
  Counted::ResetInstance();
  EXPECT_FALSE(Counted::HasInstance());
}

}  // namespace
