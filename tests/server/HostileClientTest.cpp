// Attacks sent to the reference services over loopback, each with the sound answer: bodies
// past the limit (chunked or not, compressed), oversized stored fields, slow and idle
// connections, a second server on a port in use, overflowing row ranges, links and NUL
// bytes in file paths, and replayed or re-split payout signatures.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>
#include <nlohmann/json.hpp>

#include "RawConnection.h"
#include "TestStores.h"
#include "app/server/ReferenceServer.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testraw::ChunkOf;
using testraw::Post;
using testraw::Raw;
using testraw::StatusOf;

// Starts a real reference server on loopback and sends it input that is too large, too slow,
// malformed or repeated, then checks the exact status or answer code. Requests that a client
// library would not send as written go through raw sockets, the others through an HTTP client and
// JSON helpers. The fixture gives each test its own store and server, and a test that needs other
// limits or folders starts the server again with its own settings. Several tests end with an
// ordinary request, to show that the server survived the earlier ones.
constexpr const char* kGame = "Skyperch20220928";
// Start hands this to the server as its bonus key and TakeBonus appends it to the signed text, so
// both sides must use the same one.
constexpr const char* kPhrase = "test-phrase-of-28-characters";

// Gives the 16 digest bytes as 32 lowercase hex digits, high half first: the byte 0xaf becomes
// "af". The bytes are unsigned, so the shift by 4 yields an index from 0 to 15.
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

// SetUp starts a server with default settings on a fresh store. A test may call Start again, which
// replaces both the server and the client, so raw connections must be opened after the last Start,
// with the port that srv reports then.
class HostileClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a fatal failure during SetUp keeps the test body from running, so bodies can use
    // srv and client without checking them.
    if (const std::string missing = teststores::MissingPostgres(); !missing.empty()) GTEST_SKIP() << missing;
    std::string why;
    const std::optional<std::string> where = teststores::FreshLocation(why);
    ASSERT_TRUE(where) << why;
    location_ = *where;
    Start({});
  }
  // Settings without a store get the fixture's location_. The phrase is set here for each server,
  // so callers need not pass it. A failing ASSERT returns from this function only, not from the
  // test that called it.
  void Start(server::ServerSettings s) {
    if (s.store.empty()) s.store = location_;
    s.bonusKey = kPhrase;
    // The old server is destroyed before the next one is built, so the two never use the store at
    // the same time.
    srv.reset();
    srv = std::make_unique<server::ReferenceServer>(s);
    ASSERT_TRUE(srv->Start()) << srv->error();
    client = std::make_unique<httplib::Client>("127.0.0.1", srv->port());
    client->set_read_timeout(5, 0);
  }
  // Without an answer this records a failure and returns a null value. The false argument turns
  // parse exceptions off, so a body that is not JSON comes back as a discarded value.
  json PostJson(const std::string& path, const json& body) {
    auto res = client->Post(path.c_str(), body.dump(), "application/json;charset=utf-8");
    EXPECT_TRUE(res) << path;
    return res ? json::parse(res->body, nullptr, false) : json();
  }
  // Gateway ids arrive as JSON strings and are sent back that way, whereas AccountLogin returns a
  // number. The two ids belong to different sets of routes and are not interchangeable.
  std::string Register(const std::string& device) {
    const json a = PostJson("/mini/register", {{"source", "android"}, {"source_id", device}, {"game", kGame}});
    EXPECT_EQ(a["code"], 0);
    return a["data"]["user_id"].get<std::string>();
  }
  long long AccountLogin(const std::string& device) {
    const json a = PostJson("/users/login_by_source_id_0", {{"source", "android"}, {"source_id", device}, {"game", "pbhqe"}});
    EXPECT_EQ(a["code"], 0);
    return a["data"]["user_id"].get<long long>();
  }
  // The server still answers an ordinary request.
  void ExpectServing() {
    auto res = client->Get("/tool/random/nick_name");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }

  std::unique_ptr<server::ReferenceServer> srv;
  std::unique_ptr<httplib::Client> client;
  std::string location_;  // the test's store; empty: SQLite in memory
};

// --- bodies -------------------------------------------------------------------------------

TEST_F(HostileClientTest, ChunkedBodyPastTheLimitIsCutOffWith413) {
  Raw raw(srv->port());
  ASSERT_TRUE(raw.connected());
  ASSERT_TRUE(raw.Send(
      "POST /mini/register HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
      "Transfer-Encoding: chunked\r\n\r\n"));
  // A chunk holds 64 KiB, and the closing zero-length chunk is never sent. The 413 therefore has
  // to come while the body is still open, not after its end.
  const std::string piece = ChunkOf(std::string(64 * 1024, ' '));
  std::size_t sent = 0;
  // 8 MiB offered; the server stops reading after its budget and answers.
  for (int i = 0; i < 128 && raw.Send(piece); ++i) sent += piece.size();
  // The loop above also ends when a send fails because the server has closed its side; the answer
  // is then read from what has already arrived.
  const std::string answer = raw.ReadUntilClosed();
  EXPECT_EQ(StatusOf(answer), 413) << answer.substr(0, 200);
  EXPECT_TRUE(raw.closed());
  ExpectServing();
}

TEST_F(HostileClientTest, ChunkedBodyWithinTheLimitIsServed) {
  Raw raw(srv->port());
  const std::string body = R"({"source":"android","source_id":"chunky","game":"g"})";
  // JSON allows leading spaces, so the document still parses after 900 KiB of them, and the total
  // stays under the 1 MiB limit. Two data chunks also make the server join the pieces before it
  // parses.
  const std::string padding(900 * 1024, ' ');
  ASSERT_TRUE(raw.Send(
      "POST /mini/register HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
      "Transfer-Encoding: chunked\r\n\r\n" +
      ChunkOf(padding) + ChunkOf(body) + "0\r\n\r\n"));
  const std::string answer = raw.ReadAnswer();
  ASSERT_EQ(StatusOf(answer), 200) << answer.substr(0, 200);
  EXPECT_NE(answer.find(R"("code":0)"), std::string::npos);
}

TEST_F(HostileClientTest, OversizedCompressedAndUnterminatedBodiesAreRefused) {
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  // Both declared lengths come with a single body byte, so the refusal has to follow from the
  // header alone. The second number does not fit in 64 bits and must not wrap round to a small
  // length that would pass.
  const Case cases[] = {
      {"declared length past 1 MiB",
       "POST /mini/register HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000\r\n\r\n{", 413},
      {"declared length past 64 bits",
       "POST /mini/register HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n{", 413},
      {"compressed body", Post("/mini/register", "gzip?", "Content-Encoding: gzip\r\n"), 415},
      {"headers past their budget",
       "GET /tool/random/nick_name HTTP/1.1\r\nHost: x\r\n" + std::string(80 * 1024, 'X') + ": y\r\n\r\n", 413},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Raw raw(srv->port());
    // The result of Send is ignored, because the server may refuse and close before it has taken
    // the whole request.
    raw.Send(c.request);
    const std::string answer = raw.ReadUntilClosed();
    EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 200);
    EXPECT_TRUE(raw.closed());
  }
  ExpectServing();
}

// --- stored fields --------------------------------------------------------------------------

TEST_F(HostileClientTest, EveryStoredFieldHasALimit) {
  const std::string id = Register("limits");
  const long long acc = AccountLogin("limits");
  struct Case {
    const char* path;
    json body;
    int code;
  };
  // The address is 24 + 400 + 4 = 428 characters long, which is inside the picture limit that 513
  // characters exceed.
  const std::string url = "https://example.invalid/" + std::string(400, 'a') + ".png";
  // Code 3 is a refusal and 0 an acceptance. Most refused values sit one past a limit, such as 33,
  // 97, 129 and 513 characters. For the 16 KiB fields both sides of the edge are tried: 16385
  // characters are refused and exactly 16384 are taken.
  const Case cases[] = {
      {"/mini/improve_user_base_info", {{"user_id", id}, {"user_image", std::string(512 * 1024, 'a')}}, 3},
      {"/mini/improve_user_base_info", {{"user_id", id}, {"user_image", std::string(513, 'a')}}, 3},
      {"/mini/improve_user_base_info", {{"user_id", id}, {"user_image", url}}, 0},
      {"/mini/improve_user_base_info", {{"user_id", id}, {"user_phone", std::string(33, '1')}}, 3},
      {"/mini/improve_user_base_info", {{"user_id", id}, {"user_props", std::string(16 * 1024 + 1, '[')}}, 3},
      {"/mini/improve_user_base_info", {{"user_id", id}, {"user_skins", std::string(16 * 1024, 's')}}, 0},
      {"/mini/improve_user_base_info", {{"user_id", id}, {"user_name", std::string(97, 'n')}}, 3},
      {"/users/improve_user_baseI_info_0", {{"user_id", acc}, {"user_image", std::string(600, 'a')}}, 3},
      {"/mini/register", {{"source", "android"}, {"source_id", std::string(129, 'd')}, {"game", kGame}}, 3},
      {"/mini/register", {{"source", std::string(129, 's')}, {"source_id", "d"}, {"game", kGame}}, 3},
      {"/mini/rank/upload_game_data",
       {{"user_id", id}, {"game", kGame}, {"season", std::string(129, '0')}, {"check_point", "Default"}, {"check_point_score", 1}},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body.dump().substr(0, 120));
    EXPECT_EQ(PostJson(c.path, c.body)["code"], c.code);
  }
}

TEST_F(HostileClientTest, ANulInAStoredTextIsABadValue) {
  const std::string id = Register("nul");
  const long long acc = AccountLogin("nul");
  const std::string nul("a\0b", 3);
  struct Case {
    const char* path;
    json body;
  };
  const Case cases[] = {
      {"/mini/register", {{"source", "android"}, {"source_id", nul}, {"game", kGame}}},
      {"/mini/register", {{"source", nul}, {"source_id", "d"}, {"game", kGame}}},
      {"/mini/improve_user_base_info", {{"user_id", id}, {"user_name", nul}}},
      {"/mini/improve_user_base_info", {{"user_id", id}, {"user_props", nul}}},
      {"/mini/rank/upload_game_data",
       {{"user_id", id}, {"game", kGame}, {"season", nul}, {"check_point", "Default"}, {"check_point_score", 1}}},
      {"/mini/rank/get_rank",
       {{"user_id", id}, {"game", kGame}, {"season", "01"}, {"check_point", nul}, {"start_num", 0}, {"end_num", 10}}},
      {"/users/login_by_source_id_0", {{"source", "android"}, {"source_id", "d"}, {"game", nul}}},
      {"/users/improve_user_baseI_info_0", {{"user_id", acc}, {"user_phone", nul}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body.dump());
    EXPECT_EQ(PostJson(c.path, c.body)["code"], 3);
  }
  // Nothing of it was stored.
  EXPECT_NE(PostJson("/mini/improve_user_base_info", {{"user_id", id}})["data"]["user_name"], nul);
}

TEST_F(HostileClientTest, LeaderboardStaysSmallWhateverIsStored) {
  // Rows written before the limits existed: nine players with a 1 MB picture address.
  std::vector<std::string> ids;
  for (int i = 0; i < 9; ++i) {
    ids.push_back(Register("big" + std::to_string(i)));
    // The change goes straight to the store, past the route that would refuse a picture of this
    // size.
    server::ProfileChange c;
    c.image = std::string(1 << 20, 'x');
    ASSERT_TRUE(srv->store().ChangeProfile(server::Realm::Gateway, std::stoll(ids.back()), c));
    PostJson("/mini/rank/upload_game_data", {{"user_id", ids.back()}, {"game", kGame}, {"season", "01"}, {"check_point", "Default"}, {"check_point_score", 100 + i}});
  }
  auto res = client->Post("/mini/rank/get_rank",
                          json({{"user_id", ids[0]}, {"start_num", 0}, {"end_num", 100}, {"game", kGame}, {"rank_type", 4}, {"season", "01"}, {"sub_game", nullptr}, {"check_point", "Default"}})
                              .dump(),
                          "application/json");
  ASSERT_TRUE(res);
  // Nine pictures of 1 MiB would make more than 9 MiB, so a body under 64 KiB means that none of
  // them was sent.
  EXPECT_LT(res->body.size(), 64u * 1024u);
  const json r = json::parse(res->body);
  ASSERT_EQ(r["data"]["all_rank"].size(), 9u);
  // Only the oversized picture is left out; the row and its name stay on the board.
  EXPECT_TRUE(r["data"]["all_rank"][0]["user_image"].is_null());
  EXPECT_FALSE(r["data"]["all_rank"][0]["user_name"].is_null());
}

// --- slow and idle connections --------------------------------------------------------------

TEST_F(HostileClientTest, SlowClientsNeitherBlockOthersNorOutstayTheirDeadline) {
  server::ServerSettings s;
  // At one byte every 300 ms, about five bytes arrive within 1.5 s, so none of the slow
  // connections can finish its headers in time.
  s.limits.requestDeadline = 1500ms;
  Start(s);
  constexpr int kSlow = 40;
  std::vector<std::unique_ptr<Raw>> slow;
  for (int i = 0; i < kSlow; ++i) slow.push_back(std::make_unique<Raw>(srv->port()));
  std::atomic<bool> stop{false};
  // One header byte every 300 ms from each slow connection.
  std::thread dribble([&] {
    const std::string request = "GET /tool/random/nick_name HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: ";
    // Once the request text is used up, the pad header's value just grows, so the headers never
    // end. The count limits the thread to about 300 s if stop is never set.
    for (std::size_t at = 0; !stop && at < 1000; ++at) {
      for (auto& r : slow) r->Send(std::string(1, at < request.size() ? request[at] : 'a'));
      std::this_thread::sleep_for(300ms);
    }
  });
  // A failing ASSERT inside ExpectServing leaves only that function, so the thread is still joined
  // below. Destroying a joinable std::thread would end the whole program.
  for (int i = 0; i < 10; ++i) ExpectServing();
  // Every slow connection is ended at its deadline, with an answer or without.
  const auto began = std::chrono::steady_clock::now();
  int ended = 0;
  for (auto& r : slow) {
    r->ReadUntilClosed(4s);
    ended += r->closed();
  }
  stop = true;
  dribble.join();
  EXPECT_EQ(ended, kSlow);
  // The deadlines have to run side by side: forty of 1.5 s one after another would take 60 s.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 8s);
}

TEST_F(HostileClientTest, AFullServerClosesTheLongestIdleConnectionForANewOne) {
  server::ServerSettings s;
  s.limits.maxConnections = 2;
  // The idle time is far longer than the 3 s read timeout set below, so the third client cannot
  // succeed merely by waiting for an idle connection to expire.
  s.limits.keepAliveIdle = 30s;
  Start(s);
  // Two clients each make a request and keep their connection open, idle; the first is
  // idle the longest.
  std::vector<std::unique_ptr<Raw>> idle;
  for (int i = 0; i < 2; ++i) {
    idle.push_back(std::make_unique<Raw>(srv->port()));
    idle.back()->Send("GET /tool/random/nick_name HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(StatusOf(idle.back()->ReadAnswer()), 200);
    // The pause makes the first connection clearly the older of the two, so there is no tie about
    // which one to close.
    std::this_thread::sleep_for(50ms);
  }
  // A third is served at once, not after the idle ones time out.
  client->set_read_timeout(3, 0);
  ExpectServing();
  idle[0]->ReadUntilClosed(2s);
  EXPECT_TRUE(idle[0]->closed());
  // The younger idle one was left alone.
  ASSERT_TRUE(idle[1]->Send("GET /tool/random/nick_name HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_EQ(StatusOf(idle[1]->ReadAnswer()), 200);
}

TEST_F(HostileClientTest, ManyKeptAliveClientsDoNotStarveTheNext) {
  // The vector keeps all the clients, and with them their open connections, until the test ends. A
  // server that tied up a worker for each connection would run out, and a later client would hit
  // its 3 s timeout.
  std::vector<std::unique_ptr<httplib::Client>> clients;
  for (int i = 0; i < 40; ++i) {
    clients.push_back(std::make_unique<httplib::Client>("127.0.0.1", srv->port()));
    clients.back()->set_keep_alive(true);
    clients.back()->set_read_timeout(3, 0);
    auto res = clients.back()->Get("/tool/random/nick_name");
    ASSERT_TRUE(res) << "client " << i;
    EXPECT_EQ(res->status, 200);
  }
}

TEST_F(HostileClientTest, APortInUseIsRefused) {
  server::ReferenceServer second({});
  EXPECT_FALSE(second.Start("127.0.0.1", srv->port()));
  // addressFailed separates a port that cannot be taken from other reasons for a failed start.
  EXPECT_TRUE(second.addressFailed());
  EXPECT_NE(second.error().find("in use"), std::string::npos) << second.error();

  // The process id in the name keeps test runs going on at the same time out of each other's
  // folders.
  const fs::path dir = fs::temp_directory_path() / ("skyperch_inuse_" + std::to_string(::getpid()));
  // The same clash is tried with the real program. 2>&1 sends its error output into the pipe too,
  // so that the lines can be counted.
  const std::string cmd = std::string(SKYPERCH_SERVER_BIN) + " --port " + std::to_string(srv->port()) + " --data-dir " +
                          dir.string() + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 256> buf{};
  while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
  // pclose waits for the program to end and returns a wait status, from which WEXITSTATUS takes
  // the exit code.
  const int status = ::pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 2) << out;
  EXPECT_NE(out.find("in use"), std::string::npos) << out;
  // The warning about the missing phrase, then the one error line.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
  fs::remove_all(dir);
  ExpectServing();
}

// --- ranges ----------------------------------------------------------------------------------

TEST_F(HostileClientTest, RowRangesAtTheEdgesOfSixtyFourBits) {
  const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const long long acc = AccountLogin("range");
  // This one score is the only row on the account board, which is why the widest range below
  // expects exactly 1 row.
  PostJson("/upload_game_score/pbhqe", {{"user_id", acc}, {"rank_type", 0}, {"score", 5}});
  const std::string id = Register("range");
  struct Case {
    std::int64_t start, end;
    int code;
    std::size_t rows;
  };
  // The account board includes the end row, so a count of end - start + 1 would overflow for 0 to
  // kMax. Ranges beyond the data are valid and empty, while a negative start, or an end before the
  // start, gives code 3.
  const Case cases[] = {{0, kMax, 0, 1}, {kMax, kMax, 0, 0}, {kMax - 1, kMax, 0, 0}, {-1, kMax, 3, 0}, {5, 4, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    const json a = PostJson("/rank/pbhqe", {{"user_id", acc}, {"start_num", c.start}, {"end_num", c.end}, {"rank_type", 0}});
    ASSERT_EQ(a["code"], c.code);
    if (c.code == 0) {
      EXPECT_EQ(a["data"]["all_rank"].size(), c.rows);
    }
    // With an exclusive end, kMax to kMax holds no row and is refused, while kMax - 1 to kMax is
    // still a valid range of one.
    const json g = PostJson("/mini/rank/get_rank", {{"user_id", id}, {"start_num", c.start}, {"end_num", c.end}, {"game", kGame}, {"rank_type", 4}, {"season", "01"}, {"check_point", "Default"}});
    EXPECT_EQ(g["code"], c.start == c.end ? 3 : c.code);  // the gateway's end is exclusive
  }
}

// --- files ----------------------------------------------------------------------------------

TEST_F(HostileClientTest, FilesAreServedOnlyFromInsideTheFolder) {
  const fs::path base = fs::temp_directory_path() / ("skyperch_tree_" + std::to_string(::getpid()));
  const fs::path tree = base / "tree", outside = base / "outside";
  fs::create_directories(tree / "sub");
  fs::create_directories(outside);
  std::ofstream(tree / "hello.txt") << "hello";
  std::ofstream(tree / "sub" / "index.html") << "<p>";
  std::ofstream(outside / "secret.sqlite") << "SECRET";
  // This link and the next one sit inside the served folder but lead out of it, so checking the
  // path text alone would let them through. The file has to be judged by where the link ends.
  fs::create_directory_symlink(outside, tree / "linked");
  fs::create_symlink(outside / "secret.sqlite", tree / "secret.png");
  fs::create_symlink(tree / "hello.txt", tree / "alias.txt");  // a link that stays inside
  fs::create_directory_symlink(tree / "sub", tree / "inner");   // a folder link that stays inside
  fs::create_directories(base / "pages");
  std::ofstream(base / "pages" / "privacy.html") << "page";
  fs::create_symlink(outside / "secret.sqlite", base / "pages" / "leak.html");
  server::ServerSettings s;
  s.filesDir = tree;
  s.pagesDir = base / "pages";
  Start(s);
  struct Case {
    const char* path;
    int status;
    const char* body;
  };
  // %2e%2e decodes to "..", and %00 to a NUL, at which a C string would end, so the name checked
  // and the name opened could differ. A folder gives its index.html only when asked for with the
  // closing slash: /sub/ answers 200 and /sub 404.
  const Case cases[] = {
      {"/hello.txt", 200, "hello"},
      {"/alias.txt", 200, "hello"},
      {"/inner/index.html", 200, "<p>"},
      {"/sub/./index.html", 200, "<p>"},
      {"/sub/", 200, "<p>"},
      {"/linked/secret.sqlite", 404, nullptr},
      {"/secret.png", 404, nullptr},
      {"/hello.txt%00.png", 400, nullptr},
      {"/%2e%2e/outside/secret.sqlite", 404, nullptr},
      {"/sub", 404, nullptr},
      {"/pages/privacy.html", 200, "page"},
      {"/pages/leak.html", 404, nullptr},
      {"/pages/%00privacy.html", 400, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The raw connection sends each path exactly as written, so no client library can tidy the
    // dots or change the escapes on the way.
    Raw raw(srv->port());
    raw.Send(std::string("GET ") + c.path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string answer = raw.ReadUntilClosed();
    EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 200);
    if (c.body) {
      // The 4 skips the blank line "\r\n\r\n" that ends the headers. The request asks for the
      // connection to be closed, so the rest of the text is the whole body.
      EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), c.body);
    }
    // This is checked for every case, so even a refusal may not carry the outside file's content.
    EXPECT_EQ(answer.find("SECRET"), std::string::npos);
  }
  fs::remove_all(base);
}

// --- payouts --------------------------------------------------------------------------------

json TakeBonus(HostileClientTest* t, long long id, long long amount, const std::string& signedText) {
  (void)t;
  // The signed text is the amount's digits followed directly by the user id's, with the phrase
  // after them. The caller passes that text separately from id and amount, so a test can send a
  // sign that was made for a different split.
  return {{"user_id", id}, {"amount", amount}, {"sign", Md5Hex(signedText + kPhrase)}, {"is_open", false}};
}

// Gives the amount the server reports for the user, which falls back to 0 when the payout is
// deleted; without an answer the result is null.
json Total(httplib::Client& c, long long id) {
  auto msg = c.Get(("/login/get_wx_login_user_msg?user_id=" + std::to_string(id)).c_str());
  return msg ? json::parse(msg->body)["data"]["total_amount"] : json();
}

TEST_F(HostileClientTest, ARepeatedPayoutPaysOnceWhilePendingAndAgainOnceDeleted) {
  long long id = 0;
  // Ids count up from 1 in a fresh store, as the split test asserts, so id ends as 5 and the text
  // signed for an amount of 10 is "105".
  for (int i = 0; i < 5; ++i) id = AccountLogin("payee" + std::to_string(i));
  const json request = TakeBonus(this, id, 10, "10" + std::to_string(id));
  // The first request pays; its repeats while the payout is pending answer the same record.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const json a = PostJson("/api/wechat/take_bonus", request);
    EXPECT_EQ(a["code"], 0);
    // The total stays 10 on all five rounds; paying each repeat would bring it to 50.
    EXPECT_EQ(a["data"]["total_amount"], 10);
  }
  EXPECT_EQ(Total(*client, id), 10);
  // Deleted, the same payout may be asked again.
  client->Get(("/api/wechat/take_bonus/delete?userId=" + std::to_string(id)).c_str());
  EXPECT_EQ(Total(*client, id), 0);
  EXPECT_EQ(PostJson("/api/wechat/take_bonus", request)["code"], 0);
  EXPECT_EQ(Total(*client, id), 10);
  // The budget (100) still bounds what is pending.
  EXPECT_EQ(PostJson("/api/wechat/take_bonus", TakeBonus(this, id, 95, "95" + std::to_string(id)))["code"], 6);
  // With 10 pending, 95 more would make 105 and is refused with code 6, while 90 makes exactly 100
  // and is accepted: the budget itself may be reached.
  EXPECT_EQ(PostJson("/api/wechat/take_bonus", TakeBonus(this, id, 90, "90" + std::to_string(id)))["code"], 0);
  EXPECT_EQ(Total(*client, id), 100);
}

TEST_F(HostileClientTest, ASignStaysWithTheSplitItFirstPaid) {
  // The signed texts below are written out for fixed ids, so the logins have to give exactly 1 to
  // 31; any other numbering stops the test here.
  for (int i = 1; i <= 31; ++i) ASSERT_EQ(AccountLogin("split" + std::to_string(i)), i);
  const std::string signedFor131 = "131";  // (amount 13, user 1) and (amount 1, user 31) alike
  // Paid whatever other players could be paid.
  EXPECT_EQ(PostJson("/api/wechat/take_bonus", TakeBonus(this, 1, 13, signedFor131))["code"], 0);
  struct Case {
    long long id, amount;
    std::string signedText;
    int code;
  };
  // The order matters, as each sign belongs to the first split that used it: "123" is paid as 12
  // for user 3, so 1 for user 23 gets code 4. User 5 can take the full 100 while 13 is pending for
  // user 1, so the budget counts per user.
  const Case cases[] = {
      {31, 1, signedFor131, 4},  // the same sign for the other split
      {1, 13, signedFor131, 0},  // the same payout again: the pending one
      {5, 100, "1005", 0},
      {31, 27, "2731", 0},
      {3, 12, "123", 0},  // "123" also reads (1, 23) and (12, 3): the first asked keeps it
      {23, 1, "123", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount) + " for " + std::to_string(c.id));
    EXPECT_EQ(PostJson("/api/wechat/take_bonus", TakeBonus(this, c.id, c.amount, c.signedText))["code"], c.code);
  }
  // Deleting the pending payout does not free the sign for another split.
  client->Get("/api/wechat/take_bonus/delete?userId=1");
  EXPECT_EQ(PostJson("/api/wechat/take_bonus", TakeBonus(this, 31, 1, signedFor131))["code"], 4);
  // The original split may use its sign again after the deletion, and the total is then 13, not
  // 26.
  EXPECT_EQ(PostJson("/api/wechat/take_bonus", TakeBonus(this, 1, 13, signedFor131))["code"], 0);
  EXPECT_EQ(Total(*client, 1), 13);
  // Only the payout signed "2731" counts for user 31; the two refused requests for an amount of 1
  // added nothing.
  EXPECT_EQ(Total(*client, 31), 27);
}

}  // namespace
