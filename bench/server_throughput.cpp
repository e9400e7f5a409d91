// skyperch-server under load from loopback clients: score uploads and top-100 leaderboard
// requests over a board of 1,000,000 stored scores (seeded once into a database file in the
// temporary folder), plus the store's top-100 read alone. Run with --benchmark_min_time=2
// for steadier figures; items_per_second is requests per second over all client threads.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>

#include "app/server/ReferenceServer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGame = "Skyperch20220928";
constexpr std::int64_t kScores = 1'000'000;

struct Fixture {
  Fixture() {
    dir = fs::temp_directory_path() / ("skyperch_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    server::ServerSettings s;
    s.databaseFile = dir / "bench.sqlite";
    srv = std::make_unique<server::ReferenceServer>(s);
    if (!srv->Start()) {
      std::cerr << "cannot start: " << srv->error() << "\n";
      std::exit(1);
    }
    const auto t0 = std::chrono::steady_clock::now();
    srv->store().SeedScores(server::Realm::Gateway, {kGame, "01", "Default"}, kScores, 42);
    const auto t1 = std::chrono::steady_clock::now();
    std::cerr << "seeded " << kScores << " scores in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count() << " ms\n";
    // A player without a score, and one in the middle of the board.
    fresh = Register("bench-fresh");
    // The first own rank on a board builds its rank index; time it apart.
    const auto t2 = std::chrono::steady_clock::now();
    srv->store().OwnRank(server::Realm::Gateway, {kGame, "01", "Default"}, 500000);
    std::cerr << "rank index of the board built in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t2).count()
              << " ms\n";
  }
  ~Fixture() {
    srv.reset();
    fs::remove_all(dir);
  }
  std::string Register(const std::string& device) const {
    httplib::Client c("127.0.0.1", srv->port());
    auto r = c.Post("/mini/register",
                    R"({"source":"android","source_id":")" + device + R"(","game":")" + kGame + R"("})",
                    "application/json");
    return nlohmann_free_id(r ? r->body : "");
  }
  // Pulls "user_id":"N" out of an answer without a JSON dependency in the load loop.
  static std::string nlohmann_free_id(const std::string& body) {
    const std::string key = "\"user_id\":\"";
    const auto at = body.find(key);
    if (at == std::string::npos) return "";
    return body.substr(at + key.size(), body.find('"', at + key.size()) - at - key.size());
  }

  fs::path dir;
  std::unique_ptr<server::ReferenceServer> srv;
  std::string fresh;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

httplib::Client& ThreadClient() {
  thread_local httplib::Client c("127.0.0.1", Shared().srv->port());
  c.set_keep_alive(true);
  c.set_tcp_nodelay(true);
  return c;
}

std::string RankBody(const std::string& id) {
  return R"({"user_id":")" + id + R"(","start_num":0,"end_num":100,"game":")" + kGame +
         R"(","rank_type":4,"season":"01","sub_game":null,"check_point":"Default"})";
}

void BM_ScoreUpload(benchmark::State& state) {
  Shared();
  httplib::Client& c = ThreadClient();
  std::mt19937_64 random(static_cast<std::uint64_t>(state.thread_index()) + 1);
  std::uniform_int_distribution<std::int64_t> users(1, kScores), scores(0, 12'000'000);
  for (auto _ : state) {
    const std::string body = R"({"user_id":")" + std::to_string(users(random)) + R"(","game":")" + kGame +
                             R"(","sub_game":null,"season":"01","check_point":"Default","check_point_score":)" +
                             std::to_string(scores(random)) +
                             R"(,"user_exp":0,"user_gold":0,"user_diamonds":0,"max_score":0,"user_gate_count":0,"day_max_score":0})";
    auto r = c.Post("/mini/rank/upload_game_data", body, "application/json;charset=utf-8");
    if (!r || r->status != 200) state.SkipWithError("upload failed");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Top100(benchmark::State& state, bool midRanked) {
  Shared();
  httplib::Client& c = ThreadClient();
  // Seeded players are ids 1..1,000,000 with random scores; id 500,000 sits somewhere in the
  // middle of the board.
  const std::string body = RankBody(midRanked ? "500000" : Shared().fresh);
  for (auto _ : state) {
    auto r = c.Post("/mini/rank/get_rank", body, "application/json;charset=utf-8");
    if (!r || r->status != 200 || r->body.size() < 1000) state.SkipWithError("rank failed");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_StoreTop100(benchmark::State& state) {
  server::ServerStore& store = Shared().srv->store();
  for (auto _ : state) {
    auto rows = store.Top(server::Realm::Gateway, {kGame, "01", "Default"}, 0, 100);
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_ScoreUpload)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_CAPTURE(BM_Top100, unranked_player, false)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_CAPTURE(BM_Top100, mid_ranked_player, true)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_StoreTop100);
