// The real window under stalls: the process is stopped for a quarter second again and
// again while workers lay bricks (each stall makes one late frame), and it must keep its
// memory, keep playing and quit when asked.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/KeyValueStore.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

long ResidentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      in >> kb;
      return kb;
    }
    in.ignore(1 << 12, '\n');
  }
  return -1;
}

pid_t Start(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::string bin = SKYPERCH_BIN;
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The GL drivers keep caches for the life of the process; the leak checker is not for them.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    if (std::FILE* devnull = std::fopen("/dev/null", "w")) {
      ::dup2(::fileno(devnull), STDOUT_FILENO);
      ::dup2(::fileno(devnull), STDERR_FILENO);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Waits for the child to end; false when it is still running after the time.
bool WaitExit(pid_t pid, std::chrono::milliseconds limit, int& status) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0) return false;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

TEST(LateFrameWindow, StoppedAgainAndAgainWhileWorkersLayItKeepsItsMemoryAndQuitsWhenAsked) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  testing_support::TempDir dir;
  // Nothing listens there, so the game's online requests fail at once instead of reaching anyone.
  const int port = testing_support::ClosedLoopbackPort();
  ASSERT_GT(port, 0);
  // Three workers on a low tower: they climb, lay bricks and re-aim every 0.12 s, which a
  // stalled frame of 0.25 s outlasts.
  const std::vector<std::string> common = {
      "--hot-update", "skip", "--server", "http://127.0.0.1:" + std::to_string(port), "--config",
      (dir.path() / "config.json").string(), "--seed", "3", "--set", "CurLevel=2", "--set", "PersonA=5",
      "--set", "PersonB=5", "--set", "PersonC=5"};

  // The money a headless run of the same game has after two game seconds: the windowed run
  // has played longer than that when it quits.
  std::vector<std::string> headless = common;
  for (const char* a : {"--headless", "--seconds", "2", "--data-dir"}) headless.emplace_back(a);
  headless.push_back((dir.path() / "headless").string());
  int status = 0;
  const pid_t h = Start(headless);
  ASSERT_TRUE(WaitExit(h, 60s, status));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "headless run failed: " << status;
  const int moneyAfterTwoSeconds = engine::KeyValueStore(dir.path() / "headless" / "prefs.sqlite").GetInt("MyMoney");

  std::vector<std::string> windowed = common;
  windowed.emplace_back("--data-dir");
  windowed.push_back((dir.path() / "window").string());
  const pid_t pid = Start(windowed);
  ASSERT_GT(pid, 0);
  // Let the window open and the workers set off.
  std::this_thread::sleep_for(4s);
  ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the game ended before the stalls began: " << status;
  const long baseline = ResidentKb(pid);
  ASSERT_GT(baseline, 0);

  long peak = baseline;
  for (int cycle = 0; cycle < 10; ++cycle) {
    ::kill(pid, SIGSTOP);
    std::this_thread::sleep_for(250ms);
    ::kill(pid, SIGCONT);
    std::this_thread::sleep_for(950ms);
    const long now = ResidentKb(pid);
    ASSERT_GT(now, 0) << "the game ended during the stalls";
    peak = std::max(peak, now);
    if (now - baseline > 1024 * 1024) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      FAIL() << "memory ran away: " << now << " kB after " << baseline << " kB";
    }
  }
  // Room for caches that fill as the tower grows; a runaway frame grows by tens of MB a second.
  EXPECT_LT(peak - baseline, 96 * 1024) << "resident " << baseline << " kB -> peak " << peak << " kB";

  ::kill(pid, SIGTERM);
  if (!WaitExit(pid, 15s, status)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "the game did not quit after SIGTERM";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "the game died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const int money = engine::KeyValueStore(dir.path() / "window" / "prefs.sqlite").GetInt("MyMoney");
  EXPECT_GT(money, moneyAfterTwoSeconds) << "the game did not play on through the stalls";
}

}  // namespace
