// skyperch-server under load from 16 loopback client threads: score uploads and top-100
// leaderboard requests over a board of 1,000,000 stored scores, on the SQLite store (one
// instance) and on one PostgreSQL database served by 1, 2 and 4 instances (clients spread
// over them). PostgreSQL runs from the system's binaries in a temporary folder, as the tests
// do, but durable (every commit flushed to disk, like a production server); without them those
// cases are skipped. Plus the stores' own rank reads alone.
// SKYPERCH_BENCH_SCORES sets the board size (e.g. 10000000 for the ranking-at-scale figures).
// items_per_second is requests per second over all client threads.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>

#include "TestStores.h"
#include "app/server/ReferenceServer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGame = "Skyperch20220928";
const server::Board kBoard{kGame, "01", "Default"};
constexpr int kClients = 16;

std::int64_t Scores() {
  const char* v = std::getenv("SKYPERCH_BENCH_SCORES");
  return v && std::atoll(v) > 0 ? std::atoll(v) : 1'000'000;
}

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Pulls "user_id":"N" out of an answer.
std::string IdIn(const std::string& body) {
  const std::string key = "\"user_id\":\"";
  const auto at = body.find(key);
  if (at == std::string::npos) return "";
  return body.substr(at + key.size(), body.find('"', at + key.size()) - at - key.size());
}

// One seeded store per kind, made once for the whole run.
struct Seeded {
  std::string why;  // set when it could not be made
  std::string location;
  std::string fresh;  // a player without a score
  fs::path dir;

  explicit Seeded(bool postgres) {
    dir = fs::temp_directory_path() / ("skyperch_bench_" + std::to_string(::getpid()) + (postgres ? "_pg" : "_sq"));
    fs::remove_all(dir);
    fs::create_directories(dir);  // a store's folder is never made for it
    location = "sqlite:" + (dir / "bench.sqlite").string();
    if (postgres) {
      teststores::TempPostgres* pg = teststores::TempPostgres::Shared(why, true);
      if (!pg) return;
      location = pg->NewDatabase();
    }
    server::ServerSettings s;
    s.store = location;
    server::ReferenceServer srv(s);
    if (!srv.Start()) {
      why = "cannot start: " + srv.error();
      return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    if (!srv.store().SeedScores(server::Realm::Gateway, kBoard, Scores(), 42)) {
      why = "cannot seed";
      return;
    }
    std::cerr << (postgres ? "postgresql" : "sqlite") << ": seeded " << Scores() << " scores in " << Ms(t0) << " ms\n";
    httplib::Client c("127.0.0.1", srv.port());
    auto r = c.Post("/mini/register",
                    R"({"source":"android","source_id":"bench-fresh","game":")" + std::string(kGame) + R"("})",
                    "application/json");
    fresh = IdIn(r ? r->body : "");
  }
  ~Seeded() { fs::remove_all(dir); }
};

// The instances serving one seeded store.
struct Deployment {
  std::string why;
  std::string fresh;
  std::vector<std::unique_ptr<server::ReferenceServer>> instances;

  Deployment(const Seeded& seeded, int count) : why(seeded.why), fresh(seeded.fresh) {
    if (!why.empty()) return;
    server::ServerSettings s;
    s.store = seeded.location;
    for (int i = 0; i < count; ++i) {
      auto srv = std::make_unique<server::ReferenceServer>(s);
      if (!srv->Start()) {
        why = "cannot start: " + srv->error();
        return;
      }
      instances.push_back(std::move(srv));
    }
  }
};

// The current deployment; asking for another stops its instances first.
Deployment& Get(bool postgres, int count) {
  static std::mutex mutex;
  static std::unique_ptr<Seeded> seeded[2];
  static std::unique_ptr<Deployment> current;
  static std::pair<bool, int> currentKey;
  std::lock_guard lock(mutex);
  if (!current || currentKey != std::pair{postgres, count}) {
    current.reset();
    auto& seed = seeded[postgres ? 1 : 0];
    if (!seed) seed = std::make_unique<Seeded>(postgres);
    current = std::make_unique<Deployment>(*seed, count);
    currentKey = {postgres, count};
  }
  return *current;
}

// Each client thread keeps one keep-alive connection per deployment, to the instance its
// number picks.
httplib::Client& ClientFor(const Deployment& d, int thread) {
  thread_local int port = 0;
  thread_local std::unique_ptr<httplib::Client> c;
  if (!c || port != d.instances[thread % d.instances.size()]->port()) {
    port = d.instances[thread % d.instances.size()]->port();
    c = std::make_unique<httplib::Client>("127.0.0.1", port);
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);
  }
  return *c;
}

// What went wrong with an answer, for the error line.
std::string Why(const httplib::Result& r) {
  if (!r) return httplib::to_string(r.error());
  return "status " + std::to_string(r->status) + ": " + r->body.substr(0, 200);
}

std::string RankBody(const std::string& id) {
  return R"({"user_id":")" + id + R"(","start_num":0,"end_num":100,"game":")" + kGame +
         R"(","rank_type":4,"season":"01","sub_game":null,"check_point":"Default"})";
}

void BM_ScoreUpload(benchmark::State& state, bool postgres) {
  Deployment& d = Get(postgres, static_cast<int>(state.range(0)));
  if (!d.why.empty()) return state.SkipWithError(d.why.c_str());
  httplib::Client& c = ClientFor(d, state.thread_index());
  std::mt19937_64 random(static_cast<std::uint64_t>(state.thread_index()) + 1);
  std::uniform_int_distribution<std::int64_t> users(1, Scores()), scores(0, 12'000'000);
  for (auto _ : state) {
    const std::string body = R"({"user_id":")" + std::to_string(users(random)) + R"(","game":")" + kGame +
                             R"(","sub_game":null,"season":"01","check_point":"Default","check_point_score":)" +
                             std::to_string(scores(random)) +
                             R"(,"user_exp":0,"user_gold":0,"user_diamonds":0,"max_score":0,"user_gate_count":0,"day_max_score":0})";
    const auto t0 = std::chrono::steady_clock::now();
    auto r = c.Post("/mini/rank/upload_game_data", body, "application/json;charset=utf-8");
    if (!r || r->status != 200 || r->body.find("\"code\":0") == std::string::npos) {
      state.SkipWithError(("upload failed after " + std::to_string(Ms(t0)) + " ms: " + Why(r)).c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// midRanked: a seeded player somewhere in the middle of the board; else one without a score.
void BM_Top100(benchmark::State& state, bool postgres, bool midRanked) {
  Deployment& d = Get(postgres, static_cast<int>(state.range(0)));
  if (!d.why.empty()) return state.SkipWithError(d.why.c_str());
  httplib::Client& c = ClientFor(d, state.thread_index());
  const std::string body = RankBody(midRanked ? std::to_string(Scores() / 2) : d.fresh);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto r = c.Post("/mini/rank/get_rank", body, "application/json;charset=utf-8");
    if (!r || r->status != 200 || r->body.size() < 1000) {
      state.SkipWithError(("rank failed after " + std::to_string(Ms(t0)) + " ms: " + Why(r)).c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// The store alone: a mid-board player's own rank, and the top 100 rows.
void BM_StoreOwnRank(benchmark::State& state, bool postgres) {
  Deployment& d = Get(postgres, 1);
  if (!d.why.empty()) return state.SkipWithError(d.why.c_str());
  server::ServerStore& store = d.instances[0]->store();
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::int64_t> users(1, Scores());
  for (auto _ : state) benchmark::DoNotOptimize(store.OwnRank(server::Realm::Gateway, kBoard, users(random)));
  state.SetItemsProcessed(state.iterations());
}

void BM_StoreUpload(benchmark::State& state, bool postgres) {
  Deployment& d = Get(postgres, 1);
  if (!d.why.empty()) return state.SkipWithError(d.why.c_str());
  server::ServerStore& store = d.instances[0]->store();
  std::mt19937_64 random(9);
  std::uniform_int_distribution<std::int64_t> users(1, Scores()), scores(0, 12'000'000);
  for (auto _ : state) benchmark::DoNotOptimize(store.UploadScore(server::Realm::Gateway, kBoard, users(random), scores(random)));
  state.SetItemsProcessed(state.iterations());
}

void BM_StoreTop100(benchmark::State& state, bool postgres) {
  Deployment& d = Get(postgres, 1);
  if (!d.why.empty()) return state.SkipWithError(d.why.c_str());
  server::ServerStore& store = d.instances[0]->store();
  for (auto _ : state) benchmark::DoNotOptimize(store.Top(server::Realm::Gateway, kBoard, 0, 100));
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(BM_StoreOwnRank, sqlite, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StoreTop100, sqlite, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StoreUpload, sqlite, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScoreUpload, sqlite, false)->Arg(1)->Threads(kClients)->UseRealTime();
BENCHMARK_CAPTURE(BM_Top100, sqlite_unranked_player, false, false)->Arg(1)->Threads(kClients)->UseRealTime();
BENCHMARK_CAPTURE(BM_Top100, sqlite_mid_ranked_player, false, true)->Arg(1)->Threads(kClients)->UseRealTime();

BENCHMARK_CAPTURE(BM_StoreOwnRank, postgresql, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StoreTop100, postgresql, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StoreUpload, postgresql, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScoreUpload, postgresql, true)->Arg(1)->Arg(2)->Arg(4)->Threads(kClients)->UseRealTime();
BENCHMARK_CAPTURE(BM_Top100, postgresql_mid_ranked_player, true, true)
    ->Arg(1)->Arg(2)->Arg(4)->Threads(kClients)->UseRealTime();
