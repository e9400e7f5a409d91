// When the store fails under a running server: an SQLite file deleted or replaced, a second
// server on the same file, a PostgreSQL database that refuses connections or freezes. Every
// answer is then code 7 ("try again"), never a claim about the account, and service resumes
// once the store is back.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>
#include <nlohmann/json.hpp>
#include <thread>

#include "TestStores.h"
#include "app/server/ReferenceServer.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kGame = "Skyperch20220928";
// The servers under test get this as their bonusKey, and the take_bonus case signs with it, so the
// two must stay the same string.
constexpr const char* kPhrase = "test-phrase-of-28-characters";

// Gives the digest as 32 lowercase hex digits, the high half of each byte first: a byte of 0xAF
// becomes "af".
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

// Opens a new client for each call. The 15-second read limit is far above the one-second store
// time-out of the PostgreSQL tests, so a store that gives up in time is seen as an answer and not
// as a lost response. A body that is not JSON parses to a discarded value instead of throwing.
// With no response the result is null, whose "code" equals neither 0 nor 7, so the caller's check
// fails as well.
json PostTo(const server::ReferenceServer& srv, const std::string& path, const json& body) {
  httplib::Client c("127.0.0.1", srv.port());
  c.set_read_timeout(15, 0);
  auto res = c.Post(path.c_str(), body.dump(), "application/json");
  EXPECT_TRUE(res) << path;
  return res ? json::parse(res->body, nullptr, false) : json();
}

json GetFrom(const server::ReferenceServer& srv, const std::string& path) {
  httplib::Client c("127.0.0.1", srv.port());
  c.set_read_timeout(15, 0);
  auto res = c.Get(path.c_str());
  EXPECT_TRUE(res) << path;
  return res ? json::parse(res->body, nullptr, false) : json();
}

// A player of each realm, known to the store before it fails.
struct Players {
  std::string gateway;
  long long account = 0;
};

// Must run while the store still works. The two realms differ in the id they hand out: the
// gateway's is a JSON string, the account's a number, and get throws if either changes type.
Players Known(const server::ReferenceServer& srv) {
  Players p;
  const json g = PostTo(srv, "/mini/register", {{"source", "android"}, {"source_id", "known"}, {"game", kGame}});
  EXPECT_EQ(g["code"], 0);
  p.gateway = g["data"]["user_id"].get<std::string>();
  const json a = PostTo(srv, "/users/login_by_source_id_0", {{"source", "android"}, {"source_id", "known"}, {"game", "pbhqe"}});
  EXPECT_EQ(a["code"], 0);
  p.account = a["data"]["user_id"].get<long long>();
  return p;
}

// Every service's answer while the store is unavailable: code 7, for known players as for
// new ones.
void ExpectTryAgainEverywhere(const server::ReferenceServer& srv, const Players& p) {
  struct Case {
    const char* path;
    json body;
  };
  const json board = {{"game", kGame}, {"season", "01"}, {"check_point", "Default"}};
  // Nine posts, which with the two GETs below make the eleven failures the metric is checked for;
  // adding or removing a case changes that number. The "new" source ids differ from the "known"
  // ones registered earlier, so both kinds of player are asked about. The bonus sign is the MD5 of
  // amount, account id and phrase run together: for account 12 the text is "112" followed by the
  // phrase.
  const Case posts[] = {
      {"/mini/register", {{"source", "android"}, {"source_id", "new"}, {"game", kGame}}},
      {"/mini/rank/upload_game_data",
       {{"user_id", p.gateway}, {"game", kGame}, {"season", "01"}, {"check_point", "Default"}, {"check_point_score", 5}}},
      {"/mini/rank/get_rank",
       {{"user_id", p.gateway}, {"game", kGame}, {"season", "01"}, {"check_point", "Default"}, {"start_num", 0}, {"end_num", 100}}},
      {"/mini/improve_user_base_info", {{"user_id", p.gateway}, {"user_name", "n"}}},
      {"/users/login_by_source_id_0", {{"source", "android"}, {"source_id", "new"}, {"game", "pbhqe"}}},
      {"/rank/pbhqe", {{"user_id", p.account}, {"start_num", 0}, {"end_num", 99}, {"rank_type", 0}}},
      {"/upload_game_score/pbhqe", {{"user_id", p.account}, {"rank_type", 0}, {"score", 5}}},
      {"/users/improve_user_baseI_info_0", {{"user_id", p.account}, {"user_name", "n"}}},
      {"/api/wechat/take_bonus",
       {{"user_id", p.account}, {"amount", 1}, {"sign", Md5Hex("1" + std::to_string(p.account) + kPhrase)}, {"is_open", false}}},
  };
  for (const Case& c : posts) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PostTo(srv, c.path, c.body)["code"], 7);
  }
  // The element type is spelled out as std::string because the list holds plain char pointers, and
  // the account id is appended with + below.
  for (const std::string path : {"/login/get_wx_login_user_msg?user_id=", "/api/wechat/take_bonus/delete?userId="}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(GetFrom(srv, path + std::to_string(p.account))["code"], 7);
  }
  // The operator sees it too.
  httplib::Client c("127.0.0.1", srv.port());
  c.set_read_timeout(15, 0);
  auto health = c.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 503);
  auto metrics = c.Get("/metrics");
  ASSERT_TRUE(metrics);
  // The leading newline and trailing space match the line that carries the value, not a comment
  // line that mentions the name further along.
  const std::size_t at = metrics->body.find("\nskyperch_store_errors_total ");
  ASSERT_NE(at, std::string::npos) << metrics->body;
  // 29 is the length of the text searched for: the newline, 27 characters of name and the space.
  // stoi then reads the digits and stops at the line's end. The check is a lower bound, so further
  // store errors, such as from the health check, do not break it.
  EXPECT_GE(std::stoi(metrics->body.substr(at + 29)), 11) << metrics->body.substr(at, 40);
}

// --- SQLite ---------------------------------------------------------------------------------

class SqliteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time in separate folders; the
    // removal below clears what an earlier process with the same id may have left.
    dir = fs::temp_directory_path() / ("skyperch_file_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "store.sqlite";
  }
  void TearDown() override { fs::remove_all(dir); }
  std::unique_ptr<server::ReferenceServer> StartOn(const fs::path& f) {
    server::ServerSettings s;
    s.store = "sqlite:" + f.string();
    // The callback writes to the fixture's log under its mutex, since requests are served while
    // the test runs. It captures this, so a server must be gone before the fixture is.
    s.log = [this](const std::string& line) {
      std::lock_guard lock(logMutex);
      log.push_back(line);
    };
    s.bonusKey = kPhrase;
    auto srv = std::make_unique<server::ReferenceServer>(s);
    // An ASSERT cannot be used in a function that returns a value, so a failed start is recorded
    // here and the pointer is returned all the same. Callers that test the pointer rely on this
    // line to report the failure.
    EXPECT_TRUE(srv->Start()) << srv->error();
    return srv;
  }
  fs::path dir, file;
  std::mutex logMutex;
  std::vector<std::string> log;
};

TEST_F(SqliteFileTest, ADeletedOrReplacedFileAnswersSevenUntilReopened) {
  struct Case {
    const char* what;
    void (*act)(const fs::path& file);
  };
  const Case cases[] = {
      {"deleted with its log",
       [](const fs::path& f) {
         // In write-ahead mode SQLite keeps its log and shared index beside the database under
         // these suffixes. remove just returns false for one that is not there.
         for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(f.string() + suffix);
       }},
      {"replaced by another file",
       [](const fs::path& f) {
         // The copy has the same content but is a different file, and the rename puts it at the
         // path in one step. The running server's open handle still refers to the old file, so
         // comparing contents would not reveal the change.
         fs::copy_file(f, f.string() + ".copy");
         fs::rename(f.string() + ".copy", f);
       }},
      {"moved away", [](const fs::path& f) { fs::rename(f, f.string() + ".moved"); }},
      {"its log deleted", [](const fs::path& f) { fs::remove(f.string() + "-wal"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty folder, so a moved or copied file of the case before cannot
    // affect it. The previous server has already been destroyed at the end of its loop pass.
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) fs::remove(e.path());
    std::unique_ptr<server::ReferenceServer> srv = StartOn(file);
    ASSERT_TRUE(srv);
    const Players known = Known(*srv);
    c.act(file);
    ExpectTryAgainEverywhere(*srv, known);
    {
      // The operator is told why, once for the outage rather than once per request.
      std::lock_guard lock(logMutex);
      // rfind with position 0 tests for a prefix, so a line counts when it starts with this text
      // and names this very file.
      const auto errors = std::count_if(log.begin(), log.end(), [&](const std::string& l) {
        return l.rfind("skyperch-server: store error: SQLite: the database file " + file.string(), 0) == 0;
      });
      // Eleven failed requests: one line a second at most.
      EXPECT_GE(errors, 1) << (log.empty() ? "" : log.back());
      EXPECT_LE(errors, 3);
      // The log belongs to the fixture and outlives the case; without this the next case would
      // count these lines too.
      log.clear();
    }
    // Reopened by a new server, the file at the path serves again.
    srv.reset();
    // The reset has to come first: assignment alone would start the new server while the old one
    // still held the file, and a file takes one server at a time. Where the file was deleted or
    // moved, a new store has to be made at the path, so the check registers a fresh player and
    // does not look for the known one.
    srv = StartOn(file);
    EXPECT_EQ(PostTo(*srv, "/mini/register", {{"source", "android"}, {"source_id", "after"}, {"game", kGame}})["code"], 0);
  }
}

TEST_F(SqliteFileTest, OneServerPerFile) {
  std::unique_ptr<server::ReferenceServer> first = StartOn(file);
  server::ServerSettings s;
  s.store = "sqlite:" + file.string();
  server::ReferenceServer second(s);
  EXPECT_FALSE(second.Start());
  EXPECT_TRUE(second.storeInUse());
  EXPECT_NE(second.error().find("in use"), std::string::npos) << second.error();

  // The program says so on one line and exits with 2.
  const std::string cmd = std::string(SKYPERCH_SERVER_BIN) + " --port 0 --store sqlite:" + file.string() + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
  const int status = ::pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 2) << out;
  EXPECT_NE(out.find("in use"), std::string::npos) << out;
  EXPECT_EQ(out.find("listening"), std::string::npos) << out;

  // Once the first is gone the file is free.
  first.reset();
  EXPECT_TRUE(StartOn(file));
}

TEST_F(SqliteFileTest, AStoreInAMissingFolderIsRefusedNotMade) {
  struct Case {
    std::string store;
    int exit;
    std::string says;
  };
  const fs::path missing = dir / "no" / "such" / "folder";
  // Exit code 2 stands for a store setting without a path, 1 for a path that is given but cannot
  // be opened.
  const Case cases[] = {
      {"sqlite:" + (missing / "x.sqlite").string(), 1, "does not exist"},
      {"sqlite:", 2, "needs the path"},
      // The cause is named (a file that cannot be opened as one).
      {"sqlite:" + dir.string(), 1, "cannot open " + dir.string() + ": Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.store);
    const std::string cmd = std::string(SKYPERCH_SERVER_BIN) + " --port 0 --data-dir " + dir.string() + " --store '" +
                            c.store + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    const int status = ::pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), c.exit) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
  // Looking for the topmost missing folder also catches a start that made just part of the path
  // before failing.
  EXPECT_FALSE(fs::exists(dir / "no"));
}

// --- PostgreSQL -----------------------------------------------------------------------------

class PostgresOutageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (teststores::PostgresBinaries().empty())
      GTEST_SKIP() << "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb; tools/install-deps.sh adds it)";
    std::string why;
    // A cluster of its own: freezing the run's shared one would stall every other test on it.
    own_ = teststores::TempPostgres::Private(why);
    // own_ keeps the cluster alive; pg is a plain pointer to it and stays null when the test is
    // skipped, which TearDown checks.
    pg = own_.get();
    ASSERT_TRUE(pg) << why;
    address = pg->NewDatabase();
    const std::size_t name = address.find("@/") + 2;
    database = address.substr(name, address.find('?') - name);
    server::ServerSettings s;
    s.store = address;
    s.storeConnections = 4;
    s.storeTimeout = 1s;
    s.bonusKey = kPhrase;
    srv = std::make_unique<server::ReferenceServer>(s);
    ASSERT_TRUE(srv->Start()) << srv->error();
  }
  void TearDown() override {
    // TearDown runs after a skipped or failed SetUp too. The cluster must be let go on before the
    // statement below, since Admin connects without a time-out and would hang on a stopped server.
    if (!pg) return;
    pg->Freeze(false);
    pg->Admin("ALTER DATABASE " + database + " ALLOW_CONNECTIONS true");
  }
  std::unique_ptr<teststores::TempPostgres> own_;
  teststores::TempPostgres* pg = nullptr;
  std::string address, database;
  // Declared last so that it is destroyed first: the server closes its connections before own_
  // stops the cluster.
  std::unique_ptr<server::ReferenceServer> srv;
};

TEST_F(PostgresOutageTest, ADatabaseThatRefusesConnectionsIsTryAgainNotUnknownUser) {
  const Players known = Known(*srv);
  // This turns away new connections but leaves open ones working, hence the termination that
  // follows. In the other order the server could reconnect in between. Admin itself uses the
  // "postgres" database, so neither statement shuts it out.
  ASSERT_TRUE(pg->Admin("ALTER DATABASE " + database + " ALLOW_CONNECTIONS false"));
  ASSERT_TRUE(pg->Admin("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database + "'"));
  ExpectTryAgainEverywhere(*srv, known);
  // Back: the broken connections were dropped and new ones serve.
  ASSERT_TRUE(pg->Admin("ALTER DATABASE " + database + " ALLOW_CONNECTIONS true"));
  // Uses the account made before the outage, so a 0 also shows that the player is still known.
  EXPECT_EQ(PostTo(*srv, "/upload_game_score/pbhqe", {{"user_id", known.account}, {"rank_type", 0}, {"score", 5}})["code"], 0);
}

TEST_F(PostgresOutageTest, AFrozenDatabaseTimesOutInsteadOfHanging) {
  const Players known = Known(*srv);
  // Stopped processes keep their sockets open, so nothing is refused or closed; calls simply get
  // no reply, and the store's own time-out has to end them.
  ASSERT_TRUE(pg->Freeze(true));
  // Each call gives up after the store's time-out.
  const json body = {{"user_id", known.gateway}, {"game", kGame}, {"season", "01"}, {"check_point", "Default"}, {"check_point_score", 5}};
  EXPECT_EQ(PostTo(*srv, "/mini/rank/upload_game_data", body)["code"], 7);
  EXPECT_EQ(PostTo(*srv, "/mini/register", {{"source", "android"}, {"source_id", "frozen"}, {"game", kGame}})["code"], 7);
  ASSERT_TRUE(pg->Freeze(false));
  // The same upload that got 7 while frozen now succeeds, through the same server without a
  // restart.
  EXPECT_EQ(PostTo(*srv, "/mini/rank/upload_game_data", body)["code"], 0);
}

}  // namespace
