// tools/run.sh and the local server: it starts one when nothing answers on its port, stops the
// one it started when the game exits, and leaves alone a server it did not start. Each run
// happens in a process namespace of its own, so "no server left" counts every process in it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "install/Shell.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using install_test::HaveCommand;
using install_test::Quote;
using install_test::ReadFile;
using install_test::Result;
using install_test::Shell;

// A loopback port nothing listens on now.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// The command that runs a script in a private process namespace, or "" where this machine
// allows none (no root and no user namespaces).
std::string Namespace() {
  for (const std::string& cmd : {std::string("unshare --pid --fork --mount-proc"),
                                 std::string("unshare --user --map-root-user --pid --fork --mount-proc")}) {
    if (Shell(cmd + " true").code == 0) return cmd;
  }
  return "";
}

enum class Before { Nothing,
                    ForeignOnItsPort,
                    LeftByAnEarlierRun };

struct Case {
  const char* name;
  Before before;
  bool starts;  // run.sh starts a server of its own
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RunScript : public ::testing::TestWithParam<Case> {};

TEST_P(RunScript, StopsOnlyTheServerItStarted) {
  const Case& c = GetParam();
  const std::string ns = Namespace();
  if (ns.empty()) GTEST_SKIP() << "no private process namespace here (unshare needs root or user namespaces)";
  if (!HaveCommand("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed (tools/install-deps.sh test installs it)";

  testing_support::TempDir dir;
  const fs::path bin = fs::path(SKYPERCH_BUILD_DIR) / "bin";
  const fs::path data = dir.path() / "data" / "skyperch-server";  // run.sh's server folder
  const int port = FreePort();
  int other = FreePort();
  while (other == port) other = FreePort();
  fs::create_directories(data);

  // Inside the namespace: another server on another port (never run.sh's business), what the
  // case puts on run.sh's own port, then run.sh, then every skyperch-server still running.
  std::ostringstream script;
  script << "cd /\n"
         << "export HOME=" << Quote(dir.path() / "home") << " XDG_DATA_HOME=" << Quote(dir.path() / "data")
         << " SKYPERCH_BUILD=" << Quote(SKYPERCH_BUILD_DIR) << " SKYPERCH_PORT=" << port << "\n"
         << "wait_port() { for i in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/$1) 2>/dev/null && return 0; sleep 0.1; "
            "done; return 1; }\n"
         << Quote(bin / "skyperch-server") << " --port " << other << " --data-dir " << Quote(dir.path() / "other")
         << " >/dev/null 2>&1 &\n"
         << "echo \"other $!\"\n";
  if (c.before == Before::ForeignOnItsPort) {
    script << Quote(bin / "skyperch-server") << " --port " << port << " --data-dir " << Quote(dir.path() / "foreign")
           << " >/dev/null 2>&1 &\n"
           << "echo \"foreign $!\"\n";
  } else if (c.before == Before::LeftByAnEarlierRun) {
    // A run killed before it could clean up left its server and its pid file behind.
    script << Quote(bin / "skyperch-server") << " --port " << port << " --data-dir " << Quote(data)
           << " >/dev/null 2>&1 &\n"
           << "echo \"$! " << port << "\" > " << Quote(data / "server.pid") << "\n";
  }
  script << "wait_port " << other << " || echo 'other server did not start'\n";
  if (c.before != Before::Nothing) script << "wait_port " << port << " || echo 'first server did not start'\n";
  script << Quote(fs::path(SKYPERCH_SOURCE_DIR) / "tools/run.sh") << " --headless --seconds 5 --data-dir "
         << Quote(dir.path() / "play") << " --report " << Quote(dir.path() / "report.json") << "\n"
         << "echo \"run.sh exit $?\"\n"
         << "for p in /proc/[0-9]*; do [ \"$(cat $p/comm 2>/dev/null)\" = skyperch-server ] && echo \"left ${p#/proc/}\"; "
            "done\n"
         << "(exec 3<>/dev/tcp/127.0.0.1/" << port << ") 2>/dev/null && echo 'port still answers'\n"
         << "true\n";
  std::ofstream(dir.path() / "inner.sh") << script.str();

  const Result r = Shell(ns + " bash " + Quote(dir.path() / "inner.sh"));
  ASSERT_EQ(r.code, 0) << r.out;
  ASSERT_NE(r.out.find("run.sh exit 0\n"), std::string::npos) << r.out;
  ASSERT_TRUE(fs::exists(dir.path() / "report.json")) << r.out;

  // Which servers remain: the other one always, the foreign one when there was one.
  std::set<std::string> expected, left;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("other ", 0) == 0 || line.rfind("foreign ", 0) == 0) expected.insert(line.substr(line.find(' ') + 1));
    if (line.rfind("left ", 0) == 0) left.insert(line.substr(5));
  }
  EXPECT_EQ(left, expected) << r.out;
  EXPECT_EQ(r.out.find("did not start"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("port still answers") == std::string::npos, c.before != Before::ForeignOnItsPort) << r.out;
  EXPECT_EQ(r.out.find("run.sh: started skyperch-server on 127.0.0.1:" + std::to_string(port)) != std::string::npos,
            c.starts)
      << r.out;
  EXPECT_FALSE(fs::exists(data / "server.pid")) << "the pid file outlived its server";

  // The game talked to the server on run.sh's port (its login made a player there), never to
  // the other one.
  const fs::path store = (c.before == Before::ForeignOnItsPort ? dir.path() / "foreign" : data) / "skyperch-server.sqlite";
  const Result players = Shell("sqlite3 " + Quote(store) + " 'select count(*) from players'");
  EXPECT_EQ(players.out, "1\n") << store;
  const Result elsewhere =
      Shell("sqlite3 " + Quote(dir.path() / "other" / "skyperch-server.sqlite") + " 'select count(*) from players'");
  EXPECT_EQ(elsewhere.out, "0\n");
  if (c.starts) {
    EXPECT_NE(ReadFile(data / "server.log").find("listening on http://127.0.0.1:" + std::to_string(port)),
              std::string::npos);
  }
}

// Two runs at once share one server: the one that ends first leaves it to the other, which
// stops it at its end.
TEST(RunScriptShared, TheLastRunToEndStopsTheServer) {
  const std::string ns = Namespace();
  if (ns.empty()) GTEST_SKIP() << "no private process namespace here (unshare needs root or user namespaces)";
  testing_support::TempDir dir;
  const int port = FreePort();
  const fs::path data = dir.path() / "data" / "skyperch-server";
  const std::string run = Quote(fs::path(SKYPERCH_SOURCE_DIR) / "tools/run.sh");
  std::ostringstream script;
  script << "cd /\n"
         << "export HOME=" << Quote(dir.path() / "home") << " XDG_DATA_HOME=" << Quote(dir.path() / "data")
         << " SKYPERCH_BUILD=" << Quote(SKYPERCH_BUILD_DIR) << " SKYPERCH_PORT=" << port << "\n"
         // A day of game time: long enough to outlive the second run by far.
         << run << " --headless --seconds 86400 --data-dir " << Quote(dir.path() / "long") << " --report /dev/null 2>"
         << Quote(dir.path() / "long.err") << " &\n"
         << "long=$!\n"
         << "for i in $(seq 200); do [ -s " << Quote(data / "server.pid") << " ] && break; sleep 0.05; done\n"
         << run << " --headless --seconds 5 --data-dir " << Quote(dir.path() / "short") << " --report /dev/null 2>"
         << Quote(dir.path() / "short.err") << "\n"
         << "echo \"short exit $?\"\n"
         << "kill -0 $long 2>/dev/null && echo 'long still running'\n"
         << "(exec 3<>/dev/tcp/127.0.0.1/" << port << ") 2>/dev/null && echo 'answers after the short run'\n"
         << "wait $long; echo \"long exit $?\"\n"
         << "for p in /proc/[0-9]*; do [ \"$(cat $p/comm 2>/dev/null)\" = skyperch-server ] && echo left; done\n"
         << "true\n";
  std::ofstream(dir.path() / "inner.sh") << script.str();
  const Result r = Shell(ns + " bash " + Quote(dir.path() / "inner.sh"));
  const std::string longErr = ReadFile(dir.path() / "long.err");
  const std::string shortErr = ReadFile(dir.path() / "short.err");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("short exit 0\n"), std::string::npos) << r.out << shortErr;
  EXPECT_NE(r.out.find("long exit 0\n"), std::string::npos) << r.out << longErr;
  ASSERT_NE(r.out.find("long still running"), std::string::npos) << "the test proves nothing:\n"
                                                                 << r.out;
  EXPECT_NE(r.out.find("answers after the short run"), std::string::npos) << r.out << shortErr;
  EXPECT_EQ(r.out.find("left"), std::string::npos) << r.out;
  EXPECT_NE(longErr.find("run.sh: started skyperch-server"), std::string::npos) << longErr;
  EXPECT_NE(longErr.find("run.sh: stopped skyperch-server"), std::string::npos) << longErr;
  EXPECT_EQ(shortErr.find("run.sh: started"), std::string::npos) << shortErr;
  EXPECT_EQ(shortErr.find("run.sh: stopped"), std::string::npos) << shortErr;
}

// Stopped from outside (a TERM to the script, as a desktop session's end sends), it ends the
// game and still stops its server.
TEST(RunScriptShared, ATerminatedRunEndsTheGameAndStopsItsServer) {
  const std::string ns = Namespace();
  if (ns.empty()) GTEST_SKIP() << "no private process namespace here (unshare needs root or user namespaces)";
  testing_support::TempDir dir;
  const int port = FreePort();
  const fs::path data = dir.path() / "data" / "skyperch-server";
  std::ostringstream script;
  script << "cd /\n"
         << "export HOME=" << Quote(dir.path() / "home") << " XDG_DATA_HOME=" << Quote(dir.path() / "data")
         << " SKYPERCH_BUILD=" << Quote(SKYPERCH_BUILD_DIR) << " SKYPERCH_PORT=" << port << "\n"
         << Quote(fs::path(SKYPERCH_SOURCE_DIR) / "tools/run.sh") << " --headless --seconds 864000 --data-dir "
         << Quote(dir.path() / "play") << " --report /dev/null 2>" << Quote(dir.path() / "run.err") << " &\n"
         << "run=$!\n"
         << "for i in $(seq 200); do [ -s " << Quote(data / "server.pid") << " ] && break; sleep 0.05; done\n"
         << "kill -TERM $run; wait $run; echo \"run.sh exit $?\"\n"
         << "for p in /proc/[0-9]*; do case \"$(cat $p/comm 2>/dev/null)\" in skyperch*) echo \"left $(cat $p/comm)\";; "
            "esac; done\n"
         << "true\n";
  std::ofstream(dir.path() / "inner.sh") << script.str();
  const Result r = Shell(ns + " bash " + Quote(dir.path() / "inner.sh"));
  const std::string err = ReadFile(dir.path() / "run.err");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("run.sh exit 143\n"), std::string::npos) << r.out << err;
  EXPECT_EQ(r.out.find("left"), std::string::npos) << r.out;
  EXPECT_NE(err.find("run.sh: stopped skyperch-server"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Servers, RunScript,
                         ::testing::Values(Case{"NoneOnItsPort", Before::Nothing, true},
                                           Case{"ForeignOnItsPort", Before::ForeignOnItsPort, false},
                                           Case{"LeftByAnEarlierRun", Before::LeftByAnEarlierRun, false}),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
