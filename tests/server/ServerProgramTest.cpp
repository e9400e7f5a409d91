// The command line and the real skyperch-server binary: options, the one-line error with
// exit code 2, and one request served by the program on a loopback port.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "TestStores.h"
#include "app/server/ServerOptions.h"

namespace {

namespace fs = std::filesystem;

TEST(ServerOptions, ParsesOrRefusesWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    int port;
  };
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
      EXPECT_EQ(o->host, "127.0.0.1");
    } else {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(error.find('\n'), std::string::npos);
    }
  }
}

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

TEST(ServerProgram, ServesOnLoopbackAndStopsOnTerm) {
  if (const std::string missing = teststores::MissingPostgres(); !missing.empty()) GTEST_SKIP() << missing;
  std::string why;
  const std::optional<std::string> where = teststores::FreshLocation(why);
  ASSERT_TRUE(where) << why;
  // The default store is the SQLite file in the data folder.
  const std::string store = where->empty() ? "" : *where;
  const fs::path dir = fs::temp_directory_path() / ("skyperch_prog_" + std::to_string(::getpid()));
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    if (store.empty()) {
      ::execl(SKYPERCH_SERVER_BIN, SKYPERCH_SERVER_BIN, "--port", "0", "--data-dir", dir.c_str(), nullptr);
    } else {
      ::execl(SKYPERCH_SERVER_BIN, SKYPERCH_SERVER_BIN, "--port", "0", "--data-dir", dir.c_str(), "--store",
              store.c_str(), nullptr);
    }
    ::_exit(127);
  }
  ::close(out[1]);
  // The first line names the address it listens on.
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  const auto at = line.rfind(':');
  ASSERT_NE(at, std::string::npos) << line;
  EXPECT_NE(line.find("http://127.0.0.1:"), std::string::npos) << line;
  const int port = std::stoi(line.substr(at + 1));

  httplib::Client client("127.0.0.1", port);
  auto res = client.Post("/mini/register", R"({"source":"android","source_id":"p","game":"g"})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(nlohmann::json::parse(res->body)["code"], 0);
  EXPECT_EQ(fs::exists(dir / "skyperch-server.sqlite"), store.empty());

  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  fs::remove_all(dir);
}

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
