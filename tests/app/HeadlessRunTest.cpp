// The executable's headless mode, run as a separate process.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "packs/LoopbackHttp.h"
#include "support/TempDir.h"

namespace {

// Drives the game binary through a shell and judges it from outside, by exit code, printed text
// and the files it leaves. A test builds an argument string, with Config or ServerConfig adding
// the configuration path, and RunGame hands back a Result. Most tests then parse the JSON report
// out of that text. State passes from one run to the next only through the data folder, so a test
// that wants a fresh start makes its own TempDir. The server tests must keep their loopback server
// alive until RunGame returns.
struct Result {
  int exitCode;
  std::string out;
};

// Runs the game with arguments; stdout is captured, stderr is folded into it when asked.
Result RunGame(const std::string& args, bool withStderr = false) {
  // Stderr is dropped by default because callers parse the whole of stdout as one JSON report, and
  // a stray log line would break that.
  const std::string cmd = std::string(SKYPERCH_BIN) + " " + args + (withStderr ? " 2>&1" : " 2>/dev/null");
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  while (p && fgets(buf.data(), buf.size(), p)) out += buf.data();
  const int status = p ? pclose(p) : -1;
  // pclose waits for the child, so its files are complete once this returns. The result is -1 if
  // popen failed or there was no normal exit, which no expected code matches.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Each run reads and writes the configuration in the test's own folder.
std::string Config(const testing_support::TempDir& dir) { return " --config " + (dir.path() / "config.json").string(); }

TEST(HeadlessRun, AFirstLaunchReportsTheStartingState) {
  testing_support::TempDir dir;
  const Result r = RunGame("--headless --seconds 5 --data-dir " + dir.path().string() + Config(dir) + " --report -");
  // Checked before parsing: parse throws on text that is not JSON, and the output printed here
  // would be lost.
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["money"], 500);
  EXPECT_EQ(j["level"], 0);
  EXPECT_EQ(j["prosperity"], 0);
  EXPECT_EQ(j["broken"], 0);
  // Headless time moves in fixed steps, 60 to the second: 5 s x 60 = 300 frames, however long the
  // run really takes.
  EXPECT_EQ(j["frames"], 300);
  EXPECT_NEAR(j["game_seconds"].get<double>(), 5.0, 1e-3);
  for (const char* key : {"messages", "wall_seconds"}) EXPECT_TRUE(j.contains(key)) << key;
}

TEST(HeadlessRun, SettingsApplyAndTheFolderIsKeptForTheNextRun) {
  testing_support::TempDir dir;
  const std::string base = "--headless --seconds 1 --data-dir " + dir.path().string() + Config(dir);
  ASSERT_EQ(RunGame(base + " --set MyMoney=1234 --set UnrealUid=s:abc").exitCode, 0);
  // No --set this time, so 1234 can only come from what the first run stored in the folder.
  const Result second = RunGame(base + " --report -");
  ASSERT_EQ(second.exitCode, 0);
  EXPECT_EQ(nlohmann::json::parse(second.out)["money"], 1234);
}

TEST(HeadlessRun, TheReportCanGoToAFile) {
  testing_support::TempDir dir;
  const auto report = dir.path() / "report.json";
  ASSERT_EQ(RunGame("--headless --seconds 1 --data-dir " + dir.path().string() + Config(dir) + " --report " + report.string()).exitCode, 0);
  std::ifstream in(report);
  EXPECT_EQ(nlohmann::json::parse(in)["money"], 500);
}

// A configuration that points every server at base.
std::string ServerConfig(const testing_support::TempDir& dir, const std::string& base) {
  const auto file = dir.path() / "servers.json";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the game is started with it.
  std::ofstream(file) << R"({"fileServerBase":")" << base << R"(","gatewayBase":")" << base << R"(","accountBase":")"
                      << base << R"(","bonusBase":")" << base << R"("})";
  return " --config " + file.string();
}

// The start-up scene's reads take real time; the asked seconds are played in the main scene
// after them, so the run ends as one that went straight in.
TEST(HeadlessRun, TheStartUpSceneIsWaitedForThenTheSecondsArePlayed) {
  testing_support::LoopbackFileServer server(std::filesystem::path(SKYPERCH_SOURCE_ASSETS) / "StreamingAssets");
  // Seed and level are the same for every run here, which makes their money comparable.
  const std::string game = " --headless --seconds 12 --seed 3 --set CurLevel=5 --report -";
  testing_support::TempDir direct, through, skipped;
  const Result plain = RunGame("--data-dir " + direct.path().string() + ServerConfig(direct, server.base()) + game);
  ASSERT_EQ(plain.exitCode, 0) << plain.out;
  const auto p = nlohmann::json::parse(plain.out);
  // Guards the comparison below: if nothing were earned, every run would end on the starting 500,
  // even one that never played its 12 s.
  ASSERT_GT(p["money"].get<int>(), 500) << "the level earns nothing in 12 s: the check below proves nothing";
  for (const char* mode : {"start", "skip"}) {
    SCOPED_TRACE(mode);
    // A new folder for each mode, so neither the money nor the copied package of an earlier run is
    // found.
    testing_support::TempDir dir;
    const Result r = RunGame("--data-dir " + dir.path().string() + ServerConfig(dir, server.base()) + game +
                             " --hot-update " + mode);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["money"], p["money"]);
    EXPECT_EQ(j["level"], 5);
    const double startUp = j["startup_seconds"].get<double>();
    EXPECT_GT(startUp, 0.0);
    // game_seconds includes the start-up: with 0.4 s of start-up it reads about 12.4, and the
    // difference is the 12 s asked for. The 0.05 allows about three frames.
    EXPECT_NEAR(j["game_seconds"].get<double>() - startUp, 12.0, 0.05);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Linux" / "Version.txt")) << "the start-up did not copy the package";
  }
  // The server is shared by both modes, so this proves one request in total, not one for each
  // mode.
  EXPECT_GE(server.Requests("/Version.txt"), 1);
}

// A data folder named relative to where the game starts is the same folder for every read:
// the second start finds the installed lists in it and reads them, with no bad address.
TEST(HeadlessRun, ARelativeDataFolderIsReadLikeAnAbsoluteOne) {
  testing_support::LoopbackFileServer server(std::filesystem::path(SKYPERCH_SOURCE_ASSETS) / "StreamingAssets");
  testing_support::TempDir dir;
  const std::string run = "cd " + dir.path().string() + " && " + std::string(SKYPERCH_BIN) +
                          " --headless --seconds 1 --hot-update start --data-dir ./play/../save" +
                          ServerConfig(dir, server.base()) + " >/dev/null 2>&1";
  for (int start = 0; start < 2; ++start) ASSERT_EQ(std::system(run.c_str()), 0) << start;
  std::ifstream in(dir.path() / "save" / "skyperch.log");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(log.find("Version"), std::string::npos) << "the start-up scene did not run:\n"
                                                    << log;
  EXPECT_EQ(log.find("URL using bad"), std::string::npos) << log;
}

TEST(HeadlessRun, SkippingNeverWaitsOnASilentServer) {
  testing_support::SilentServer server;
  testing_support::TempDir dir;
  const Result r = RunGame("--headless --seconds 2 --hot-update skip --data-dir " + dir.path().string() +
                           ServerConfig(dir, server.base()) + " --report -");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["money"], 500);
  // Far below the client's time-outs (10 s to connect, 30 s for an answer).
  EXPECT_LT(j["startup_seconds"].get<double>(), 5.0);
}

class BadArguments : public ::testing::TestWithParam<const char*> {};

TEST_P(BadArguments, GiveOneLineAndExitCodeTwo) {
  // Both streams are read, so the single line may be printed on either.
  const Result r = RunGame(GetParam(), true);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadArguments,
                         ::testing::Values("--headless", "--headless --seconds -3", "--headless --seconds abc",
                                           "--bogus", "--headless --seconds 1 --set NoEquals",
                                           "--headless --seconds 1 --set Money=12x", "--headless --seconds 1 --seed x",
                                           "--headless --seconds 1 --data-dir", "--away 60",
                                           "--headless --away -1", "--headless --away 90000", "--lang fr", "--lang",
                                           "--headless --seconds 1 --lang EN", "--headless --seconds 1 --step",
                                           "--headless --seconds 1 --step every"));

// The language changes what the player sees, never the log, the stored values or the report.
TEST(HeadlessRun, EnglishKeepsTheChineseLogAndStoresNoChoice) {
  testing_support::TempDir dir;
  const Result r = RunGame("--headless --seconds 2 --lang en --report - --data-dir " + dir.path().string() + Config(dir));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::ifstream log(dir.path() / "skyperch.log");
  const std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("首次设置后"), std::string::npos) << text;
  EXPECT_TRUE(nlohmann::json::parse(r.out).contains("money")) << r.out;
  // Stderr is dropped here, so the help text has to arrive on stdout.
  const Result help = RunGame("--help");
  EXPECT_NE(help.out.find("--lang zh|en"), std::string::npos) << help.out;
}

TEST(HeadlessRun, ZeroSecondsRunsTheStartUpOnly) {
  testing_support::TempDir dir;
  const Result r = RunGame("--headless --seconds 0 --data-dir " + dir.path().string() + Config(dir) + " --report -");
  ASSERT_EQ(r.exitCode, 0);
  const auto j = nlohmann::json::parse(r.out);
  // Zero is the lowest accepted value, as -3 is refused above. No frame advances the clock, so the
  // comparison can be exact, yet the starting money is already set.
  EXPECT_EQ(j["game_seconds"], 0.0);
  EXPECT_EQ(j["money"], 500);
}

// The bricks laid on the floor under construction are reported and kept for the next start,
// whether they were laid in play or in the time away.
TEST(HeadlessRun, TheFloorUnderConstructionKeepsItsBricksForTheNextStart) {
  for (const std::string play : {"--seconds 110", "--seconds 0 --away 110"}) {
    SCOPED_TRACE(play);
    testing_support::TempDir dir;
    const std::string base = "--headless --seed 4 --report - --data-dir " + dir.path().string() + Config(dir);
    const Result first = RunGame(base + " " + play + " --set CurLevel=2 --set PersonA=10 --set PersonB=10");
    ASSERT_EQ(first.exitCode, 0) << first.out;
    const auto j = nlohmann::json::parse(first.out);
    ASSERT_TRUE(j.contains("floor_bricks")) << first.out;
    const int laid = j["floor_bricks"];
    EXPECT_GT(laid, 0) << first.out;
    EXPECT_LT(laid, 146);
    const Result next = RunGame(base + " --seconds 0");
    ASSERT_EQ(next.exitCode, 0) << next.out;
    const auto k = nlohmann::json::parse(next.out);
    EXPECT_EQ(k["floor_bricks"], laid);
    EXPECT_EQ(k["level"], j["level"]);
  }
}

// A gateway on 127.0.0.1 that registers the player (at once, late, or never), counts the
// score uploads and refuses those of a user it does not know, as the real one does.
class CountingGateway {
 public:
  enum class Login { AtOnce, Late, Refused };
  explicit CountingGateway(Login login) : login_(login) {
    server_.server().Post("/mini/register", [this](const httplib::Request&, httplib::Response& res) {
      if (login_ == Login::Late) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      const bool ok = login_ != Login::Refused;
      res.set_content(ok ? R"({"code":0,"msg":"ok","data":{"user_id":"77","user_name":"x"}})"
                         : R"({"code":5,"msg":"no","data":null})",
                      "application/json");
    });
    server_.server().Post("/mini/rank/upload_game_data", [this](const httplib::Request& req, httplib::Response& res) {
      const auto body = nlohmann::json::parse(req.body, nullptr, false);
      const bool known = body.is_object() && body.value("user_id", "") == "77";
      {
        std::lock_guard lock(mutex_);
        scores_.push_back(body.is_object() ? body.value("check_point_score", -1LL) : -1LL);
      }
      res.set_content(known ? R"({"code":0,"msg":"ok","data":{"user_id":"77"}})" : R"({"code":4,"msg":"unknown user"})",
                      "application/json");
    });
    server_.Start();
  }
  std::string url() const { return server_.url(); }
  std::vector<long long> scores() const {
    std::lock_guard lock(mutex_);
    return scores_;
  }

 private:
  Login login_;
  testing_support::LoopbackServer server_;
  mutable std::mutex mutex_;
  std::vector<long long> scores_;
};

int CountLines(const std::filesystem::path& log, const std::string& text) {
  std::ifstream in(log);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

// The replay of the time away sends no score and so meets no refusal; once it is over the
// best score goes out once, after the login when that answers late, never when it fails.
TEST(HeadlessRun, TheTimeAwaySendsOneBestScoreAfterTheLogin) {
  using Login = CountingGateway::Login;
  struct Case {
    const char* name;
    Login login;
    std::size_t uploads;
  };
  for (const Case c : {Case{"at once", Login::AtOnce, 1}, Case{"late", Login::Late, 1}, Case{"refused", Login::Refused, 0}}) {
    SCOPED_TRACE(c.name);
    CountingGateway gateway(c.login);
    testing_support::TempDir dir;
    const Result r = RunGame("--headless --seed 4 --away 900 --seconds 0 --report - --server " + gateway.url() +
                             " --set CurLevel=2 --set PersonA=10 --set PersonB=10 --data-dir " + dir.path().string() +
                             Config(dir));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_GT(j["away"]["floors_built"].get<int>(), 3) << r.out;
    const std::vector<long long> scores = gateway.scores();
    ASSERT_EQ(scores.size(), c.uploads);
    const std::filesystem::path log = dir.path() / "skyperch.log";
    EXPECT_EQ(CountLines(log, "上传数据"), static_cast<int>(c.uploads));
    if (c.uploads > 0) {
      EXPECT_GT(scores[0], 0);
      EXPECT_LE(scores[0], j["prosperity"].get<long long>());
    }
    EXPECT_EQ(CountLines(log, "数据获取异常"), 0);
  }
}

}  // namespace
