// The game as a separate process under faults of its own files: killed at every write of
// its first launch, started with a truncated configuration file.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/store/KeyValueStore.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A loopback port nobody listens on, so the game's online clients fail at once.
int DeadPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

void WriteConfig(const fs::path& file) {
  const std::string base = "http://127.0.0.1:" + std::to_string(DeadPort()) + "/";
  nlohmann::json j = {{"gatewayBase", base}, {"accountBase", base}, {"bonusBase", base}, {"fileServerBase", base}};
  fs::create_directories(file.parent_path());
  std::ofstream(file) << j.dump(2);
}

// Runs the game headless for a few frames; the exit status as waitpid gives it.
int RunGame(const fs::path& data, const fs::path& config, const std::string& env = {}) {
  const std::string cmd = env + " " + SKYPERCH_BIN + " --headless --seconds 0.1 --data-dir " + data.string() +
                          " --config " + config.string() + " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

// What a first launch must leave in the store.
const std::map<std::string, int> kDefaults = {
    {"CurLevel", 0}, {"BrokenLevel", 0}, {"MyBest", 1},      {"MyMoney", 500}, {"MyParameter1", 0},
    {"MyParameter2", 0}, {"BgMusic", 1}, {"Voice", 1},       {"PersonA", 0},   {"PersonB", 0},
    {"PersonC", 0},  {"StairsSpeed", 0}, {"Defense", 0},     {"Earnings", 0},  {"Guidance", 0},
};

std::string MissingDefaults(const fs::path& data) {
  engine::KeyValueStore s(data / "prefs.sqlite");
  std::string wrong;
  for (const auto& [key, value] : kDefaults) {
    if (!s.HasKey(key) || s.GetInt(key) != value) {
      wrong += key + "=" + (s.HasKey(key) ? std::to_string(s.GetInt(key)) : std::string("missing")) + " ";
    }
  }
  return wrong;
}

std::string ShimEnv(long killAt, const fs::path& countFile) {
  // A sanitizer build wants its runtime first; the shim is plain C without one.
  return "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD=" + std::string(SKYPERCH_KILLSHIM) +
         " SKYPERCH_KILL_MATCH=prefs.sqlite SKYPERCH_KILL_AT=" + std::to_string(killAt) +
         " SKYPERCH_KILL_COUNT=" + countFile.string();
}

TEST(FirstLaunchKills, EveryWritePointLeavesAStoreTheNextStartCompletes) {
  testing_support::TempDir dir;
  const fs::path config = dir.path() / "config.json";
  WriteConfig(config);

  // A clean first launch, counting the write points of the store.
  const fs::path clean = dir.path() / "clean";
  const fs::path count = dir.path() / "count";
  const int status = RunGame(clean, config, ShimEnv(0, count));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  const long points = std::atol(Bytes(count).c_str());
  ASSERT_GT(points, 3) << "the shim saw no writes of the store";
  EXPECT_EQ(MissingDefaults(clean), "");
  std::cout << "[ sweep ] " << points << " write points in a first launch\n";

  for (long n = 1; n <= points; ++n) {
    const fs::path data = dir.path() / ("kill-" + std::to_string(n));
    const int killed = RunGame(data, config, ShimEnv(n, dir.path() / "ignored"));
    // system() reports a child killed by a signal through the shell: 128 + 9.
    ASSERT_TRUE(WIFEXITED(killed) && WEXITSTATUS(killed) == 128 + SIGKILL) << "point " << n << " status " << killed;
    ASSERT_EQ(RunGame(data, config), 0) << "point " << n;
    EXPECT_EQ(MissingDefaults(data), "") << "killed at write point " << n << " of " << points;
    std::error_code ec;
    fs::remove_all(data, ec);
  }
}

TEST(ConfigFile, ATruncatedConfigurationIsKeptAsideAndReplaced) {
  testing_support::TempDir dir;
  const fs::path config = dir.path() / "cfg" / "config.json";
  WriteConfig(config);
  const std::string full = Bytes(config);
  // What a kill in the middle of an in-place write leaves.
  std::ofstream(config, std::ios::trunc) << full.substr(0, full.size() / 2);
  const std::string truncated = Bytes(config);
  ASSERT_EQ(RunGame(dir.path() / "data", config), 0);

  const auto fresh = nlohmann::json::parse(Bytes(config), nullptr, false);
  ASSERT_TRUE(fresh.is_object()) << Bytes(config);
  EXPECT_TRUE(fresh.contains("gatewayBase"));
  int kept = 0;
  for (const auto& e : fs::directory_iterator(config.parent_path())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("config.json.damaged-", 0) == 0) {
      ++kept;
      EXPECT_EQ(Bytes(e.path()), truncated);
    }
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
  EXPECT_EQ(kept, 1);

  // The replacement reads: the next start keeps it as it is.
  const std::string now = Bytes(config);
  ASSERT_EQ(RunGame(dir.path() / "data", config), 0);
  EXPECT_EQ(Bytes(config), now);
}

}  // namespace
