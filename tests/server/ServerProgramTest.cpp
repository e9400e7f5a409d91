// The command line and the real skyperch-server binary: options, the one-line error with
// exit code 2, and one request served by the program on a loopback port.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>
#include <nlohmann/json.hpp>

#include "TestStores.h"
#include "app/server/ServerOptions.h"

namespace {

namespace fs = std::filesystem;

// Each row is parsed on its own with a fresh error string. A good command line must give the
// expected port, and a refused one must leave a non-empty message without a line break.
TEST(ServerOptions, ParsesOrRefusesWithOneLine) {
  // The port is compared only when ok is true, so refused rows just carry 0 there.
  struct Case {
    std::vector<std::string> args;
    bool ok;
    int port;
  };
  // Refusals cover a missing or empty value, trailing letters after digits, a port above 65535, a
  // bare word, an unknown option, a store without a known scheme and connection counts of 0 and
  // 257.
  const Case cases[] = {
      {{}, true, server::kDefaultPort},
      {{"--port", "0"}, true, 0},
      {{"--port", "9000", "--data-dir", "/tmp/x", "--files", "/tmp/f"}, true, 9000},
      {{"--port"}, false, 0},
      {{"--port", "70000"}, false, 0},
      {{"--port", "12ab"}, false, 0},
      {{"--files", ""}, false, 0},
      {{"--verbose"}, false, 0},
      {{"9000"}, false, 0},
      {{"--store", "sqlite:/tmp/x.sqlite", "--connections", "4"}, true, server::kDefaultPort},
      {{"--store", "postgresql://u@/db?host=/tmp"}, true, server::kDefaultPort},
      {{"--store", "mysql://db"}, false, 0},
      {{"--store", "/tmp/file.sqlite"}, false, 0},
      {{"--connections", "0"}, false, 0},
      {{"--connections", "257"}, false, 0},
      {{"--store", "sqlite:"}, false, 0},
      {{"--web", "/tmp/web", "--port", "80"}, true, 80},
      {{"--web"}, false, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto o = server::ParseServerOptions(c.args, error);
    EXPECT_EQ(o.has_value(), c.ok) << (c.args.empty() ? "" : c.args[0]);
    if (o) {
      EXPECT_EQ(o->port, c.port);
      // No row passes --host, so this pins the default: without that option the server is bound to
      // loopback.
      EXPECT_EQ(o->host, "127.0.0.1");
    } else {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(error.find('\n'), std::string::npos);
    }
  }
}

// popen hands back only standard output, so 2>&1 folds the error text into it. Counting exactly
// one newline also rules out usage text after the message.
TEST(ServerProgram, BadOptionExitsWithTwo) {
  const std::string cmd = std::string(SKYPERCH_SERVER_BIN) + " --nonsense 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 256> buf{};
  while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
  const int status = ::pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

// Runs the program with args until it prints its address; its pid and the port.
struct Running {
  // Stays -1 when the pipe or the fork fails. It must be positive before StopProgram is called,
  // because kill with -1 signals every process the user may signal.
  pid_t pid = -1;
  // 0 means that no address with a port was read, for instance because the program ended before
  // printing one.
  int port = 0;
  std::string firstLine;
};

// Forks, sends the child's standard output into a pipe and its standard error into the given file,
// then blocks until the child has printed a whole line or ended. When it returns a port, the
// server has already announced its address, so callers connect without sleeping or retrying.
Running StartProgram(const std::vector<std::string>& args, const fs::path& errors) {
  int out[2];
  Running r;
  if (::pipe(out) != 0) return r;
  r.pid = ::fork();
  if (r.pid == 0) {
    ::dup2(out[1], 1);
    // O_TRUNC empties the log at each start, so a test that starts the program twice with the same
    // file counts only the lines of the latest run.
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    ::close(out[0]);
    // execv wants a null-terminated array of char pointers. They point into the strings of args,
    // which stay alive until the exec replaces the process.
    std::vector<char*> argv = {const_cast<char*>(SKYPERCH_SERVER_BIN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(SKYPERCH_SERVER_BIN, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // Read byte by byte up to the newline. The parent has closed its own write end by now, so a
  // child that dies early gives end of file here instead of a hang.
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') r.firstLine += c;
  ::close(out[0]);
  const auto at = r.firstLine.rfind(':');
  if (at != std::string::npos) r.port = std::atoi(r.firstLine.c_str() + at + 1);
  return r;
}

// Waits until the process is gone, so its log is complete and its store can be opened again. Death
// by a signal becomes 128 plus its number, 137 for SIGKILL, and so can't pass for a clean 0.
int StopProgram(const Running& r) {
  ::kill(r.pid, SIGTERM);
  int status = 0;
  ::waitpid(r.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A file that can't be opened gives no lines rather than an error.
std::vector<std::string> LinesOf(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ServerProgram, ServesOnLoopbackAndStopsOnTerm) {
  if (const std::string missing = teststores::MissingPostgres(); !missing.empty()) GTEST_SKIP() << missing;
  std::string why;
  const std::optional<std::string> where = teststores::FreshLocation(why);
  ASSERT_TRUE(where) << why;
  // The default store is the SQLite file in the data folder.
  const std::string store = where->empty() ? "" : *where;
  const fs::path dir = fs::temp_directory_path() / ("skyperch_prog_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<std::string> args = {"--port", "0", "--data-dir", dir.string()};
  if (!store.empty()) args.insert(args.end(), {"--store", store});
  // Twice on the same store: the second start finds the schema made (where PostgreSQL has
  // notices to give).
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const fs::path errors = dir / "errors.log";
    const Running r = StartProgram(args, errors);
    ASSERT_GT(r.pid, 0);
    // The first line names the address it listens on.
    EXPECT_NE(r.firstLine.find("http://127.0.0.1:"), std::string::npos) << r.firstLine;
    ASSERT_GT(r.port, 0) << r.firstLine;
    httplib::Client client("127.0.0.1", r.port);
    auto res = client.Post("/mini/register", R"({"source":"android","source_id":"p","game":"g"})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(nlohmann::json::parse(res->body)["code"], 0);
    EXPECT_EQ(fs::exists(dir / "skyperch-server.sqlite"), store.empty());
    auto health = client.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    // Stopping comes before the log is read, so the lines for both requests have been written by
    // then.
    EXPECT_EQ(StopProgram(r), 0);

    // The store once, a line per answer, and nothing of the database's own chatter.
    const std::vector<std::string> lines = LinesOf(errors);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("skyperch-server: store: ", 0) == 0; }),
              1)
        << all;
    EXPECT_NE(all.find(store.empty() ? "store: SQLite file " + (dir / "skyperch-server.sqlite").string()
                                     : std::string("store: PostgreSQL postgresql://")),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find("NOTICE"), std::string::npos) << all;
    struct Access {
      const char* request;
      int status;
    };
    for (const Access a : {Access{"\"POST /mini/register\" 200 ", 200}, Access{"\"GET /healthz\" 200 ", 200}}) {
      const auto line = std::find_if(lines.begin(), lines.end(),
                                     [&](const std::string& l) { return l.find(a.request) != std::string::npos; });
      ASSERT_NE(line, lines.end()) << a.request << "\n"
                                   << all;
      // time client "method path" status bytes microseconds
      EXPECT_NE(line->find("Z 127.0.0.1 \""), std::string::npos) << *line;
      EXPECT_EQ(line->substr(line->size() - 2), "us") << *line;
    }
  }
  fs::remove_all(dir);
}

TEST(ServerProgram, AnIpv6HostIsPrintedInBrackets) {
  const fs::path dir = fs::temp_directory_path() / ("skyperch_v6_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const Running r = StartProgram({"--host", "::1", "--port", "0", "--data-dir", dir.string()}, dir / "errors.log");
  ASSERT_GT(r.pid, 0);
  // Without a port the reason is the last line of the error log. It is read before the folder is
  // removed, and the cleanup comes first because both GTEST_SKIP and FAIL leave the test at once.
  if (r.port == 0) {
    const std::vector<std::string> lines = LinesOf(dir / "errors.log");
    const std::string why = lines.empty() ? "" : lines.back();
    StopProgram(r);
    fs::remove_all(dir);
    if (why.find("Cannot assign requested address") != std::string::npos ||
        why.find("Address family not supported") != std::string::npos)
      GTEST_SKIP() << "this machine has no IPv6 loopback: " << why;
    FAIL() << why;
  }
  EXPECT_EQ(r.firstLine, "skyperch-server listening on http://[::1]:" + std::to_string(r.port));
  httplib::Client client("::1", r.port);
  auto res = client.Get("/tool/random/nick_name");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(StopProgram(r), 0);
  fs::remove_all(dir);
}

// The single quotes keep the shell from acting on the ? and & in the address, and connect_timeout
// bounds the wait. A store failure exits with 1, apart from the 2 of a bad option.
TEST(ServerProgram, AStoreThatCannotBeOpenedExitsWithOneLine) {
  // A socket folder where no PostgreSQL listens.
  const std::string cmd = std::string(SKYPERCH_SERVER_BIN) +
                          " --port 0 --store 'postgresql://nobody@/none?host=/nonexistent-skyperch&connect_timeout=2' 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
  const int status = ::pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(out.find("cannot connect to PostgreSQL"), std::string::npos) << out;
  EXPECT_EQ(out.find("listening"), std::string::npos) << out;
}

}  // namespace

namespace {

// Every upload the server acknowledged is in the store after it is killed without warning.
TEST(ServerProgram, AcknowledgedUploadsSurviveAKill) {
  if (const std::string missing = teststores::MissingPostgres(); !missing.empty()) GTEST_SKIP() << missing;
  std::string why;
  const std::optional<std::string> where = teststores::FreshLocation(why);
  ASSERT_TRUE(where) << why;
  const fs::path dir = fs::temp_directory_path() / ("skyperch_kill_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<std::string> args = {"--port", "0", "--data-dir", dir.string()};
  if (!where->empty()) args.insert(args.end(), {"--store", *where});
  // A JSON fragment without braces, spliced into upload and rank bodies alike so that both name
  // the same board.
  const std::string board = R"("game":"g","season":"01","check_point":"Default")";

  Running r = StartProgram(args, dir / "errors.log");
  ASSERT_GT(r.port, 0) << r.firstLine;
  constexpr int kClients = 24, kUploads = 30;
  std::vector<std::string> ids(kClients);
  // Per player: the best of what was acknowledged; every answer must be one.
  std::vector<std::int64_t> acknowledged(kClients, -1);
  // Each thread writes only its own slot in these vectors, which are sized beforehand, so no lock
  // is needed. An empty text means that the player met no problem.
  std::vector<std::string> problems(kClients);
  {
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
      clients.emplace_back([&, i] {
        httplib::Client c("127.0.0.1", r.port);
        auto reg = c.Post("/mini/register", R"({"source":"android","source_id":"k)" + std::to_string(i) + R"(","game":"g"})",
                          "application/json");
        if (!reg) return void(problems[i] = "no answer to register");
        ids[i] = nlohmann::json::parse(reg->body)["data"]["user_id"];
        // Player 0 climbs in steps of 7919 to 95028 at n = 12, then wraps to 2947 at n = 13, where
        // the answer must still give 95028 as the best.
        for (int n = 0; n < kUploads; ++n) {
          // Scores that rise and fall, so the best is not simply the last.
          const std::int64_t score = (n * 7919 + i * 104729) % 100000;
          auto up = c.Post("/mini/rank/upload_game_data",
                           R"({"user_id":")" + ids[i] + R"(",)" + board + R"(,"check_point_score":)" + std::to_string(score) + "}",
                           "application/json");
          if (!up) return void(problems[i] = "no answer to an upload");
          const nlohmann::json a = nlohmann::json::parse(up->body);
          if (a["code"] != 0) return void(problems[i] = up->body);
          // The start value of -1 lets a first score of 0, which player 0 sends, count as a best.
          acknowledged[i] = std::max(acknowledged[i], score);
          if (a["data"]["max_score"] != acknowledged[i]) return void(problems[i] = "best answered wrong: " + up->body);
        }
      });
    }
    // All uploads are answered before the kill, so none is left in doubt and the later check can
    // ask for the exact best instead of a lower bound.
    for (std::thread& t : clients) t.join();
  }
  ::kill(r.pid, SIGKILL);
  ::waitpid(r.pid, nullptr, 0);
  for (int i = 0; i < kClients; ++i) ASSERT_EQ(problems[i], "") << i;

  // The same arguments lead back to the same store. Port 0 may yield another port this time, so
  // the client below is built from the new r.
  r = StartProgram(args, dir / "errors2.log");
  ASSERT_GT(r.port, 0) << r.firstLine;
  httplib::Client c("127.0.0.1", r.port);
  for (int i = 0; i < kClients; ++i) {
    SCOPED_TRACE(i);
    auto rank = c.Post("/mini/rank/get_rank",
                       R"({"user_id":")" + ids[i] + R"(",)" + board + R"(,"start_num":0,"end_num":1,"rank_type":4})",
                       "application/json");
    ASSERT_TRUE(rank);
    EXPECT_EQ(nlohmann::json::parse(rank->body)["data"]["my_rank"]["max_score"], acknowledged[i]) << rank->body;
  }
  EXPECT_EQ(StopProgram(r), 0);
  fs::remove_all(dir);
}

}  // namespace
