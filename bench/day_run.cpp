// Long stretches of simulated time as the command line plays them: the `skyperch` program
// itself, headless and online as configured, against a `skyperch-server` on a loopback port
// (both started here), stepped from event to event and, side by side in the same run, frame
// by frame (`--step frames`). The figures are the game's CPU time (user + system of the
// child process, start-up included):
//   SeededDay    86,400 s, seed 7, three level-10 workers (goal: 0.15 s, 8x the frames)
//   AwayDay      24 hours away at level 20,000 with three level-27 workers (goal: 1 s)
//   Level10Week  604,800 s with the seeded day's setup: grows with the events, not the frames
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// A port on 127.0.0.1 that nobody holds right now.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

bool Accepts(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

pid_t Spawn(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::freopen("/dev/null", "w", stderr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The reference server on a loopback port, for as long as the benchmark runs.
class Server {
 public:
  Server() : dir_(fs::temp_directory_path() / ("skyperch-bench-server-" + std::to_string(getpid()))), port_(FreePort()) {
    fs::create_directories(dir_);
    pid_ = Spawn({SKYPERCH_SERVER_BIN, "--host", "127.0.0.1", "--port", std::to_string(port_), "--data-dir", dir_.string()});
    for (int i = 0; i < 500 && !Accepts(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~Server() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  bool up() const { return Accepts(port_); }

 private:
  fs::path dir_;
  int port_;
  pid_t pid_ = -1;
};

Server& TheServer() {
  static Server server;
  return server;
}

struct GameRun {
  double cpuSeconds = -1;
  nlohmann::json report;
};

// Plays one headless run in a fresh data folder and returns its CPU time and report.
GameRun Play(const std::vector<std::string>& gameArgs, const std::string& step) {
  const fs::path dir = fs::temp_directory_path() / ("skyperch-bench-day-" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  // The configuration the command line reads on a first run, pointed at the loopback server.
  std::vector<std::string> args{SKYPERCH_BIN, "--headless", "--data-dir", dir.string(), "--config",
                                (dir / "config.json").string(), "--server", TheServer().url(),
                                "--step", step, "--report", (dir / "report.json").string()};
  args.insert(args.end(), gameArgs.begin(), gameArgs.end());
  GameRun run;
  const pid_t pid = Spawn(args);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    std::ifstream in(dir / "report.json");
    run.report = nlohmann::json::parse(in, nullptr, false);
  }
  fs::remove_all(dir, ec);
  return run;
}

const std::vector<std::string> kThreeAt10{"--set", "PersonA=10", "--set", "PersonB=10", "--set", "PersonC=10"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Runs the case event-stepped (the timed figure) and, with `frames`, frame-stepped beside it.
void Case(benchmark::State& state, const std::vector<std::string>& args, bool frames) {
  if (!TheServer().up()) {
    state.SkipWithError("the loopback server did not start");
    return;
  }
  GameRun events, framed;
  for (auto _ : state) {
    events = Play(args, "events");
    if (events.cpuSeconds < 0) {
      state.SkipWithError("the game did not finish");
      return;
    }
    state.SetIterationTime(events.cpuSeconds);
    if (frames) framed = Play(args, "frames");
  }
  state.counters["cpu_s"] = events.cpuSeconds;
  state.counters["frames_run"] = events.report.value("frames_run", 0.0);
  state.counters["frames"] = events.report.value("frames", 0.0);
  state.counters["level"] = events.report.value("level", 0.0);
  state.counters["money"] = events.report.value("money", 0.0);
  if (frames && framed.cpuSeconds > 0) {
    state.counters["frames_cpu_s"] = framed.cpuSeconds;
    state.counters["speedup"] = framed.cpuSeconds / events.cpuSeconds;
    // Both step modes play the same game; a difference is a fault, shown here as 0.
    nlohmann::json a = events.report, b = framed.report;
    for (auto* j : {&a, &b}) {
      for (const char* key : {"wall_seconds", "game_seconds_per_wall_second", "frames_run"}) j->erase(key);
    }
    state.counters["same_report"] = a == b ? 1 : 0;
  }
  state.SetLabel("the skyperch program, online against a loopback skyperch-server");
}

void BM_SeededDay(benchmark::State& state) {
  Case(state, With({"--seconds", "86400", "--seed", "7"}, kThreeAt10), true);
}
BENCHMARK(BM_SeededDay)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AwayDay(benchmark::State& state) {
  Case(state,
       {"--seconds", "0", "--away", "86400", "--seed", "7", "--set", "CurLevel=20000", "--set", "PersonA=27", "--set",
        "PersonB=27", "--set", "PersonC=27"},
       true);
}
BENCHMARK(BM_AwayDay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Level10Week(benchmark::State& state) {
  Case(state, With({"--seconds", "604800", "--seed", "7", "--set", "CurLevel=10"}, kThreeAt10), false);
}
BENCHMARK(BM_Level10Week)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
