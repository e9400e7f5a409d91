// The reference services in-process on a loopback port: each endpoint's answers, the
// leaderboard order and own rank, texts kept exactly, bad requests answered with a code,
// the signed payouts, the static files, and storage that survives a restart.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <fstream>
#include <random>
#include <thread>
#include <atomic>
#include <nlohmann/json.hpp>

#include "TestStores.h"
#include "app/server/ReferenceServer.h"
#include "app/server/Routes.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Registrations, uploads and directly seeded boards share this name. A board is found by game,
// season and check point together, so seeding under another name would leave the requests reading
// an empty board.
constexpr const char* kGame = "Skyperch20220928";

// Two lower-case hex digits per byte, high half first, so the 16 bytes of an MD5 digest give 32
// characters. The payout tests build their signatures with it.
std::string Md5Hex(const std::string& text) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), d, &n, EVP_md5(), nullptr);
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    static const char* hex = "0123456789abcdef";
    out += hex[d[i] >> 4];
    out += hex[d[i] & 15];
  }
  return out;
}

// Each test gets a store location, a running server and a client of its own, so boards and players
// do not leak between tests. The helpers speak the services' JSON; most of them return the parsed
// answer and leave its "code" to the caller.
class ReferenceServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test reaches the null srv and
    // client.
    if (const std::string missing = teststores::MissingPostgres(); !missing.empty()) GTEST_SKIP() << missing;
    std::string why;
    const std::optional<std::string> where = teststores::FreshLocation(why);
    ASSERT_TRUE(where) << why;
    location = *where;
    StartServer();
  }

  // noKey: no signing phrase (payouts off).
  void StartServer(server::ServerSettings settings = {}, bool noKey = false) {
    // Only blank settings are filled in, so a test can bring its own store or phrase. Because the
    // location stays the same within a test, a second StartServer comes back to the same named
    // store.
    if (settings.store.empty()) settings.store = location;
    if (settings.bonusKey.empty() && !noKey) settings.bonusKey = "test-phrase-of-28-characters";
    // The new server is constructed before the assignment destroys the old one. A test that needs
    // the old one gone first, as when reopening a database file, has to call srv.reset() itself.
    srv = std::make_unique<server::ReferenceServer>(settings);
    ASSERT_TRUE(srv->Start()) << srv->error();
    // Made after Start, from the port the running server reports; a client left from an earlier
    // server would still point at the old port.
    client = std::make_unique<httplib::Client>("127.0.0.1", srv->port());
  }

  // Takes the body as plain text so that broken JSON can be sent too. Status 200 is expected even
  // for refused requests, whose failure is told by "code" in the answer. The last argument of
  // parse turns exceptions off: an answer that is not JSON comes back as a discarded value, and no
  // answer at all as null.
  json PostRaw(const std::string& path, const std::string& body) {
    auto res = client->Post(path.c_str(), body, "application/json;charset=utf-8");
    EXPECT_TRUE(res);
    if (!res) return json();
    EXPECT_EQ(res->status, 200) << path;
    return json::parse(res->body, nullptr, false);
  }
  json Post(const std::string& path, const json& body) { return PostRaw(path, body.dump()); }
  // Unlike PostRaw, this does not look at the status, so callers judge by the "code" they find.
  json Get(const std::string& path) {
    auto res = client->Get(path.c_str());
    EXPECT_TRUE(res);
    return res ? json::parse(res->body, nullptr, false) : json();
  }

  // The id is text on the /mini endpoints but a number on the account ones, see AccountLogin.
  // get<std::string>() throws on a number, so a change of type fails the test here.
  std::string Register(const std::string& device) {
    const json a = Post("/mini/register", {{"source", "android"}, {"source_id", device}, {"game", kGame}});
    EXPECT_EQ(a["code"], 0);
    return a["data"]["user_id"].get<std::string>();
  }
  // Offers a score rather than setting it: the board keeps the better of this and the stored one.
  // The code is not checked here, so tests that depend on the upload succeeding check it
  // themselves.
  json Upload(const std::string& id, long long score, const std::string& season = "01") {
    return Post("/mini/rank/upload_game_data", {{"user_id", id},
                                                {"game", kGame},
                                                {"sub_game", nullptr},
                                                {"season", season},
                                                {"check_point", "Default"},
                                                {"check_point_score", score},
                                                {"user_exp", 0}});
  }
  // Rows are counted from 0 and the end is exclusive, so start 1 and end 2 give just the second
  // row. Ranks in the answer count from 1.
  json Rank(const std::string& id, int start = 0, int end = 100, const std::string& season = "01") {
    return Post("/mini/rank/get_rank", {{"user_id", id},
                                        {"start_num", start},
                                        {"end_num", end},
                                        {"game", kGame},
                                        {"rank_type", 4},
                                        {"season", season},
                                        {"sub_game", nullptr},
                                        {"check_point", "Default"}});
  }
  long long AccountLogin(const std::string& device) {
    const json a = Post("/users/login_by_source_id_0", {{"source", "android"}, {"source_id", device}, {"game", "pbhqe"}});
    EXPECT_EQ(a["code"], 0);
    return a["data"]["user_id"].get<long long>();
  }

  std::string location;  // the test's store; empty: SQLite in memory
  // Members are destroyed in reverse order, so the client goes before the server it talks to.
  std::unique_ptr<server::ReferenceServer> srv;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(ReferenceServerTest, RegisterIsStablePerDevice) {
  const json first = Post("/mini/register", {{"source", "android"}, {"source_id", "dev-a"}, {"game", kGame}});
  ASSERT_EQ(first["code"], 0);
  EXPECT_FALSE(first["data"]["user_name"].get<std::string>().empty());
  EXPECT_TRUE(first["data"]["user_props"].is_null());
  EXPECT_TRUE(first["data"]["sub_game_score"].is_array());
  EXPECT_TRUE(first.contains("request_id"));
  // The same device registering again must get its first id back, while another device must get a
  // different one.
  EXPECT_EQ(Register("dev-a"), first["data"]["user_id"]);
  EXPECT_NE(Register("dev-b"), first["data"]["user_id"]);
}

TEST_F(ReferenceServerTest, LeaderboardOrdersByBestScoreWithOwnRank) {
  // The registration order matters: a is older than c, which settles their tie at 50 below.
  const std::string a = Register("a"), b = Register("b"), c = Register("c"), d = Register("d");
  Upload(a, 50);
  Upload(b, 90);
  Upload(c, 50);
  EXPECT_EQ(Upload(a, 10)["data"]["max_score"], 50);  // a lower score keeps the best
  Upload(b, 70, "02");                                // another season is another board

  const json r = Rank(c);
  ASSERT_EQ(r["code"], 0);
  const json& all = r["data"]["all_rank"];
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["user_id"], b);
  EXPECT_EQ(all[0]["max_score"], 90);
  EXPECT_EQ(all[1]["user_id"], a);  // equal scores: the older player first
  EXPECT_EQ(all[2]["user_id"], c);
  EXPECT_EQ(all[2]["rank"], 3);
  EXPECT_EQ(r["data"]["my_rank"]["rank"], 3);
  EXPECT_EQ(r["data"]["my_rank"]["max_score"], 50);

  // d is registered but has no score on this board. The request still succeeds, and rank 0 stands
  // for "not ranked".
  const json none = Rank(d);
  EXPECT_EQ(none["data"]["my_rank"]["rank"], 0);
  EXPECT_EQ(Rank(b, 0, 100, "02")["data"]["all_rank"].size(), 1u);
  EXPECT_EQ(Rank(b, 1, 2)["data"]["all_rank"][0]["user_id"], a);
}

// Eight threads race to raise one player's score while the test keeps its own record of the
// highest acknowledged one. A read and a write of the best score that were not joined on the
// server could let a lower upload overwrite a higher one, and the two would then differ at the
// end.
TEST_F(ReferenceServerTest, ConcurrentUploadsOfOnePlayerKeepTheBest) {
  const std::string id = Register("racer");
  constexpr int kThreads = 8, kEach = 40;
  std::vector<std::thread> threads;
  std::atomic<long long> best{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // A client per thread lets the uploads overlap instead of queueing behind one connection.
      httplib::Client c("127.0.0.1", srv->port());
      std::mt19937 random(static_cast<unsigned>(t));
      for (int i = 0; i < kEach; ++i) {
        const long long score = 1 + random() % 1'000'000;
        const json body = {{"user_id", id}, {"game", kGame}, {"sub_game", nullptr}, {"season", "01"}, {"check_point", "Default"}, {"check_point_score", score}};
        auto res = c.Post("/mini/rank/upload_game_data", body.dump(), "application/json");
        if (!res || json::parse(res->body)["code"] != 0) continue;
        // Acknowledged: the best is now at least this score.
        for (long long seen = best; seen < score && !best.compare_exchange_weak(seen, score);) {
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  // If no upload had been acknowledged, the comparison below would prove nothing.
  ASSERT_GT(best.load(), 0);
  const json r = Rank(id);
  EXPECT_EQ(r["data"]["my_rank"]["max_score"], best.load());
  EXPECT_EQ(r["data"]["my_rank"]["rank"], 1);
  // One row, although 320 uploads raced: concurrent first uploads must not list the player twice.
  EXPECT_EQ(r["data"]["all_rank"].size(), 1u);
}

TEST_F(ReferenceServerTest, LeaderboardAnswersAtMostOneHundredRows) {
  // Seeds the store directly, which saves 150 registrations over HTTP. The three parts of the
  // board must match what Rank sends.
  ASSERT_TRUE(srv->store().SeedScores(server::Realm::Gateway, {kGame, "01", "Default"}, 150, 7));
  const std::string me = Register("me");
  // This score has to beat the seeded ones, because the first row is expected to be this player.
  Upload(me, 20'000'000);
  const json r = Rank(me, 0, 100);
  ASSERT_EQ(r["data"]["all_rank"].size(), 100u);
  EXPECT_EQ(r["data"]["all_rank"][0]["user_id"], me);
  for (std::size_t i = 1; i < 100; ++i)
    EXPECT_GE(r["data"]["all_rank"][i - 1]["max_score"], r["data"]["all_rank"][i]["max_score"]);
  EXPECT_EQ(Rank(me, 0, 1000)["data"]["all_rank"].size(), 100u);
  // The 150 seeded players and this one make 151 rows, so 11 are left from row 140 on, whatever
  // end is asked for.
  EXPECT_EQ(Rank(me, 140, 1000)["data"]["all_rank"].size(), 11u);
}

TEST_F(ReferenceServerTest, EachRangeOfAnUnchangedBoardHasItsOwnAnswer) {
  ASSERT_TRUE(srv->store().SeedScores(server::Realm::Gateway, {kGame, "01", "Default"}, 150, 3));
  // Registered but without a score, so the board stays at 150 rows and the range from 145 to 200
  // holds five.
  const std::string me = Register("ranges");
  struct Case {
    int start, end;
    std::size_t rows;
  };
  // Asked in this order, twice, of a board nobody changes meanwhile.
  const Case cases[] = {{0, 10, 10}, {0, 100, 100}, {10, 20, 10}, {0, 10, 10}, {145, 200, 5}, {0, 100, 100}};
  // The second round asks again for ranges already answered, so a kept answer is compared as well.
  // Some ranges share a start and some a length: a lookup by start alone would mix up 0..10 and
  // 0..100, and one by length alone 0..10 and 10..20. The row count and the first rank tell them
  // apart.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
      const json r = Rank(me, c.start, c.end);
      ASSERT_EQ(r["data"]["all_rank"].size(), c.rows);
      EXPECT_EQ(r["data"]["all_rank"][0]["rank"], c.start + 1);
    }
  }
}

// A read answered again from what was read before must still give the own rank of now: an
// upload below the top hundred changes no top row, yet moves the ranks under it.
TEST_F(ReferenceServerTest, RepeatedReadsFollowUploadsBelowTheTop) {
  std::vector<std::string> ids;
  for (int i = 0; i < 130; ++i) {
    ids.push_back(Register("below" + std::to_string(i)));
    Upload(ids.back(), 2000 - i);  // ids[i] is ranked i + 1
  }
  // ids no longer grows from here on, so this reference and the pointers in the steps below stay
  // valid.
  const std::string& me = ids[119];
  struct Step {
    const char* what;
    const std::string* uploader;
    long long score;
    int myRank;
  };
  const Step steps[] = {
      {"unchanged", nullptr, 0, 120},
      {"a lower player passes me", &ids[125], 1890, 121},  // above my 1881, below the hundredth (1901)
      {"a lower player stays lower", &ids[128], 1875, 121},
      {"I pass two", &me, 1884, 119},  // a tie with the older player stays under it
      {"another player passes me, staying in the hundreds", &ids[122], 1893, 120},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.uploader) {
      ASSERT_EQ(Upload(*step.uploader, step.score)["code"], 0);
    }
    // The first read follows the upload and the second finds nothing changed since, so a freshly
    // computed and a possibly kept answer must both agree.
    for (int read = 0; read < 2; ++read) {
      const json r = Rank(me);
      ASSERT_EQ(r["code"], 0) << r;
      EXPECT_EQ(r["data"]["my_rank"]["rank"], step.myRank);
      EXPECT_EQ(r["data"]["all_rank"].size(), 100u);
      // No step reaches 1901, so the hundredth row holds still while my own rank moves.
      EXPECT_EQ(r["data"]["all_rank"][99]["max_score"], 1901);
    }
  }
}

TEST_F(ReferenceServerTest, RowsBelowTheTopHundredFollowUploadsAmongThem) {
  std::vector<std::string> ids;
  for (int i = 0; i < 160; ++i) {
    ids.push_back(Register("deep" + std::to_string(i)));
    Upload(ids.back(), 5000 - i);  // ids[i] is ranked i + 1
  }
  // With 160 players the range from 100 to 200 has 60 rows, and its first is ids[100] with 5000 -
  // 100 = 4900. Reading it before the upload gives the server a chance to keep this answer.
  const json before = Rank(ids[0], 100, 200);
  ASSERT_EQ(before["code"], 0);
  ASSERT_EQ(before["data"]["all_rank"].size(), 60u);
  EXPECT_EQ(before["data"]["all_rank"][0]["max_score"], 4900);
  // ids[150] rises to 4896: ranked 106 now (after the older player of that score), among the
  // rows [100, 200) and below the top hundred, whose rows stay as they were.
  ASSERT_EQ(Upload(ids[150], 4896)["code"], 0);
  const json after = Rank(ids[0], 100, 200);
  ASSERT_EQ(after["code"], 0);
  // Before the upload these two rows held 4895 and 4894, so an answer kept from then fails here.
  // Rank 106 is row 105 of the board, hence index 5 in a range that starts at 100.
  EXPECT_EQ(after["data"]["all_rank"][5]["max_score"], 4896) << after["data"]["all_rank"][5];
  EXPECT_EQ(after["data"]["all_rank"][6]["max_score"], 4895) << after["data"]["all_rank"][6];
}

TEST_F(ReferenceServerTest, MetricsCountAnswersByRouteAndStatus) {
  Register("m1");
  Register("m2");
  // Refused for its body but still answered with status 200, so it counts as the third
  // registration under that status.
  PostRaw("/mini/register", "not json");
  ASSERT_TRUE(client->Get("/no/such/path-1234"));
  auto health = client->Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  auto res = client->Get("/metrics");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
  const std::string& m = res->body;
  // The newline before and the space after the name make it match a whole series at the start of a
  // line, not a comment line or a longer name. Those two characters are the + 2 that leads to the
  // value. A series that is absent gives -1, which sets it apart from one reported as 0.
  const auto value = [&](const std::string& series) -> long long {
    const std::size_t at = m.find("\n" + series + " ");
    return at == std::string::npos ? -1 : std::stoll(m.substr(at + series.size() + 2));
  };
  struct Case {
    std::string series;
    long long value;
  };
  // Histogram buckets are cumulative, so the 2.5 second bucket and +Inf both hold 3 as long as no
  // registration took longer than that. The store error counter has to be present with 0, not left
  // out.
  const Case cases[] = {
      {R"(skyperch_requests_total{route="/mini/register",status="200"})", 3},
      {R"(skyperch_requests_total{route="other",status="404"})", 1},
      {R"(skyperch_requests_total{route="/healthz",status="200"})", 1},
      {R"(skyperch_request_duration_seconds_count{route="/mini/register",status="200"})", 3},
      {R"(skyperch_request_duration_seconds_bucket{route="/mini/register",status="200",le="+Inf"})", 3},
      {R"(skyperch_request_duration_seconds_bucket{route="/mini/register",status="200",le="2.5"})", 3},
      {"skyperch_store_errors_total", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(value(c.series), c.value) << c.series << "\n" << m;
  // The scraper's own, and maybe an earlier client's whose close is still on its way.
  EXPECT_GE(value("skyperch_open_connections"), 1) << m;
  EXPECT_LE(value("skyperch_open_connections"), 3) << m;
  // A path as sent never becomes a series.
  EXPECT_EQ(m.find("path-1234"), std::string::npos);
}

TEST(TopCache, HoldsAtMostItsBytesOldestGoingFirst) {
  // Rows as they are sent: a name of control characters is six times its size once escaped.
  const std::string escaped = nlohmann::json(std::string(96, '\x01')).dump();
  ASSERT_EQ(escaped.size(), 96u * 6 + 2);
  // By text alone about 34 entries of some 580 bytes fit, while the loop puts 200, so older ones
  // must leave many times over.
  constexpr std::size_t kCap = 20'000;
  server::TopCache cache(kCap);
  for (int i = 0; i < 200; ++i) {
    cache.Put("k" + std::to_string(i), 1, std::make_shared<const std::string>(escaped + std::to_string(i)));
    ASSERT_LE(cache.bytes(), kCap) << i;
  }
  // Dropping far more than needed would also keep the limit, so the cache has to stay more than
  // half full.
  EXPECT_GT(cache.bytes(), kCap / 2);
  EXPECT_TRUE(cache.Find("k199", 1));
  EXPECT_FALSE(cache.Find("k0", 1));
  // A newer version replaces an entry in place; an older one never comes back.
  cache.Put("k199", 2, std::make_shared<const std::string>("new"));
  cache.Put("k199", 1, std::make_shared<const std::string>("old"));
  // The late Put with version 1 must not have displaced version 2. Find takes the version along
  // with the key, so a caller names the state of the board it wants.
  EXPECT_EQ(*cache.Find("k199", 2), "new");
  // An answer bigger than the whole cache is not kept.
  cache.Put("huge", 1, std::make_shared<const std::string>(std::string(kCap, 'x')));
  EXPECT_FALSE(cache.Find("huge", 1));
  EXPECT_LE(cache.bytes(), kCap);
}

// Each loop counts its own answers; /metrics sums them. Connections are spread over the loops
// in turn, so a dozen of them reach every loop of a small machine and several of a large one.
TEST_F(ReferenceServerTest, MetricsSumTheAnswersOfEveryLoop) {
  constexpr int kConnections = 12, kEach = 5;
  for (int c = 0; c < kConnections; ++c) {
    httplib::Client other("127.0.0.1", srv->port());
    for (int i = 0; i < kEach; ++i) ASSERT_TRUE(other.Get("/tool/random/nick_name"));
  }
  auto res = client->Get("/metrics");
  ASSERT_TRUE(res);
  // The trailing space ends the series name, so the number starts right at at + series.size().
  const std::string series = R"(skyperch_requests_total{route="/tool/random/nick_name",status="200"} )";
  const std::size_t at = res->body.find(series);
  ASSERT_NE(at, std::string::npos) << res->body;
  // The exact total of 12 * 5 = 60 is needed: one loop's counter alone would fall short as soon as
  // the requests were spread over several.
  EXPECT_EQ(std::stoll(res->body.substr(at + series.size())), kConnections * kEach) << res->body;
}

TEST_F(ReferenceServerTest, CachedLeaderboardsStayWithinTheirBytes) {
  server::ServerSettings s;
  // The names alone make up nearly 58 KB of a full answer, so this limit holds only a few, and the
  // sixty ranges asked for below cannot all be kept.
  s.topCacheBytes = 256 * 1024;
  StartServer(s);
  std::vector<std::string> ids;
  for (int i = 0; i < 120; ++i) {
    ids.push_back(Register("ctl" + std::to_string(i)));
    // Names are set before the upload, so the rows carry text that grows sixfold when escaped. A
    // limit that counted the unescaped names would let the cache grow well past its bytes.
    Post("/mini/improve_user_base_info", {{"user_id", ids.back()}, {"user_name", std::string(96, '\x01')}});
    Upload(ids.back(), 1000 + i);
  }
  // Every range a different answer of up to 100 rows of escaped names (about 90 KB each).
  for (int start = 0; start < 60; ++start) {
    ASSERT_EQ(Rank(ids[0], start, start + 100)["code"], 0);
    // Checked after each request, as the limit has to hold all along and not just once old answers
    // have been dropped.
    ASSERT_LE(srv->cachedTopBytes(), s.topCacheBytes) << start;
  }
  // Without this, a server that kept no answers would pass.
  EXPECT_GT(srv->cachedTopBytes(), 0u);
}

// Works on the store itself, without HTTP. A player's rank can be had by listing the board in
// order or by asking for that player alone; the test requires both ways to agree for each player
// after many raises.
TEST(ServerStoreRanks, OwnRankAgreesWithTheOrderedBoard) {
  if (const std::string missing = teststores::MissingPostgres(); !missing.empty()) GTEST_SKIP() << missing;
  std::string why;
  const std::optional<std::string> where = teststores::FreshLocation(why);
  ASSERT_TRUE(where) << why;
  const std::unique_ptr<server::ServerStore> opened = server::OpenStore(where->empty() ? "sqlite:" : *where, 4, why);
  ASSERT_TRUE(opened) << why;
  server::ServerStore& store = *opened;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Each case on a board of its own: what the uploads draw from. Rank buckets are 256 points
  // wide and nest by 256, so edges of every width and the ends of 64 bits are where a
  // miscounted bucket shows.
  struct Case {
    const char* name;
    std::function<std::int64_t(std::mt19937_64&)> draw;
  };
  // Values on both sides of a bucket border, positive and negative. For example 255 and 256 fall
  // into different buckets, and so do kMax - 256 and kMax - 255, since kMax - 255 is 2^63 - 256, a
  // multiple of 256.
  const std::vector<std::int64_t> edges = {kMin, kMin + 1, -65537, -256, -255, -1, 0, 1, 255, 256, 257, 65535, 65536,
                                           (1LL << 24) - 1, 1LL << 24, (1LL << 32) + 5, (1LL << 48) - 1, 1LL << 56,
                                           kMax - 256, kMax - 255, kMax - 1, kMax};
  const Case cases[] = {
      {"mid-range with ties", [](std::mt19937_64& r) { return r() % 3 == 0 ? 5'000'000 : std::int64_t(r() % 12'000'000); }},
      {"whole 64-bit range", [](std::mt19937_64& r) { return static_cast<std::int64_t>(r()); }},
      {"bucket edges", [&](std::mt19937_64& r) { return edges[r() % edges.size()]; }},
  };
  int season = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const server::Board board{kGame, "s" + std::to_string(++season), "Default"};
    ASSERT_TRUE(store.SeedScores(server::Realm::Gateway, board, 150, season));
    std::vector<std::int64_t> ids;
    // The 150 seeded players come first in ids, so the loop below can reach the newly registered
    // ones from index 150 on.
    for (const server::RankRow& row : store.Top(server::Realm::Gateway, board, 0, 1000)) ids.push_back(row.player.id);
    // Players whose first score comes from the draw (negative ones included).
    for (int i = 0; i < 50; ++i) {
      // The device name contains the case name, so each case registers players of its own instead
      // of getting back those of the case before.
      const auto p = store.Register(server::Realm::Gateway, "android", c.name + std::to_string(i), kGame, "n");
      ASSERT_TRUE(p);
      ids.push_back(p->id);
    }
    std::mt19937_64 random(season);
    // Gives each of the 50 new players a first score. The random uploads that follow might miss
    // some of them, and the board would then have fewer than the 200 rows expected.
    for (std::size_t i = 150; i < ids.size(); ++i)
      ASSERT_TRUE(store.UploadScore(server::Realm::Gateway, board, ids[i], c.draw(random)));
    // Three uploads per player on average, so scores leave one bucket for another. Many draws are
    // lower than the stored best and must change neither the order nor the bucket counts.
    for (int i = 0; i < 600; ++i)
      ASSERT_TRUE(store.UploadScore(server::Realm::Gateway, board, ids[random() % ids.size()], c.draw(random)));
    const std::vector<server::RankRow> all = store.Top(server::Realm::Gateway, board, 0, 1000);
    ASSERT_EQ(all.size(), 200u);
    // Covers the whole board, as a miscount in one bucket shifts just the players ranked below it.
    for (const server::RankRow& row : all) {
      const std::optional<server::RankRow> mine = store.OwnRank(server::Realm::Gateway, board, row.player.id);
      ASSERT_TRUE(mine);
      EXPECT_EQ(mine->rank, row.rank) << row.player.id << " with " << row.score;
      EXPECT_EQ(mine->score, row.score);
    }
  }
}

TEST_F(ReferenceServerTest, TextsAreStoredAndReturnedExactly) {
  const std::string id = Register("unicode");
  // Picked for what could alter a text on its way: characters outside the basic plane and quotes,
  // SQL syntax, a real tab beside a backslash followed by n, and an accented letter followed by a
  // combining accent, which Unicode normalisation could rewrite.
  const std::string names[] = {"砖匠🧱 \"引号\"", "'); DROP TABLE players;--", "tab\there\\n", "\u00e9\u0301"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const json a = Post("/mini/improve_user_base_info", {{"user_id", id}, {"user_name", name}, {"user_sex", nullptr}, {"user_image", nullptr}, {"user_phone", nullptr}, {"user_props", nullptr}, {"user_skins", nullptr}});
    ASSERT_EQ(a["code"], 0);
    EXPECT_EQ(a["data"]["user_name"], name);
    Upload(id, 5);
    // From the second name on, the score of 5 changes nothing, yet the board must show the new
    // name. Leaderboard rows kept from an earlier read therefore have to give way to a rename as
    // well as to a score.
    EXPECT_EQ(Rank(id)["data"]["all_rank"][0]["user_name"], name);
  }
  // Fields sent as null are left as they were.
  const json img = Post("/mini/improve_user_base_info", {{"user_id", id}, {"user_image", "7"}});
  // The request above leaves the name out instead of sending null, and that too keeps the last
  // one.
  EXPECT_EQ(img["data"]["user_name"], names[3]);
  EXPECT_EQ(img["data"]["user_image"], "7");
}

TEST_F(ReferenceServerTest, BadRequestsGetANonZeroCode) {
  const std::string id = Register("bad");
  struct Case {
    const char* path;
    std::string body;
  };
  // Broken JSON, missing fields, and fields of the wrong type or form. The type of user_id depends
  // on the service: /mini takes text, so a bare number is refused there, while /rank/pbhqe is sent
  // text where the account server uses numbers. Other rows hold an id with leading zeros, a range
  // that ends before it starts, an empty name, a fractional count and a player who does not exist.
  const Case cases[] = {
      {"/mini/register", "not json"},
      {"/mini/register", "[1,2]"},
      {"/mini/register", R"({"source":"android","game":"g"})"},
      {"/mini/register", R"({"source":"android","source_id":7,"game":"g"})"},
      {"/mini/register", R"({"source":"android","source_id":"x","ga)"},
      {"/mini/rank/upload_game_data", R"({"user_id":")" + id + R"(","game":"g","season":"01","check_point":"Default"})"},
      {"/mini/rank/upload_game_data",
       R"({"user_id":")" + id + R"(","game":"g","season":"01","check_point":"Default","check_point_score":"9"})"},
      {"/mini/rank/upload_game_data",
       R"({"user_id":"0011","game":"g","season":"01","check_point":"Default","check_point_score":9})"},
      {"/mini/rank/get_rank", R"({"user_id":)" + id + R"(,"start_num":0,"end_num":100,"game":"g","season":"01","check_point":"D"})"},
      {"/mini/rank/get_rank",
       R"({"user_id":")" + id + R"(","start_num":5,"end_num":1,"game":"g","season":"01","check_point":"D"})"},
      {"/mini/improve_user_base_info", R"({"user_id":")" + id + R"(","user_name":""})"},
      {"/mini/improve_user_base_info", R"({"user_id":")" + id + R"(","user_exp":1.5})"},
      {"/users/login_by_source_id_0", "{}"},
      {"/rank/pbhqe", R"({"user_id":"1","start_num":0,"end_num":99,"rank_type":0})"},
      {"/upload_game_score/pbhqe", R"({"user_id":999,"rank_type":0,"score":1})"},
      {"/api/wechat/take_bonus", R"({"user_id":1,"amount":1,"sign":"x"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body);
    const json a = PostRaw(c.path, c.body);
    // An answer that is not a JSON object cannot be indexed by key, so this stops the test before
    // the lookup below.
    ASSERT_TRUE(a.is_object());
    EXPECT_NE(a["code"], 0);
  }
  EXPECT_EQ(Rank(id)["code"], 0);  // still serving
}

TEST_F(ReferenceServerTest, AccountServerLoginRankScoreAndProfile) {
  const long long a = AccountLogin("acc-a");
  const long long b = AccountLogin("acc-b");
  EXPECT_EQ(AccountLogin("acc-a"), a);
  EXPECT_EQ(Post("/upload_game_score/pbhqe", {{"user_id", a}, {"rank_type", 0}, {"score", 30}})["code"], 0);
  EXPECT_EQ(Post("/upload_game_score/pbhqe", {{"user_id", b}, {"rank_type", 0}, {"score", 40}})["code"], 0);
  // Goes to another rank_type, which is a board of its own: the row checked below must still show
  // 30, not 99.
  Post("/upload_game_score/pbhqe", {{"user_id", a}, {"rank_type", 1}, {"score", 99}});
  const json base = Post("/users/improve_user_baseI_info_0",
                         {{"user_id", a}, {"user_name", "长颈鹿"}, {"user_phone", nullptr}, {"user_image", "3"}, {"user_sex", 0}});
  EXPECT_EQ(base["code"], 0);

  const json r = Post("/rank/pbhqe", {{"user_id", a}, {"start_num", 0}, {"end_num", 99}, {"rank_type", 0}});
  ASSERT_EQ(r["code"], 0);
  ASSERT_EQ(r["data"]["all_rank"].size(), 2u);
  EXPECT_EQ(r["data"]["all_rank"][0]["user_id"], b);
  EXPECT_EQ(r["data"]["all_rank"][1]["user_name"], "长颈鹿");
  EXPECT_EQ(r["data"]["all_rank"][1]["rank_score"], 30);
  // The 30 points of a stand below the 40 of b, so a is second although it is the older account.
  EXPECT_EQ(r["data"]["my_rank"]["rank"], 2);
  const json login = Post("/users/login_by_source_id_0", {{"source", "android"}, {"source_id", "acc-a"}, {"game", "pbhqe"}});
  EXPECT_EQ(login["data"]["user_name"], "长颈鹿");
  // The device was seen before, so a login returns the saved profile and does not report a new
  // account.
  EXPECT_EQ(login["data"]["is_new"], false);
}

TEST_F(ReferenceServerTest, WordCheckUsesTheListIgnoringCaseAndSpaces) {
  struct Case {
    const char* text;
    int code;
  };
  // Code 1001 marks a hit. The word may sit inside a longer one, in mixed case or with spaces
  // between its letters; empty text passes.
  const Case cases[] = {{"shit", 1001}, {"xSHiTy", 1001}, {"s h i t", 1001}, {"傻 逼", 1001}, {"砖匠", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // This endpoint is sent form fields, not a JSON body like the others.
    auto res = client->Post("/common/words_check", httplib::Params{{"text", c.text}});
    ASSERT_TRUE(res);
    EXPECT_EQ(json::parse(res->body)["code"], c.code);
  }
}

TEST_F(ReferenceServerTest, PayoutsNeedTheRightSignature) {
  const long long id = AccountLogin("bonus");
  const json msg = Get("/login/get_wx_login_user_msg?user_id=" + std::to_string(id));
  ASSERT_EQ(msg["code"], 0);
  // The id comes back as text here, although the login gave it as a number.
  EXPECT_EQ(msg["data"]["user_id"], std::to_string(id));
  EXPECT_EQ(msg["data"]["total_amount"], 0);

  // The signed text is the amount, the id and the phrase joined without separators. The phrase
  // must be the one StartServer fills in, or the accepted payout below would be refused.
  const std::string good = Md5Hex("30" + std::to_string(id) + "test-phrase-of-28-characters");
  // Refused: a digest of the right length but the wrong text, nothing at all, the first half
  // and all but the last digit of the right one, and the right one with one digit more.
  const struct {
    const char* name;
    std::string sign;
  } refused[] = {
      {"wrong digest", Md5Hex("30")},
      {"empty", ""},
      {"half of it", good.substr(0, 16)},
      {"all but the last digit", good.substr(0, good.size() - 1)},
      {"one digit more", good + "0"},
  };
  for (const auto& r : refused) {
    const json bad = Post("/api/wechat/take_bonus", {{"user_id", id}, {"amount", 30}, {"sign", r.sign}, {"is_open", true}});
    // Code 4 is the refusal of a signature. A prefix of the right digest is refused like a wrong
    // one, so the comparison has to take in the whole length.
    EXPECT_EQ(bad["code"], 4) << r.name;
  }
  const json other = Post("/api/wechat/take_bonus", {{"user_id", id}, {"amount", 31}, {"sign", good}, {"is_open", true}});
  EXPECT_EQ(other["code"], 4);  // a signature is for one amount only
  const json ok = Post("/api/wechat/take_bonus", {{"user_id", id}, {"amount", 30}, {"sign", good}, {"is_open", true}});
  ASSERT_EQ(ok["code"], 0);
  // Exactly 30, so none of the refused requests before it added to the total.
  EXPECT_EQ(ok["data"]["total_amount"], 30);
  // Here the parameter is userId, unlike the user_id of the other calls. The answer already shows
  // the total set back to 0.
  const json del = Get("/api/wechat/take_bonus/delete?userId=" + std::to_string(id));
  EXPECT_EQ(del["code"], 0);
  EXPECT_EQ(del["data"]["total_amount"], 0);
  EXPECT_NE(Get("/login/get_wx_login_user_msg?user_id=abc")["code"], 0);
}

TEST_F(ReferenceServerTest, PayoutsAreRefusedWithoutAPhrase) {
  srv.reset();
  // The second argument keeps StartServer from filling in its test phrase.
  StartServer({}, true);
  const long long id = AccountLogin("nokey");
  // The digest covers the amount and the id with no phrase after them, which is what a check using
  // a blank phrase would accept. Code 5, not 4, shows that payouts are off as such, whatever the
  // signature.
  const json a = Post("/api/wechat/take_bonus", {{"user_id", id}, {"amount", 1}, {"sign", Md5Hex("1" + std::to_string(id))}, {"is_open", false}});
  EXPECT_EQ(a["code"], 5);
}

TEST_F(ReferenceServerTest, ServesTheFileTreeAndTheWordList) {
  // The process id keeps test processes running at the same time out of each other's directories.
  const fs::path dir = fs::temp_directory_path() / ("skyperch_files_" + std::to_string(::getpid()));
  fs::create_directories(dir / "Linux");
  // The stream is a temporary, destroyed at the end of the statement, so the text is written out
  // and the file closed before the server is asked for it.
  std::ofstream(dir / "Version.txt") << "1.0.3";
  std::ofstream(dir / "Linux" / "pack.bin") << "PACK";
  server::ServerSettings s;
  s.filesDir = dir;
  srv.reset();
  StartServer(s);
  EXPECT_EQ(client->Get("/Version.txt")->body, "1.0.3");
  EXPECT_EQ(client->Get("/Linux/pack.bin")->body, "PACK");
  // A path that climbs out of the tree is answered like a missing file.
  EXPECT_EQ(client->Get("/../etc/passwd")->status, 404);
  EXPECT_EQ(client->Get("/Linux/missing")->status, 404);
  // No copy in the tree: the shipped list is served.
  auto list = client->Get("/proj_smallgame/game_common/badword.txt");
  EXPECT_EQ(list->status, 200);
  // The served list holds a word that the word check test expects to be refused.
  EXPECT_NE(list->body.find("傻逼"), std::string::npos);
  fs::remove_all(dir);
}

TEST_F(ReferenceServerTest, ScoresSurviveARestart) {
  const fs::path dir = fs::temp_directory_path() / ("skyperch_db_" + std::to_string(::getpid()));
  server::ServerSettings s;
  s.databaseFile = dir / "db.sqlite";
  srv.reset();
  StartServer(s);
  const std::string id = Register("keep");
  Upload(id, 77);
  // Ends the first server before the second opens the same store, so what is found afterwards
  // comes from storage and not from memory.
  srv.reset();
  StartServer(s);
  // Getting the same id back shows that the player was stored, and the next line shows the same
  // for the score.
  EXPECT_EQ(Register("keep"), id);
  EXPECT_EQ(Rank(id)["data"]["my_rank"]["max_score"], 77);
  // The server is stopped before the directory is deleted, so it no longer has a database open
  // there.
  srv.reset();
  fs::remove_all(dir);
}

}  // namespace
