// skyperch-server under load from 16 loopback client threads, each keeping 8 keep-alive
// connections busy (a request written on each, then the 8 answers read: 128 requests in
// flight, so the figures are the server's and not one client's round trip): score uploads
// and top-100 leaderboard requests over a board of 1,000,000 stored scores, on the SQLite
// store (one instance) and on one PostgreSQL database served by 1, 2 and 4 instances (clients
// spread over them). PostgreSQL runs from the system's binaries in a temporary folder, as the
// tests do, but durable (every commit flushed to disk, like a production server); without
// them those cases are skipped. Plus the stores' own rank reads alone.
// SKYPERCH_BENCH_SCORES sets the board size (e.g. 10000000 for the ranking-at-scale figures).
// items_per_second is requests per second over all client threads; wal_MB is the size of the
// SQLite file's write-ahead log as the upload run left it.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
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
constexpr int kConnectionsPerClient = 8;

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
  fs::path log;  // the SQLite file's write-ahead log; empty on PostgreSQL
  std::vector<std::unique_ptr<server::ReferenceServer>> instances;
  // Which deployment of the run this is (a new one may get an old one's ports).
  int generation = 0;

  Deployment(const Seeded& seeded, int count) : why(seeded.why), fresh(seeded.fresh) {
    if (!why.empty()) return;
    if (seeded.location.rfind("sqlite:", 0) == 0) log = seeded.location.substr(7) + "-wal";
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
    static int generations = 0;
    current = std::make_unique<Deployment>(*seed, count);
    current->generation = ++generations;
    currentKey = {postgres, count};
  }
  return *current;
}

// One keep-alive connection on a blocking socket: a request written whole, its answer read by
// its Content-Length; reopened when the server ends the connection (it does after a number
// of requests).
class Wire {
 public:
  explicit Wire(int port) : port_(port) { Open(); }
  ~Wire() { Close(); }
  Wire(const Wire&) = delete;
  Wire& operator=(const Wire&) = delete;

  bool Send(const std::string& path, const std::string& body) {
    const std::string text = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                             "Content-Type: application/json;charset=utf-8\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body;
    if (fd_ < 0) Open();
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < text.size()) {
      const ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
  }

  // The answer's status (0: the connection broke) and body.
  int Receive(std::string& body) {
    std::size_t end;
    while ((end = in_.find("\r\n\r\n")) == std::string::npos) {
      if (!More()) return 0;
    }
    std::string head = in_.substr(0, end);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int status = head.size() > 12 ? std::atoi(head.c_str() + 9) : 0;
    const std::size_t at = head.find("content-length:");
    const std::size_t length = at == std::string::npos ? 0 : std::strtoull(head.c_str() + at + 15, nullptr, 10);
    while (in_.size() < end + 4 + length) {
      if (!More()) return 0;
    }
    body.assign(in_, end + 4, length);
    in_.erase(0, end + 4 + length);
    if (head.find("connection: close") != std::string::npos) Close();
    return status;
  }

 private:
  void Open() {
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) Close();
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    in_.clear();
  }
  bool More() {
    char piece[16 * 1024];
    const ssize_t n = fd_ < 0 ? -1 : ::recv(fd_, piece, sizeof piece, 0);
    if (n <= 0) return false;
    in_.append(piece, static_cast<std::size_t>(n));
    return true;
  }

  const int port_;
  int fd_ = -1;
  std::string in_;
};

// Each client thread keeps its connections per deployment, to the instance its number picks.
std::vector<std::unique_ptr<Wire>>& WiresFor(const Deployment& d, int thread) {
  thread_local int generation = 0;
  thread_local std::vector<std::unique_ptr<Wire>> wires;
  if (wires.empty() || generation != d.generation) {
    generation = d.generation;
    wires.clear();
    const int port = d.instances[thread % d.instances.size()]->port();
    for (int i = 0; i < kConnectionsPerClient; ++i) wires.push_back(std::make_unique<Wire>(port));
  }
  return wires;
}

// One request on each of the thread's connections, then their answers; the first bad
// answer's description, empty when all were good.
template <typename MakeBody, typename Good>
std::string RoundOfRequests(std::vector<std::unique_ptr<Wire>>& wires, const std::string& path, MakeBody makeBody,
                            Good good) {
  const auto t0 = std::chrono::steady_clock::now();
  for (const std::unique_ptr<Wire>& w : wires) {
    if (!w->Send(path, makeBody())) return "cannot send";
  }
  std::string failure, body;
  for (const std::unique_ptr<Wire>& w : wires) {
    const int status = w->Receive(body);
    if (failure.empty() && (status != 200 || !good(body)))
      failure = "failed after " + std::to_string(Ms(t0)) + " ms: status " + std::to_string(status) + ": " +
                body.substr(0, 200);
  }
  return failure;
}

std::string RankBody(const std::string& id) {
  return R"({"user_id":")" + id + R"(","start_num":0,"end_num":100,"game":")" + kGame +
         R"(","rank_type":4,"season":"01","sub_game":null,"check_point":"Default"})";
}

void BM_ScoreUpload(benchmark::State& state, bool postgres) {
  Deployment& d = Get(postgres, static_cast<int>(state.range(0)));
  if (!d.why.empty()) return state.SkipWithError(d.why.c_str());
  std::vector<std::unique_ptr<Wire>>& wires = WiresFor(d, state.thread_index());
  std::mt19937_64 random(static_cast<std::uint64_t>(state.thread_index()) + 1);
  std::uniform_int_distribution<std::int64_t> users(1, Scores()), scores(0, 12'000'000);
  const auto body = [&] {
    return R"({"user_id":")" + std::to_string(users(random)) + R"(","game":")" + kGame +
           R"(","sub_game":null,"season":"01","check_point":"Default","check_point_score":)" +
           std::to_string(scores(random)) +
           R"(,"user_exp":0,"user_gold":0,"user_diamonds":0,"max_score":0,"user_gate_count":0,"day_max_score":0})";
  };
  const auto stored = [](const std::string& answer) { return answer.find("\"code\":0") != std::string::npos; };
  for (auto _ : state) {
    const std::string failure = RoundOfRequests(wires, "/mini/rank/upload_game_data", body, stored);
    if (!failure.empty()) {
      state.SkipWithError(("upload " + failure).c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kConnectionsPerClient);
  // The log as the run left it: whether sustained uploads let it grow.
  if (state.thread_index() == 0 && !d.log.empty()) {
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(d.log, ec);
    if (!ec) state.counters["wal_MB"] = static_cast<double>(bytes) / (1 << 20);
  }
}

// midRanked: a seeded player somewhere in the middle of the board; else one without a score.
void BM_Top100(benchmark::State& state, bool postgres, bool midRanked) {
  Deployment& d = Get(postgres, static_cast<int>(state.range(0)));
  if (!d.why.empty()) return state.SkipWithError(d.why.c_str());
  std::vector<std::unique_ptr<Wire>>& wires = WiresFor(d, state.thread_index());
  const std::string body = RankBody(midRanked ? std::to_string(Scores() / 2) : d.fresh);
  const auto same = [&] { return body; };
  const auto full = [](const std::string& answer) { return answer.size() >= 1000; };
  for (auto _ : state) {
    const std::string failure = RoundOfRequests(wires, "/mini/rank/get_rank", same, full);
    if (!failure.empty()) {
      state.SkipWithError(("rank " + failure).c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kConnectionsPerClient);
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
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Threads(kClients)
    ->UseRealTime();
