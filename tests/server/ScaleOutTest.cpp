// Several skyperch-server processes on one PostgreSQL database: three instances started at
// once (their schema migrations meet), concurrent uploads and rank reads spread over them,
// one instance killed in the middle. Every acknowledged upload is on the board afterwards,
// and every rank answer agrees with itself and with what its reader had been told.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>
#include <nlohmann/json.hpp>

#include "TestStores.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kGame = "Skyperch20220928";

// One server process; killed (if still running) when it goes.
class Instance {
 public:
  Instance(const std::string& store, const fs::path& dataDir) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::close(out[0]);
      ::execl(SKYPERCH_SERVER_BIN, SKYPERCH_SERVER_BIN, "--port", "0", "--data-dir", dataDir.c_str(), "--store",
              store.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~Instance() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // Reads the "listening on" line; the port, or 0 when the process ended first.
  int AwaitPort() {
    std::string line;
    char c;
    while (::read(out_, &c, 1) == 1 && c != '\n') line += c;
    const auto at = line.rfind(':');
    port_ = at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 1);
    return port_;
  }
  int port() const { return port_; }
  void Kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // SIGTERM: the exit code (0 for a clean stop).
  int Stop() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
};

json PostTo(httplib::Client& c, const std::string& path, const json& body, bool& transportFailed) {
  auto res = c.Post(path.c_str(), body.dump(), "application/json;charset=utf-8");
  transportFailed = !res;
  if (!res || res->status != 200) return json();
  return json::parse(res->body, nullptr, false);
}

json RankBody(const std::string& id) {
  return {{"user_id", id}, {"start_num", 0}, {"end_num", 100}, {"game", kGame}, {"rank_type", 4}, {"season", "01"}, {"sub_game", nullptr}, {"check_point", "Default"}};
}

// What is wrong with one rank answer for player `id` who was told `acked` was stored, or empty.
std::string RankProblem(const json& a, const std::string& id, long long acked) {
  if (!a.is_object() || a["code"] != 0) return "not answered: " + a.dump();
  const json& all = a["data"]["all_rank"];
  const json& mine = a["data"]["my_rank"];
  long long before = 0;  // rows ranked above mine
  for (std::size_t i = 0; i < all.size(); ++i) {
    const json& row = all[i];
    if (row["rank"] != static_cast<long long>(i + 1)) return "rows out of rank order";
    if (i > 0) {
      const json& prev = all[i - 1];
      const bool ordered = prev["max_score"] > row["max_score"] ||
                           (prev["max_score"] == row["max_score"] &&
                            std::stoll(prev["user_id"].get<std::string>()) < std::stoll(row["user_id"].get<std::string>()));
      if (!ordered) return "rows out of score order at " + std::to_string(i);
    }
    if (row["user_id"] == id) {
      if (row["rank"] != mine["rank"] || row["max_score"] != mine["max_score"]) return "own row disagrees with the list";
    } else if (row["max_score"] > mine["max_score"] ||
               (row["max_score"] == mine["max_score"] &&
                std::stoll(row["user_id"].get<std::string>()) < std::stoll(id))) {
      ++before;
    }
  }
  if (mine["max_score"].get<long long>() < acked) return "an acknowledged score is missing";
  // Every player is on the list here, so the own rank follows from it.
  if (acked > 0 && mine["rank"] != before + 1) return "own rank " + mine["rank"].dump() + " but " +
                                                      std::to_string(before) + " rows above";
  return "";
}

TEST(PostgresScaleOut, AcknowledgedUploadsSurviveAKilledInstanceAndRanksStayConsistent) {
  if (teststores::PostgresBinaries().empty()) GTEST_SKIP() << "PostgreSQL is not installed (tools/install-deps.sh adds it)";
  std::string why;
  teststores::TempPostgres* pg = teststores::TempPostgres::Shared(why);
  ASSERT_TRUE(pg) << why;
  const std::string store = pg->NewDatabase();
  const fs::path dir = fs::temp_directory_path() / ("skyperch_scale_" + std::to_string(::getpid()));

  // Started together, so they bring the empty database's schema up at the same moment.
  std::vector<std::unique_ptr<Instance>> instances;
  for (int i = 0; i < 3; ++i) instances.push_back(std::make_unique<Instance>(store, dir / std::to_string(i)));
  for (auto& in : instances) ASSERT_GT(in->AwaitPort(), 0);

  constexpr int kThreads = 12, kPlayersEach = 2;
  std::vector<std::string> ids;
  {
    httplib::Client c("127.0.0.1", instances[0]->port());
    for (int i = 0; i < kThreads * kPlayersEach; ++i) {
      bool failed = false;
      const json a = PostTo(c, "/mini/register", {{"source", "android"}, {"source_id", "d" + std::to_string(i)}, {"game", kGame}},
                            failed);
      ASSERT_EQ(a["code"], 0);
      ids.push_back(a["data"]["user_id"]);
    }
  }

  std::atomic<bool> stop{false}, killed{false};
  std::atomic<int> acksBeforeKill{0}, acksAfterKill{0}, rankAnswers{0}, liveFailures{0};
  std::mutex problemsMutex;
  std::vector<std::string> problems;
  std::vector<long long> acked(ids.size(), 0);  // each slot written by its owner thread only
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t));
      std::vector<std::unique_ptr<httplib::Client>> clients;
      for (auto& in : instances) {
        clients.push_back(std::make_unique<httplib::Client>("127.0.0.1", in->port()));
        clients.back()->set_read_timeout(10, 0);
      }
      for (unsigned n = 0; !stop; ++n) {
        const std::size_t k = (n + static_cast<unsigned>(t)) % instances.size();
        if (k == 1 && killed) continue;
        const std::size_t p = static_cast<std::size_t>(t * kPlayersEach) + (n / 2) % kPlayersEach;
        bool failed = false;
        if (n % 2 == 0) {
          const long long score = acked[p] + 1 + random() % 1000;
          const json a = PostTo(*clients[k], "/mini/rank/upload_game_data",
                                {{"user_id", ids[p]}, {"game", kGame}, {"sub_game", nullptr}, {"season", "01"}, {"check_point", "Default"}, {"check_point_score", score}, {"user_exp", 0}},
                                failed);
          // The answer's best may be higher than this score when an earlier upload was
          // stored but its answer was lost with the killed instance.
          if (a.is_object() && a["code"] == 0 && a["data"]["max_score"] >= score) {
            acked[p] = a["data"]["max_score"].get<long long>();
            (killed ? acksAfterKill : acksBeforeKill)++;
            continue;
          }
        } else {
          const json a = PostTo(*clients[k], "/mini/rank/get_rank", RankBody(ids[p]), failed);
          if (!failed) {
            ++rankAnswers;
            if (std::string problem = RankProblem(a, ids[p], acked[p]); !problem.empty()) {
              std::lock_guard lock(problemsMutex);
              problems.push_back(problem);
            }
            continue;
          }
        }
        // A request the killed instance dropped was never acknowledged: nothing to check.
        if (!(k == 1 && killed)) ++liveFailures;
      }
    });
  }
  std::this_thread::sleep_for(1500ms);
  killed = true;
  instances[1]->Kill();
  std::this_thread::sleep_for(1500ms);
  stop = true;
  for (std::thread& t : threads) t.join();

  std::cout << acksBeforeKill << " uploads acknowledged before the kill, " << acksAfterKill << " after; "
            << rankAnswers << " rank answers\n";
  EXPECT_GT(acksBeforeKill.load(), 0);
  EXPECT_GT(acksAfterKill.load(), 0);
  EXPECT_GT(rankAnswers.load(), 0);
  EXPECT_EQ(liveFailures.load(), 0);
  EXPECT_TRUE(problems.empty()) << problems.size() << " bad rank answers, the first: " << problems.front();

  // Afterwards, from either survivor: every player is on the board with at least what it was
  // told was stored.
  for (std::size_t k : {0u, 2u}) {
    httplib::Client c("127.0.0.1", instances[k]->port());
    bool failed = false;
    const json a = PostTo(c, "/mini/rank/get_rank", RankBody(ids[0]), failed);
    ASSERT_EQ(a["code"], 0);
    ASSERT_EQ(a["data"]["all_rank"].size(), ids.size());
    for (const json& row : a["data"]["all_rank"]) {
      const auto at = std::find(ids.begin(), ids.end(), row["user_id"].get<std::string>()) - ids.begin();
      EXPECT_GE(row["max_score"].get<long long>(), acked[static_cast<std::size_t>(at)]) << row["user_id"];
    }
    for (std::size_t p = 0; p < ids.size(); ++p)
      EXPECT_EQ(RankProblem(PostTo(c, "/mini/rank/get_rank", RankBody(ids[p]), failed), ids[p], acked[p]), "");
  }
  EXPECT_EQ(instances[0]->Stop(), 0);
  EXPECT_EQ(instances[2]->Stop(), 0);
  fs::remove_all(dir);
}

}  // namespace
