// The message list and prosperity after kills at random moments of play: damage reports
// lower prosperity, repairs raise it again, and after every restart prosperity equals its
// starting value plus the prosperity amounts of the messages the list holds.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/session/GameSession.h"
#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"
#include "game/economy/MsgData.h"
#include "support/TempDir.h"

namespace {

using game::MainManager;
using game::MessageType;
using game::MsgData;

constexpr int kStartProsperity = 1'000'000;

// Plays damage and repairs as fast as frames go, until killed. Run by the test below as a
// separate process (it never ends by itself).
TEST(MessageKills, DISABLED_WriterChild) {
  // Without the variable the test skips, so a run that includes disabled tests does not hang in
  // the endless loop below.
  const char* dir = std::getenv("SKYPERCH_MSG_CHILD_DIR");
  if (!dir) GTEST_SKIP() << "run by MessageKills.ProsperityAndMessagesAgreeAfterEveryKill";
  engine::Log::SetConsoleLevel(engine::LogLevel::Error, true);
  engine::EngineOptions eo;
  eo.persistentDir = dir;
  game::GameSession session(std::move(eo), {});
  session.LoadMainScene();
  session.RunFrames(1);
  // Seeding from the process id gives successive writers different sequences of damage and
  // repairs.
  std::mt19937 rng(static_cast<unsigned>(getpid()));
  for (;;) {
    const auto list = MainManager::Instance().GetMsgDta();
    std::vector<std::shared_ptr<MsgData>> damage;
    for (const auto& m : list) {
      if (m->Type == game::MsgType::MsgA) damage.push_back(m);
    }
    // An empty list forces new damage and more than 40 open reports force a repair; in between it
    // is an even draw, which keeps the list bounded however long the process lives.
    if (!damage.empty() && (damage.size() > 40 || rng() % 2 == 0)) {
      // What the message panel does for a repair, inside one frame.
      const auto m = damage[rng() % damage.size()];
      // Both steps sit in one posted task, so no frame boundary falls between them. Busy is
      // negative for damage: a report with k = 3 holds -3, and its repair adds 3 back.
      session.engine().mainLoop().Post([m] {
        game::DataManager::Instance().IncomeExpensesParameter1(-m->Busy);
        MainManager::Instance().SeedMessage(MessageType::Fixed, m);
      });
    } else {
      auto m = std::make_shared<MsgData>();
      m->Type = game::MsgType::MsgA;
      const int k = 1 + static_cast<int>(rng() % 5);
      m->MsgNum2 = k;
      m->Broken = k;
      m->Busy = -k;
      m->Money = 50 * k;
      session.engine().mainLoop().Post([m] { MainManager::Instance().SeedMessage(MessageType::Broken, m); });
    }
    session.RunFrames(1);
  }
}

TEST(MessageKills, ProsperityAndMessagesAgreeAfterEveryKill) {
  testing_support::TempDir dir;
  {
    // The inner scope closes the store before the first writer process opens the same folder.
    engine::KeyValueStore s(dir.path() / "prefs.sqlite");
    for (const auto& [k, v] : {std::pair<const char*, int>{"MyBest", 1}, {"MyMoney", 500}, {"BgMusic", 1}, {"Voice", 1},
                               {"MyParameter1", kStartProsperity}}) {
      s.SetInt(k, v);
    }
  }
  std::mt19937 rng(11);
  int replayed = 0, messagesSeen = 0;
  constexpr int kRounds = 25;
  // The folder is kept across rounds, so each writer continues from what the earlier kills and
  // restarts left behind.
  for (int round = 0; round < kRounds; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setenv("SKYPERCH_MSG_CHILD_DIR", dir.path().c_str(), 1);
      execl("/proc/self/exe", "test_events", "--gtest_filter=MessageKills.DISABLED_WriterChild",
            "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
      // Reached only when execl fails. The child then exits normally, and the WIFSIGNALED check
      // below fails the round.
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + rng() % 400));
    kill(child, SIGKILL);
    int status = 0;
    // Waiting here ensures the writer is gone before this process opens its files.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself in round " << round;

    // The capture starts before the session so that it also sees what is logged while the stored
    // data loads.
    engine::LogCapture log;
    game::ResetGameSingletons();
    engine::EngineOptions eo;
    eo.persistentDir = dir.path();
    auto session = std::make_unique<game::GameSession>(std::move(eo), game::GameOptions{});
    session->LoadMainScene();
    session->RunFrames(1);
    long long busy = 0;
    const auto list = MainManager::Instance().GetMsgDta();
    // Open damage counts negatively: reports of 2 and 5 floors give -7, so prosperity must read
    // 999,993.
    for (const auto& m : list) busy += m->Busy;
    messagesSeen += static_cast<int>(list.size());
    ASSERT_EQ(game::DataManager::Instance().GetParameter1(), kStartProsperity + busy)
        << "round " << round << ", " << list.size() << " messages";
    if (log.Contains("taken from the journal")) ++replayed;
    // The session must release the folder before the next round's writer starts on it.
    session.reset();
    game::ResetGameSingletons();
  }
  std::cout << "[ kills ] " << kRounds << " kills, " << replayed << " restarts completed the file from the journal, "
            << messagesSeen << " messages checked\n";
  // With empty lists in every round the sums would be zero and the comparison would prove little.
  // The journal count is only printed, since it depends on where the kills land.
  EXPECT_GT(messagesSeen, 0);
}

}  // namespace
