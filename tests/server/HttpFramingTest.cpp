// The HTTP front end's framing and limits, which no store is involved in: ambiguous
// lengths refused and the connection closed, a body measured by what it decodes to, idle
// and per-address limits, and file ranges.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "RawConnection.h"
#include "app/server/ReferenceServer.h"

namespace {

using namespace std::chrono_literals;
using testraw::ChunkOf;
using testraw::Raw;
using testraw::StatusOf;
namespace fs = std::filesystem;

constexpr const char* kNick = "GET /tool/random/nick_name HTTP/1.1\r\nHost: x\r\n\r\n";

class HttpFramingTest : public ::testing::Test {
 protected:
  void SetUp() override { Start({}); }
  void Start(server::ServerSettings s) {
    srv.reset();
    srv = std::make_unique<server::ReferenceServer>(std::move(s));
    ASSERT_TRUE(srv->Start()) << srv->error();
  }
  std::unique_ptr<server::ReferenceServer> srv;
};

// How many answers a byte stream got before the server closed.
int CountAnswers(const std::string& stream) {
  int n = 0;
  for (std::size_t at = stream.find("HTTP/1.1 "); at != std::string::npos; at = stream.find("HTTP/1.1 ", at + 1)) ++n;
  return n;
}

TEST_F(HttpFramingTest, AmbiguousFramingIsRefusedAndTheConnectionClosed) {
  // Each request carries a second one that a server reading the body differently would
  // answer too.
  const std::string smuggled = "GET /tool/random/nick_name HTTP/1.1\r\nHost: x\r\n\r\n";
  struct Case {
    const char* what;
    std::string request;
  };
  const std::string body = "0\r\n\r\n" + smuggled;
  const Case cases[] = {
      {"length then chunked",
       "POST /mini/register HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nTransfer-Encoding: chunked\r\n\r\n" + body},
      {"chunked then length",
       "POST /mini/register HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body},
      {"two different lengths",
       "POST /mini/register HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nContent-Length: 55\r\n\r\n" + body},
      {"a list of different lengths", "POST /mini/register HTTP/1.1\r\nHost: x\r\nContent-Length: 5, 6\r\n\r\n" + body},
      {"a coding other than chunked", "POST /mini/register HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n" + body},
      {"chunked not last", "POST /mini/register HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, gzip\r\n\r\n" + body},
      {"a malformed request line", "GET /tool/random/nick_name HTTP/1.1 extra\r\nHost: x\r\n\r\n" + smuggled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Raw raw(srv->port());
    ASSERT_TRUE(raw.Send(c.request));
    const std::string answer = raw.ReadUntilClosed(3s);
    EXPECT_EQ(StatusOf(answer), 400) << answer.substr(0, 200);
    EXPECT_EQ(CountAnswers(answer), 1) << answer.substr(0, 400);
    EXPECT_TRUE(raw.closed());
  }
}

TEST_F(HttpFramingTest, KeepAliveCarriesOnAfterAGoodRequestOnly) {
  Raw raw(srv->port());
  // Two pipelined requests, both answered on the one connection.
  ASSERT_TRUE(raw.Send(std::string(kNick) + kNick));
  std::string both = raw.ReadAnswer();
  // The two may come in one read or in two.
  if (CountAnswers(both) < 2) both += raw.ReadAnswer();
  EXPECT_EQ(CountAnswers(both), 2) << both;
  EXPECT_EQ(StatusOf(both), 200);
  EXPECT_EQ(StatusOf(both.substr(both.rfind("HTTP/1.1 "))), 200) << both;
  // An unknown path is an ordinary 404 and keeps the connection.
  ASSERT_TRUE(raw.Send("GET /no/such/thing HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_EQ(StatusOf(raw.ReadAnswer()), 404);
  ASSERT_TRUE(raw.Send(kNick));
  EXPECT_EQ(StatusOf(raw.ReadAnswer()), 200);
}

TEST_F(HttpFramingTest, AChunkedBodyCountsWhatItDecodesTo) {
  const std::string json = R"({"source":"android","source_id":"chunks","game":"g"})";
  constexpr std::size_t kLimit = 1024 * 1024;
  struct Case {
    std::size_t decoded;
    int status;
  };
  // Just under and just past the limit, in 16-byte chunks: the chunk framing adds 40 % on
  // the wire, which must not count.
  for (const Case c : {Case{kLimit - 1, 200}, Case{kLimit + 1, 413}}) {
    SCOPED_TRACE(c.decoded);
    const std::string body = json + std::string(c.decoded - json.size(), ' ');
    std::string wire =
        "POST /mini/register HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
        "Transfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < body.size(); at += 16) wire += ChunkOf(body.substr(at, 16));
    wire += "0\r\n\r\n";
    Raw raw(srv->port());
    raw.Send(wire);
    const std::string answer = raw.ReadAnswer();
    ASSERT_EQ(StatusOf(answer), c.status) << answer.substr(0, 200);
    if (c.status == 200) {
      EXPECT_NE(answer.find(R"("code":0)"), std::string::npos) << answer;
    }
  }
}

TEST_F(HttpFramingTest, IdleAndPerAddressLimitsHold) {
  server::ServerSettings s;
  s.limits.keepAliveIdle = 300ms;
  s.limits.maxPerAddress = 3;
  Start(s);
  std::vector<std::unique_ptr<Raw>> mine;
  for (int i = 0; i < 3; ++i) {
    mine.push_back(std::make_unique<Raw>(srv->port()));
    ASSERT_TRUE(mine.back()->Send(kNick));
    ASSERT_EQ(StatusOf(mine.back()->ReadAnswer()), 200);
  }
  // A fourth from the same address is closed unanswered.
  Raw fourth(srv->port());
  fourth.Send(kNick);
  EXPECT_EQ(fourth.ReadUntilClosed(2s), "");
  EXPECT_TRUE(fourth.closed());
  // The idle ones are closed at their deadline, which frees the address's slots.
  for (auto& r : mine) {
    r->ReadUntilClosed(3s);
    EXPECT_TRUE(r->closed());
  }
  Raw again(srv->port());
  ASSERT_TRUE(again.Send(kNick));
  EXPECT_EQ(StatusOf(again.ReadAnswer()), 200);
}

// --- slow and idle connections ----------------------------------------------------------------

// Raises the descriptor limit to what `wanted` needs, as far as the hard limit allows; the
// number of connections that fit.
int RoomForConnections(int wanted) {
  rlimit r{};
  ::getrlimit(RLIMIT_NOFILE, &r);
  const rlim_t need = static_cast<rlim_t>(wanted) * 2 + 256;  // both ends live in this process
  if (r.rlim_cur < need) {
    r.rlim_cur = std::min(need, r.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
  return static_cast<int>(std::min<rlim_t>(wanted, (r.rlim_cur - 256) / 2));
}

TEST_F(HttpFramingTest, TwoThousandSlowAndIdleConnectionsLockNobodyOut) {
  const int count = RoomForConnections(2000);
  if (count < 2000) GTEST_SKIP() << "the descriptor limit allows only " << count << " connections";
  server::ServerSettings s;
  s.limits.keepAliveIdle = 60s;
  s.limits.requestDeadline = 60s;
  Start(s);
  std::vector<std::unique_ptr<Raw>> held;
  for (int i = 0; i < count; ++i) {
    held.push_back(std::make_unique<Raw>(srv->port()));
    ASSERT_TRUE(held.back()->connected()) << i;
    // Half are slow: a request begun and never finished; half only idle.
    if (i % 2 == 0) held.back()->Send("GET /tool/random/nick_name HTTP/1.1\r\nHost: x\r\nX-Slow: ");
  }
  // Every connection is held, and an ordinary request among them is answered.
  for (int i = 0; i < 200 && srv->openConnections() < static_cast<std::size_t>(count); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(srv->openConnections(), static_cast<std::size_t>(count));
  httplib::Client client("127.0.0.1", srv->port());
  client.set_read_timeout(5, 0);
  for (int i = 0; i < 20; ++i) {
    auto res = client.Get("/tool/random/nick_name");
    ASSERT_TRUE(res) << i;
    EXPECT_EQ(res->status, 200);
  }
  for (int i = 0; i < count; i += 97) {
    held[i]->Send("a");
    EXPECT_EQ(held[i]->ReadUntilClosed(0ms), "");
    EXPECT_FALSE(held[i]->closed()) << i;
  }
}

// Debian's slow-headers attack tool, as an attacker would run it: the service stays available.
TEST_F(HttpFramingTest, SlowHeaderFloodLeavesTheServiceAvailable) {
  if (::system("command -v slowhttptest >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "slowhttptest is not installed (tools/install-deps.sh adds it)";
  RoomForConnections(1100);
  const std::string cmd = "slowhttptest -c 1000 -H -i 2 -r 500 -p 2 -l 10 -t GET -u http://127.0.0.1:" +
                          std::to_string(srv->port()) + "/tool/random/nick_name 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  // Without its colours.
  std::string plain;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b') {
      while (i < out.size() && !std::isalpha(static_cast<unsigned char>(out[i]))) ++i;
      continue;
    }
    plain += out[i];
  }
  int yes = 0, no = 0, mostConnected = 0;
  for (std::size_t at = plain.find("connected:"); at != std::string::npos; at = plain.find("connected:", at + 1))
    mostConnected = std::max(mostConnected, std::atoi(plain.c_str() + at + 10));
  for (std::size_t at = plain.find("service available:"); at != std::string::npos;
       at = plain.find("service available:", at + 1)) {
    const std::string rest = plain.substr(at + 18, 12);
    yes += rest.find("YES") != std::string::npos;
    no += rest.find("NO") != std::string::npos;
  }
  // It reports every five seconds when not on a terminal.
  EXPECT_GE(mostConnected, 900) << plain.substr(0, 2000);
  EXPECT_GE(yes, 2) << plain.substr(0, 2000);
  EXPECT_EQ(no, 0) << plain.substr(0, 2000);
}

// --- files ----------------------------------------------------------------------------------

class FileRangesTest : public HttpFramingTest {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("skyperch_ranges_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (std::size_t i = 0; i < kSize; ++i) content += static_cast<char>('a' + i * 7 % 26);
    std::ofstream(dir / "pack.zip", std::ios::binary) << content;
    server::ServerSettings s;
    s.filesDir = dir;
    Start(s);
  }
  void TearDown() override { fs::remove_all(dir); }
  static constexpr std::size_t kSize = 300 * 1024;
  fs::path dir;
  std::string content;
};

TEST_F(FileRangesTest, OneRangeIsServedAndManyGetTheWholeFile) {
  std::string many = "bytes=0-";
  for (int i = 0; i < 700; ++i) many += ",0-";
  struct Case {
    std::string range;
    int status;
    std::size_t first, length;
    const char* contentRange;
  };
  const std::string size = std::to_string(kSize);
  const Case cases[] = {
      {"bytes=100-199", 206, 100, 100, "bytes 100-199/307200"},
      {"bytes=307000-", 206, 307000, 200, "bytes 307000-307199/307200"},
      {"bytes=-50", 206, kSize - 50, 50, "bytes 307150-307199/307200"},
      {"bytes=300000-999999999", 206, 300000, 7200, "bytes 300000-307199/307200"},
      {many, 200, 0, kSize, nullptr},
      {"bytes=0-10,5-20", 200, 0, kSize, nullptr},
      {"bytes=307200-", 416, 0, 0, "bytes */307200"},
      {"items=0-5", 200, 0, kSize, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range.substr(0, 40));
    httplib::Client client("127.0.0.1", srv->port());
    auto res = client.Get("/pack.zip", {{"Range", c.range}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    if (c.status != 416) {
      EXPECT_EQ(res->body, content.substr(c.first, c.length));
    }
    EXPECT_EQ(res->get_header_value("Content-Range"), c.contentRange ? c.contentRange : "");
  }
}

}  // namespace
