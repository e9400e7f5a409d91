// The start-up sequence against a loopback file server: versions, the copy from the
// package, the list comparison, downloads, stored lists and the scene change.
#include "HotFixFixture.h"

#include "engine/ui/Text.h"
#include "game/resources/MD5Manager.h"

namespace {

using game::hotfix::HotfixResData;
using testing_support::BuildFolder;
using testing_support::EditList;
using testing_support::HotFixFixture;
using testing_support::ReadFile;
using testing_support::WriteFile;
namespace fs = std::filesystem;

// Each test lays out folders with the pack tool, starts the server and then the engine, presses
// buttons on the real start-up scene and steps frames with RunUntil until a log line, a phase or
// the main scene shows up. The outcome is then read from four places: the captured log, the
// manager's fields, the bytes in the persistent folder and the server's request counts. Folder
// changes meant for the first check must be made before PressStart. The server has to exist before
// StartEngine, which takes its address from there unless one is passed in. Members are public
// because the plain functions in StopCase call them from outside.
class HotFixSequenceTest : public HotFixFixture {
 public:
  // Package 2 copied to the persistent folder earlier, server 3 with Alpha's digest in
  // capitals, Beta changed and Gamma new.
  void SetUpUpdate() {
    MakeSources();
    BuildFolder(Src("one"), Package(), 2);
    // The persistent folder now holds version 2, the same as the package, so the sequence goes on
    // to the server without copying the package first.
    SeedPersistent(Package());
    BuildFolder(Src("two"), ServerFolder(), 3);
    // Alpha has the same content in both source sets, so its digest differs from the installed one
    // in letter case alone. That makes three entries to fetch instead of two: Alpha, Beta and
    // Gamma.
    EditList(ServerFolder(), [](std::vector<HotfixResData>& list) {
      for (auto& d : list) {
        if (d.Name == "Alpha") {
          // The cast to unsigned char is needed because toupper is undefined for negative char
          // values.
          for (char& c : d.Md5) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
      }
    });
    StartServer();
    StartEngine();
  }
  // The text on a button's label.
  std::string Label(const std::string& button) {
    // A button without a label object, or a label without a Text, gives "(none)", so a comparison
    // fails with a readable value instead of following a null pointer.
    engine::GameObject* o = engine().scene().Find(button + "/Label");
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : std::string("(none)");
  }
};

// Nothing is seeded, so the persistent version reads as 0 against the package's 1 and the package
// is copied. The server also has 1, so the scene changes with no press on the update panel.
TEST_F(HotFixSequenceTest, FirstLaunchCopiesThePackageAndFindsTheServerCurrent) {
  MakeSources();
  BuildFolder(Src("one"), Package(), 1);
  BuildFolder(Src("one"), ServerFolder(), 1);
  StartServer();
  StartEngine();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));

  EXPECT_TRUE(log_.Contains("当前平台是:Linux"));
  EXPECT_TRUE(log_.Contains("Persistent 版本表 解析错误"));
  EXPECT_TRUE(log_.Contains("第一步,结果为False  本地persistent版本号:0"));
  EXPECT_TRUE(log_.Contains("第二步,结果为True  本地Streaming版本号:1"));
  EXPECT_TRUE(log_.Contains("****************************拷贝****************************"));
  EXPECT_TRUE(log_.Contains("第四步,结果为True  服务器版本号:1  persistent版本:1"));
  EXPECT_TRUE(log_.Contains("*************已是最新资源*************"));
  EXPECT_TRUE(log_.Contains("热更新完成:跳转场景..."));
  for (const char* f : {"Version.txt", "ResInfoJson.txt"}) {
    EXPECT_EQ(ReadFile(DataPacks() / f), ReadFile(Package() / f)) << f;
  }
  // The package keeps its packs in a Linux subfolder, while the persistent folder, itself named
  // Linux, holds them directly beside the lists.
  for (const char* p : {"Alpha.respack", "Beta.respack"}) {
    EXPECT_EQ(ReadFile(DataPacks() / p), ReadFile(Package() / "Linux" / p)) << p;
  }
  // Equal versions settle the matter: the server's resource list is not even asked for.
  EXPECT_EQ(server_->Requests("/ResInfoJson.txt"), 0);
}

// Runs the whole update from 2 to 3: offer, size shown, downloads, stored lists and scene change.
TEST_F(HotFixSequenceTest, NewerServerDownloadsChangedPacksIncludingADigestInOtherLetterCase) {
  SetUpUpdate();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return PanelShown(); }));
  EXPECT_TRUE(log_.Contains("****************************不拷贝****************************"));
  EXPECT_TRUE(log_.Contains("*************服务器为最新版本,开始检查资源列表*************"));
  EXPECT_TRUE(log_.Contains("服务器资源长度:3"));
  EXPECT_TRUE(log_.Contains("Persistent资源长度:2"));
  // Three entries are Alpha for its capitals, Beta for its content and Gamma as new. A comparison
  // that ignored letter case would give two.
  ASSERT_EQ(manager().listHotFixResInfo.size(), 3u);
  EXPECT_EQ(manager().listHotFixResInfo[0].Name, "Alpha");
  EXPECT_TRUE(log_.Contains("需要更新的长度:3"));
  // The sum is kept in 64 bits, as several 32-bit sizes can add up to more than one of them holds.
  std::int64_t bytes = 0;
  for (const auto& d : manager().listHotFixResInfo) bytes += d.Size;
  EXPECT_EQ(manager().intHotFixSize, bytes);
  EXPECT_TRUE(log_.Contains("计算完毕：需要下载的总大小为:" + std::to_string(bytes) + "字节"));
  // A few hundred bytes in all: shown as one kilobyte, never as nothing.
  ASSERT_LT(bytes, 1024);
  EXPECT_EQ(manager().GetCom()->hotFixText(), "1KB");
  const auto* widget = engine().scene().Find("Canvas/PanelHotFix/Text")->GetComponent<engine::Text>();
  ASSERT_NE(widget, nullptr);
  // The Text in the scene is checked as well as the controller's value, to show that the figure
  // reaches the widget.
  EXPECT_EQ(widget->text, "1KB");
  EXPECT_FALSE(engine().scene().Find("Canvas/PanelStart")->activeSelf());

  // A second press while the downloads run does nothing (the skip button would go in at
  // once, without the update: the trickling-download tests press it).
  PressDownload();
  PressDownload();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  // Count is used instead of Contains because a second run of the sequence or a second scene
  // change would leave Contains just as true.
  EXPECT_EQ(log_.Count("当前平台是:"), 1);
  EXPECT_EQ(log_.Count("热更新完成:跳转场景..."), 1);
  EXPECT_EQ(server_->Requests("/Linux/Alpha.respack"), 1);
  EXPECT_EQ(server_->Requests("/Linux/Beta.respack"), 1);
  EXPECT_EQ(manager().intHotFixComplete, 3);
  for (const char* p : {"Alpha.respack", "Beta.respack", "Gamma.respack"}) {
    EXPECT_EQ(ReadFile(DataPacks() / p), ReadFile(ServerFolder() / "Linux" / p)) << p;
  }
  // Both lists are stored before the scene changes.
  EXPECT_TRUE(log_.Contains("**************下载服务器双表**************"));
  EXPECT_EQ(ReadFile(DataPacks() / "ResInfoJson.txt"), ReadFile(ServerFolder() / "ResInfoJson.txt"));
  EXPECT_EQ(ReadFile(DataPacks() / "Version.txt"), ReadFile(ServerFolder() / "Version.txt"));
  // A leftover .part file would mean that the version list was not moved to its final name.
  EXPECT_FALSE(fs::exists(DataPacks() / "Version.txt.part"));
}

// Skipping leaves the update undone: Beta still has the package's bytes although the server offers
// a newer one.
TEST_F(HotFixSequenceTest, SkipButtonStartsWithoutDownloading) {
  SetUpUpdate();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return PanelShown(); }));
  PressSkip();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  EXPECT_TRUE(log_.Contains("*************主动跳过更新*************"));
  EXPECT_EQ(server_->Requests("/Linux/Beta.respack"), 0);
  EXPECT_EQ(ReadFile(DataPacks() / "Beta.respack"), ReadFile(Package() / "Linux" / "Beta.respack"));
}

// No server object is made here, so the address has to be passed to StartEngine. The failed
// version read leads into the game instead of to a stop.
TEST_F(HotFixSequenceTest, UnreachableServerStartsWithWhatItHas) {
  MakeSources();
  BuildFolder(Src("one"), Package(), 1);
  // A port that was just free: nobody listens there.
  const int port = testing_support::ClosedLoopbackPort();
  StartEngine("http://127.0.0.1:" + std::to_string(port) + "/");
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  EXPECT_TRUE(log_.Contains("获取网络 版本表 有问题"));
  EXPECT_TRUE(log_.Contains("四、读取服务器“版本表”错误"));
}

TEST_F(HotFixSequenceTest, ServerListUnreadableThreeTimesStops) {
  SetUpUpdate();
  // Returning false hands the request back to the file server, so the version list and the packs
  // are still served normally and just the resource list fails.
  server_->SetOverride([](const std::string& path, httplib::Response& res) {
    if (path != "/ResInfoJson.txt") return false;
    res.status = 500;
    return true;
  });
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return log_.Contains("五、无法读取服务器资源表"); }));
  // 120 frames of 1/60 s are two seconds of engine time. Reads are one second apart, so a fourth
  // one would show up in that span.
  Settle();
  EXPECT_EQ(server_->Requests("/ResInfoJson.txt"), 3);
  EXPECT_EQ(log_.Count("五、服务器读取“资源表”错误"), 3);
  EXPECT_EQ(manager().intGetServerResInfoError, 3);
  EXPECT_FALSE(InMainScene());

  // The stop offers a retry and the way in with what is installed.
  ASSERT_TRUE(PanelShown());
  EXPECT_EQ(manager().phase(), game::hotfix::HotFixManager::Phase::Stopped);
  EXPECT_EQ(Label("Canvas/PanelHotFix/Download"), "重试");
  EXPECT_EQ(Label("Canvas/PanelHotFix/Start"), "进入游戏");
  // A retry reads once more: the error count of the process goes on.
  PressDownload();
  // The count stands at 3 when the retry begins, so one more failure is enough to stop again: four
  // requests in all and a second stop line.
  ASSERT_TRUE(RunUntil([&] { return log_.Count("五、无法读取服务器资源表") == 2; }));
  EXPECT_EQ(server_->Requests("/ResInfoJson.txt"), 4);
  // A second platform line shows that the retry runs the sequence from its first step, not just
  // the list read.
  EXPECT_EQ(log_.Count("当前平台是:"), 2);
  PressSkip();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  EXPECT_EQ(server_->Requests("/ResInfoJson.txt"), 4);
  EXPECT_EQ(server_->Requests("/Linux/Beta.respack"), 0);
  // The installed packs stay as they were.
  EXPECT_EQ(ReadFile(DataPacks() / "Beta.respack"), ReadFile(Package() / "Linux" / "Beta.respack"));
}

// Every way the check can stop leaves the player a way into the game.
struct StopCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  // A plain function pointer, so the lambdas below cannot capture anything and get the test as
  // their argument.
  void (*arrange)(HotFixSequenceTest&);
  // May be just the start of the logged line, as in the duplicate case, where the pack's name
  // follows.
  const char* stopLog;
};

class HotFixStopTest : public HotFixSequenceTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(HotFixStopTest, OffersTheWayInWithTheInstalledPacks) {
  // Runs before the server and the engine exist, so an arrange function may work on folders but
  // must not touch server_ or engine().
  GetParam().arrange(*this);
  StartServer();
  StartEngine();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return log_.Contains(GetParam().stopLog); }));
  // Waits for the phase separately, since the log line alone does not prove that the controller
  // has already entered Stopped.
  ASSERT_TRUE(RunUntil([&] { return manager().phase() == game::hotfix::HotFixManager::Phase::Stopped; }));
  EXPECT_TRUE(PanelShown());
  EXPECT_FALSE(engine().scene().Find("Canvas/PanelStart")->activeSelf());
  EXPECT_EQ(Label("Canvas/PanelHotFix/Start"), "进入游戏");
  PressSkip();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  EXPECT_EQ(log_.Count("热更新完成:跳转场景..."), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, HotFixStopTest,
    ::testing::Values(StopCase{"PackageVersionUnreadable",
                               [](HotFixSequenceTest& test) {
                                 test.MakeSources();
                                 BuildFolder(test.Src("one"), test.Package(), 1);
                                 // With the persistent folder empty as well, there is no readable
                                 // version on either local side.
                                 fs::remove(test.Package() / "Version.txt");
                               },
                               "二、本地Streaming读取“版本表”错误"},
                      StopCase{"PackageListNamesAPackTwice",
                               [](HotFixSequenceTest& test) {
                                 test.MakeSources();
                                 BuildFolder(test.Src("one"), test.Package(), 1);
                                 EditList(test.Package(), [](std::vector<HotfixResData>& list) { list.push_back(list.front()); });
                               },
                               "已有资料列表,出现重名资料:"},
                      StopCase{"ServerListMissing",
                               [](HotFixSequenceTest& test) {
                                 test.MakeSources();
                                 BuildFolder(test.Src("one"), test.Package(), 2);
                                 // Seeding version 2 takes the run past the package steps, and
                                 // server version 3 makes it ask for the list that is removed
                                 // below.
                                 test.SeedPersistent(test.Package());
                                 BuildFolder(test.Src("two"), test.ServerFolder(), 3);
                                 fs::remove(test.ServerFolder() / "ResInfoJson.txt");
                               },
                               "五、无法读取服务器资源表"}),
    [](const ::testing::TestParamInfo<StopCase>& row) { return std::string(row.param.name); });

TEST_F(HotFixSequenceTest, TheCheckShowsWhileItWaitsAndSkipGoesInAtOnce) {
  MakeSources();
  BuildFolder(Src("one"), Package(), 1);
  testing_support::SilentServer silent;
  StartEngine(silent.base());
  PressStart();
  // While the server is asked, the panel says so and offers only the skip.
  ASSERT_TRUE(engine().scene().Find("Canvas/PanelHotFix")->activeSelf());
  EXPECT_EQ(manager().GetCom()->hotFixText(), "正在检查更新…");
  EXPECT_FALSE(engine().scene().Find("Canvas/PanelHotFix/Download")->activeSelf());
  EXPECT_TRUE(engine().scene().Find("Canvas/PanelHotFix/Start")->activeSelf());
  // Waiting for a connection makes sure that the skip falls in the middle of a request and not
  // before it.
  ASSERT_TRUE(RunUntil([&] { return silent.connections() > 0; }));
  const int framesBefore = engine().time().frameCount;
  PressSkip();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }, 2));
  // Two frames at most: the skip must not wait for the open request to end or time out.
  EXPECT_LE(engine().time().frameCount - framesBefore, 2);
  EXPECT_TRUE(log_.Contains("*************主动跳过更新*************"));
  // A second skip, or the answer arriving late, does not load the scene again.
  Settle();
  EXPECT_EQ(log_.Count("热更新完成:跳转场景..."), 1);
  // The step-four line reports the server's version, so its absence after Settle shows that the
  // abandoned check did not carry on behind the new scene.
  EXPECT_FALSE(log_.Contains("第四步"));
}

TEST_F(HotFixSequenceTest, SkipBeforeAnyCheckNeverAsksTheServer) {
  SetUpUpdate();
  // Skip pressed on the update panel: the package is read again, the server is not.
  PressStart();
  // PanelShown is also true in other phases, such as Stopped. Asking for Offered pins the press to
  // a finished check, which makes the request count read next a firm baseline.
  ASSERT_TRUE(RunUntil([&] { return PanelShown() && manager().phase() == game::hotfix::HotFixManager::Phase::Offered; }));
  const int versionReads = server_->Requests("/Version.txt");
  PressSkip();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  EXPECT_EQ(server_->Requests("/Version.txt"), versionReads);
}

TEST_F(HotFixSequenceTest, ServerReadsAreOneSecondApart) {
  SetUpUpdate();
  std::vector<double> times;
  server_->SetOverride([](const std::string& path, httplib::Response& res) {
    if (path != "/ResInfoJson.txt") return false;
    res.status = 500;
    return true;
  });
  PressStart();
  int seen = 0;
  // The condition doubles as a probe: it is evaluated between frames and notes the engine time
  // whenever the error count has grown. Two errors within one frame would add one entry, which the
  // size check below catches.
  ASSERT_TRUE(RunUntil([&] {
    const int n = log_.Count("五、服务器读取“资源表”错误");
    if (n > seen) {
      seen = n;
      times.push_back(engine().time().time);
    }
    return n == 3;
  }));
  ASSERT_EQ(times.size(), 3u);
  // Engine time is compared, not the wall clock. The small tolerance covers rounding when many
  // steps of 1/60 s are added up.
  EXPECT_GE(times[1] - times[0], 1.0 - 1e-6);
  EXPECT_GE(times[2] - times[1], 1.0 - 1e-6);
}

// The server's version 5 is newer than the installed 1, yet without the mark it reads as 0, so no
// update is offered and the game starts with what it has.
TEST_F(HotFixSequenceTest, ServerVersionWithoutByteOrderMarkFailsToParse) {
  MakeSources();
  BuildFolder(Src("one"), Package(), 1);
  BuildFolder(Src("one"), ServerFolder(), 5);
  const std::string withMark = ReadFile(ServerFolder() / "Version.txt");
  // The UTF-8 mark is three bytes, EF BB BF, so substr(3) removes exactly that and leaves the JSON
  // unchanged.
  WriteFile(ServerFolder() / "Version.txt", withMark.substr(3));
  StartServer();
  StartEngine();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  EXPECT_TRUE(log_.Contains("第四步,结果为False  服务器版本号:0"));
  EXPECT_TRUE(log_.Contains("四、读取服务器“版本表”错误"));
}

// The package's version list stays readable, so the run gets as far as the copy and stops at the
// resource list, before a pack is written.
TEST_F(HotFixSequenceTest, PackageListWithoutByteOrderMarkStopsTheCopy) {
  MakeSources();
  BuildFolder(Src("one"), Package(), 1);
  WriteFile(Package() / "ResInfoJson.txt", ReadFile(Package() / "ResInfoJson.txt").substr(3));
  StartServer();
  StartEngine();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return log_.Contains("三、本地Streaming读取“资源表”错误"); }));
  Settle();
  EXPECT_FALSE(InMainScene());
  EXPECT_FALSE(fs::exists(DataPacks() / "Alpha.respack"));
}

// Beta is not the repeated name, yet it must not be copied either: the list is checked as a whole
// before the first pack.
TEST_F(HotFixSequenceTest, DuplicatedNameInPackageListStopsBeforeAnyCopy) {
  MakeSources();
  BuildFolder(Src("one"), Package(), 1);
  EditList(Package(), [](std::vector<HotfixResData>& list) { list.push_back(list.front()); });
  StartServer();
  StartEngine();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return log_.Contains("已有资料列表,出现重名资料:Alpha"); }));
  Settle();
  EXPECT_FALSE(InMainScene());
  EXPECT_FALSE(fs::exists(DataPacks() / "Alpha.respack"));
  EXPECT_FALSE(fs::exists(DataPacks() / "Beta.respack"));
  EXPECT_FALSE(log_.Contains("第三步、从连名全地址:"));
}

// Both folders come from the same sources and differ in version alone, 2 against 3. The panel is
// still shown, and pressing download stores the new lists; otherwise the next start would find 3
// against 2 again.
TEST_F(HotFixSequenceTest, EmptyUpdateShowsZeroAndStoresTheLists) {
  MakeSources();
  BuildFolder(Src("one"), Package(), 2);
  SeedPersistent(Package());
  BuildFolder(Src("one"), ServerFolder(), 3);
  StartServer();
  StartEngine();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return PanelShown(); }));
  // Rounding up to a whole kilobyte applies to sizes above zero; an empty list stays at 0KB.
  EXPECT_EQ(manager().GetCom()->hotFixText(), "0KB");
  PressDownload();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  EXPECT_TRUE(log_.Contains("热更列表为空，没有需要更新的内容"));
  EXPECT_EQ(ReadFile(DataPacks() / "Version.txt"), ReadFile(ServerFolder() / "Version.txt"));
}

TEST_F(HotFixSequenceTest, HostilePackNamesAreRefusedAndNeverWritten) {
  SetUpUpdate();
  const std::string good = ReadFile(ServerFolder() / "Linux" / "Gamma.respack");
  const std::string md5 = game::MD5Manager::BuildMd5(good);
  EditList(ServerFolder(), [&](std::vector<HotfixResData>& list) {
    // The names cover a parent folder, both kinds of slash, a drive prefix, an empty name, an
    // embedded zero byte and a bare "..". The explicit length 5 keeps the text after the zero
    // byte, which would otherwise end the string at "Ev".
    const std::vector<std::string> names = {"../Evil", "sub/Evil", "sub\\Evil", "C:Evil", "", std::string("Ev\0il", 5), ".."};
    for (const std::string& name : names) {
      // Digest and size are correct for the bytes served, so the later checks would accept these
      // packs and the name is the one ground for refusal.
      list.push_back({name, md5, static_cast<std::int32_t>(good.size())});
    }
  });
  // Whatever a hostile address would fetch is a valid pack.
  server_->SetOverride([&](const std::string& path, httplib::Response& res) {
    // Looking for "Ev" too catches an address cut off at the zero byte.
    if (path.find("Evil") == std::string::npos && path.find("Ev") == std::string::npos) return false;
    res.set_content(good, "application/octet-stream");
    return true;
  });
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return PanelShown(); }));
  EXPECT_EQ(log_.Count("资源名不合法,已拒绝:"), 7);
  EXPECT_EQ(manager().listHotFixResInfo.size(), 3u);
  PressDownload();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  // The whole temporary folder is walked, not just the persistent one, because "../Evil" would
  // land one level above the packs.
  for (const auto& e : fs::recursive_directory_iterator(dir_.path())) {
    EXPECT_EQ(e.path().filename().string().find("Evil"), std::string::npos) << e.path();
  }
  const auto stored = game::hotfix::ParseResList(game::hotfix::DecodeListText(ReadFile(DataPacks() / "ResInfoJson.txt")));
  ASSERT_TRUE(stored);
  // Refused names must not enter the stored list either, or later starts would read them back as
  // installed.
  EXPECT_EQ(stored->size(), 3u);
}

TEST_F(HotFixSequenceTest, PackNotMatchingItsDigestIsTriedAgainNextStart) {
  SetUpUpdate();
  const std::string oldBeta = ReadFile(DataPacks() / "Beta.respack");
  const std::string oldVersion = ReadFile(DataPacks() / "Version.txt");
  // The server answers Beta with other bytes than its list describes.
  server_->SetOverride([](const std::string& path, httplib::Response& res) {
    if (path != "/Linux/Beta.respack") return false;
    res.set_content("not the listed pack", "application/octet-stream");
    return true;
  });
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return PanelShown(); }));
  PressDownload();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  EXPECT_TRUE(log_.Contains("六、资源校验失败 资源:Beta"));
  EXPECT_TRUE(log_.Contains("六、服务器下载完成，错误：1"));
  EXPECT_EQ(ReadFile(DataPacks() / "Beta.respack"), oldBeta);
  EXPECT_EQ(ReadFile(DataPacks() / "Gamma.respack"), ReadFile(ServerFolder() / "Linux" / "Gamma.respack"));
  // The old version stays and the stored list keeps Beta's old digest.
  EXPECT_EQ(ReadFile(DataPacks() / "Version.txt"), oldVersion);
  const auto stored = game::hotfix::ParseResList(game::hotfix::DecodeListText(ReadFile(DataPacks() / "ResInfoJson.txt")));
  ASSERT_TRUE(stored);
  for (const auto& d : *stored) {
    const std::string onDisk = ReadFile(DataPacks() / (d.Name + ".respack"));
    std::string listed = d.Md5;
    // Alpha's digest may be stored in the server's capitals, while BuildMd5 gives small letters.
    for (char& c : listed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(game::MD5Manager::BuildMd5(onDisk), listed) << d.Name;
  }

  // The next start (a new process) finds only Beta to fetch, and this time gets it.
  server_->SetOverride(nullptr);
  // The old engine goes before StartEngine resets the singletons, the same order as in TearDown.
  // The log is cleared so that the waits and checks below cannot match lines from the first run.
  engine_.reset();
  log_.Clear();
  StartEngine();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return PanelShown(); }));
  // Alpha, listed in the first run for its capitals, no longer appears, so its stored record now
  // agrees with the server's.
  ASSERT_EQ(manager().listHotFixResInfo.size(), 1u);
  EXPECT_EQ(manager().listHotFixResInfo[0].Name, "Beta");
  PressDownload();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  EXPECT_EQ(ReadFile(DataPacks() / "Beta.respack"), ReadFile(ServerFolder() / "Linux" / "Beta.respack"));
  EXPECT_EQ(ReadFile(DataPacks() / "Version.txt"), ReadFile(ServerFolder() / "Version.txt"));
}

// Gamma had no earlier record to fall back on, so it is left out of the stored list altogether,
// unlike a failed Beta, which keeps its old one.
TEST_F(HotFixSequenceTest, FailedDownloadIsNotRecordedAsCurrent) {
  SetUpUpdate();
  server_->SetOverride([](const std::string& path, httplib::Response& res) {
    if (path != "/Linux/Gamma.respack") return false;
    res.status = 404;
    return true;
  });
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return PanelShown(); }));
  PressDownload();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  EXPECT_TRUE(log_.Contains("六、下载服务资源 资源:Gamma加载错误"));
  EXPECT_FALSE(fs::exists(DataPacks() / "Gamma.respack"));
  const auto stored = game::hotfix::ParseResList(game::hotfix::DecodeListText(ReadFile(DataPacks() / "ResInfoJson.txt")));
  ASSERT_TRUE(stored);
  for (const auto& d : *stored) EXPECT_NE(d.Name, "Gamma");
  EXPECT_NE(ReadFile(DataPacks() / "Version.txt"), ReadFile(ServerFolder() / "Version.txt"));
}

// The version and the packs are there but the list is gone. The first comparison fails, the
// package's list is copied in, and the comparison runs again, which accounts for two reads of the
// server's list.
TEST_F(HotFixSequenceTest, MissingPersistentListIsCopiedFromThePackageAndComparedAgain) {
  MakeSources();
  BuildFolder(Src("one"), Package(), 2);
  SeedPersistent(Package());
  fs::remove(DataPacks() / "ResInfoJson.txt");
  BuildFolder(Src("two"), ServerFolder(), 3);
  StartServer();
  StartEngine();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return PanelShown(); }));
  EXPECT_TRUE(log_.Contains("获取Persistent 资源表 错误"));
  EXPECT_TRUE(log_.Contains("五、Persistent读取“资源表”错误"));
  EXPECT_EQ(server_->Requests("/ResInfoJson.txt"), 2);
  // Beta changed and Gamma is new; Alpha is the same.
  EXPECT_EQ(manager().listHotFixResInfo.size(), 2u);
}

// The repair from the test above cannot work here, as the package's own list is broken. The step
// must stop after one server read instead of repeating the repair.
TEST_F(HotFixSequenceTest, UnreadablePackageListDoesNotSendTheListStepRound) {
  MakeSources();
  BuildFolder(Src("one"), Package(), 2);
  SeedPersistent(Package());
  fs::remove(DataPacks() / "ResInfoJson.txt");
  // The mark is kept so that the text after it is what fails. A hex escape takes in every hex
  // digit that follows, so this text must not begin with a digit or a letter from a to f.
  WriteFile(Package() / "ResInfoJson.txt", "\xEF\xBB\xBFnot a list");
  BuildFolder(Src("two"), ServerFolder(), 3);
  StartServer();
  StartEngine();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return log_.Contains("五、本地Persistent写入“资源表”错误"); }));
  Settle();
  EXPECT_EQ(server_->Requests("/ResInfoJson.txt"), 1);
  EXPECT_FALSE(InMainScene());
}

TEST_F(HotFixSequenceTest, ServerErrorAnswersAreFailuresNotFiles) {
  SetUpUpdate();
  // An error page with a body: neither a list nor a pack.
  server_->SetOverride([](const std::string& path, httplib::Response& res) {
    if (path != "/Version.txt") return false;
    res.status = 503;
    // The body is a well-formed version list with its mark. If the status were ignored, 9 would
    // count as newer than the installed 2 and the run would go on to the list instead of entering
    // the game.
    res.set_content("\xEF\xBB\xBF{\"Version\":9}", "text/plain");
    return true;
  });
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  EXPECT_TRUE(log_.Contains("获取网络 版本表 有问题"));
}

}  // namespace
