// One game per data folder, as a player meets it: a second start on a folder a running game
// holds says so in one line and ends (windowed or headless), and the first plays on with
// nothing of its own lost. A save that is a FIFO or a link stops the start with a message.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "WindowDriver.h"
#include "packs/LoopbackHttp.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameWindow;
using testing_support::ReadText;

constexpr float kStartButtonY = -300;  // 开始游戏

#define SKIP_WITHOUT_X() \
  if (const auto why = testing_support::NoXServer()) GTEST_SKIP() << *why

class DataFolder : public ::testing::Test {
 protected:
  GameWindow& Game(int i) {
    auto& g = games_[i];
    if (!g) g = std::make_unique<GameWindow>(dir_.path() / "data", dir_.path() / "config");
    return *g;
  }
  std::string Output() const { return ReadText(dir_.path() / "game.out"); }

  testing_support::PrivateXServer display_;
  testing_support::TempDir dir_;
  std::unique_ptr<GameWindow> games_[2];
};

TEST_F(DataFolder, ASecondGameOnAFolderInUseSaysSoAndTheFirstKeepsItsProgress) {
  SKIP_WITHOUT_X();
  testing_support::LoopbackFileServer server(fs::path(SKYPERCH_SOURCE_ASSETS) / "StreamingAssets");
  GameWindow& first = Game(0);
  first.WriteConfig(server.base());
  first.Launch();
  ASSERT_TRUE(first.WaitForWindow()) << first.log();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(first.PressUntilLogged(0, kStartButtonY, "当前平台是:")) << first.log();
  ASSERT_TRUE(first.Poll(20, [&] { return first.Stored("MyMoney") == 500; })) << first.log();
  const std::string firstLog = first.log();

  // The second start would store its own money over the first's.
  const std::vector<std::vector<std::string>> seconds = {{"--set", "MyMoney=99999"},
                                                         {"--headless", "--seconds", "5", "--set", "MyMoney=99999"}};
  for (const auto& args : seconds) {
    GameWindow second(dir_.path() / "data", dir_.path() / "config");
    second.Launch(args);
    EXPECT_EQ(second.WaitForExit(15), 1) << "a second game ran on the folder in use: " << args[0];
    const std::string out = Output();
    EXPECT_NE(out.find("in use by another running game"), std::string::npos) << out;
    // The first game's own console lines share the file; the second's are its "skyperch:" ones.
    std::istringstream lines(out);
    int said = 0;
    for (std::string line; std::getline(lines, line);) said += line.rfind("skyperch:", 0) == 0;
    EXPECT_EQ(said, 1) << "not one line: " << out;
  }
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(first.Stored("MyMoney"), 500);
  EXPECT_EQ(first.log().rfind(firstLog, 0), 0u) << "the second game wrote into the first's log";
  EXPECT_EQ(first.Quit(), 0) << first.log();
  EXPECT_EQ(first.Stored("MyMoney"), 500);

  // Once the first has gone the folder is free again.
  GameWindow& next = Game(1);
  next.Launch({"--after", "2"});
  ASSERT_TRUE(next.WaitForWindow()) << Output();
  EXPECT_EQ(next.WaitForExit(15), 0) << Output();
}

enum class Save { Fifo, Link };
struct SaveCase {
  const char* name;
  Save save;
  const char* says;
};
// Shown by name in the test list.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class BadSave : public ::testing::TestWithParam<SaveCase> {
 protected:
  testing_support::PrivateXServer display_;
  testing_support::TempDir dir_;
};

TEST_P(BadSave, TheStartStopsWithAMessage) {
  SKIP_WITHOUT_X();
  GameWindow game(dir_.path() / "data", dir_.path() / "config");
  game.WriteConfig("http://127.0.0.1:" + std::to_string(testing_support::ClosedLoopbackPort()) + "/");
  fs::create_directories(game.dataDir());
  const fs::path save = game.dataDir() / "prefs.sqlite";
  const fs::path elsewhere = dir_.path() / "elsewhere.sqlite";
  if (GetParam().save == Save::Fifo) {
    ASSERT_EQ(::mkfifo(save.c_str(), 0644), 0);
  } else {
    std::ofstream(elsewhere) << "someone else's file";
    fs::create_symlink(elsewhere, save);
  }
  game.Launch();
  EXPECT_EQ(game.WaitForExit(15), 1) << "the start went on (or hung) with the save " << GetParam().says;
  const std::string out = ReadText(dir_.path() / "game.out");
  EXPECT_NE(out.find(std::string("prefs.sqlite is ") + GetParam().says), std::string::npos) << out;
  if (GetParam().save == Save::Link) {
    EXPECT_EQ(ReadText(elsewhere), "someone else's file");
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, BadSave,
                         ::testing::Values(SaveCase{"Fifo", Save::Fifo, "a FIFO"},
                                           SaveCase{"Link", Save::Link, "a symbolic link"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
