// A pack download that trickles (a pack listed at 1 GiB, one byte every half second), in the
// real window: the player can skip into the game while it runs, and one that cannot finish
// in reasonable time at its rate stops with the stop panel, whose button still leads in.
#include <gtest/gtest.h>

#include <atomic>

#include "WindowDriver.h"
#include "packs/LoopbackHttp.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameWindow;
using testing_support::ReadText;

// Places on the start-up canvas (reference units from its centre).
constexpr float kStartButtonY = -300;             // 开始游戏
constexpr float kDownloadX = -220, kRowY = -200;  // the update panel's download / retry
constexpr float kSkipX = 220;                     // its skip / play

constexpr std::size_t kListedSize = std::size_t{1} << 30;

// The package's own files, with a newer version and one more pack that trickles.
class TricklingServer {
 public:
  TricklingServer() : files_(fs::path(SKYPERCH_SOURCE_ASSETS) / "StreamingAssets") {
    std::string list = ReadText(fs::path(SKYPERCH_SOURCE_ASSETS) / "StreamingAssets" / "ResInfoJson.txt");
    const std::size_t close = list.rfind(']');
    list.insert(close, R"(,{"Name":"Trickle","Md5":"00000000000000000000000000000000","Size":)" +
                           std::to_string(kListedSize) + "}");
    files_.SetOverride([this, list](const std::string& path, httplib::Response& res) {
      if (path == "/Version.txt") {
        res.set_content("\xEF\xBB\xBF{\"proName\":\"skyperch\",\"Version\":99}", "text/plain");
        return true;
      }
      if (path == "/ResInfoJson.txt") {
        res.set_content(list, "text/plain");
        return true;
      }
      if (path != "/Linux/Trickle.respack") return false;
      res.set_content_provider(kListedSize, "application/octet-stream",
                               [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                 for (int i = 0; i < 5 && !stop_; ++i) {
                                   std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                 }
                                 if (stop_ || !sink.is_writable()) return false;
                                 sink.write("x", 1);
                                 ++sent_;
                                 return true;
                               });
      return true;
    });
  }
  ~TricklingServer() { stop_ = true; }

  std::string base() const { return files_.base(); }
  int sent() const { return sent_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> sent_{0};
  // Last: its handlers end before the flags they read go.
  testing_support::LoopbackFileServer files_;
};

enum class Player { Skips, Waits };
struct Case {
  const char* name;
  Player player;
};
// Shown by name in the test list.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TricklingDownload : public ::testing::TestWithParam<Case> {
 protected:
  testing_support::PrivateXServer display_;
  testing_support::TempDir dir_;
};

TEST_P(TricklingDownload, ThePlayerGetsIntoTheGame) {
  if (const auto why = testing_support::NoXServer()) GTEST_SKIP() << *why;
  TricklingServer server;
  GameWindow game(dir_.path() / "data", dir_.path() / "config");
  game.WriteConfig(server.base());
  game.Launch();
  ASSERT_TRUE(game.WaitForWindow()) << game.log();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(game.PressUntilLogged(0, kStartButtonY, "当前平台是:")) << game.log();
  ASSERT_TRUE(game.Poll(20, [&] { return game.log().find("计算完毕") != std::string::npos; })) << game.log();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(game.PressUntilLogged(kDownloadX, kRowY, "热更下载:")) << game.log();
  ASSERT_TRUE(game.Poll(10, [&] { return server.sent() >= 2; })) << "the pack does not trickle; " << game.log();
  auto inGame = [&](double seconds) { return game.Poll(seconds, [&] { return game.Stored("MyMoney").has_value(); }); };

  if (GetParam().player == Player::Waits) {
    // At two bytes a second the pack would take years: the download stops by itself.
    ASSERT_TRUE(game.Poll(30, [&] { return game.log().find("六、下载过慢") != std::string::npos; }))
        << "the trickling download went on; " << game.log();
    EXPECT_FALSE(game.Stored("MyMoney"));
  }
  // Skip while it runs, or play from the stop panel: the same button.
  ASSERT_TRUE(game.PressUntilLogged(kSkipX, kRowY, "热更新完成:跳转场景...")) << game.log();
  ASSERT_TRUE(inGame(10)) << "not in the game; " << game.log();
  EXPECT_EQ(game.Stored("MyMoney"), 500);
  // The update was not taken: the next start offers it again.
  EXPECT_EQ(ReadText(game.dataDir() / "Linux" / "Version.txt").find("\"Version\":99"), std::string::npos);
  EXPECT_FALSE(fs::exists(game.dataDir() / "Linux" / "Trickle.respack"));
  EXPECT_EQ(game.Quit(), 0) << game.log();
}

INSTANTIATE_TEST_SUITE_P(Players, TricklingDownload,
                         ::testing::Values(Case{"SkipsWhileItRuns", Player::Skips},
                                           Case{"WaitsForIt", Player::Waits}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
