// Hot-update downloads as files: the lists stored are the ones the packs were checked
// against, a 50 MiB pack installs over a real HTTP client with the progress bar moving, and
// a transfer cut off half-way is taken up again.
#include <random>

#include "HotFixFixture.h"
#include "engine/http/CurlHttpClient.h"
#include "engine/ui/Image.h"
#include "game/resources/MD5Manager.h"

namespace {

using game::hotfix::HotfixResData;
using testing_support::BuildFolder;
using testing_support::EditList;
using testing_support::HotFixFixture;
using testing_support::ReadFile;
using testing_support::WriteFile;
namespace fs = std::filesystem;

// Tests downloads that go to disk as files: which list is stored afterwards, how a large pack
// arrives, and what happens when a transfer is too long or breaks off. SetUpUpdate prepares the
// folders only, so that a test can still change the server's Gamma before starting server and
// engine. UseRealClient then swaps the HTTP client, which has to happen after StartEngine and
// before PressStart. The server's override shapes the transfer, and the installed files, log and
// request counts show the result.
class HotFixStreamTest : public HotFixFixture {
 protected:
  // Package 2 in the persistent folder, server 3 with Beta changed and Gamma new.
  void SetUpUpdate() {
    MakeSources();
    BuildFolder(Src("one"), Package(), 2);
    SeedPersistent(Package());
    BuildFolder(Src("two"), ServerFolder(), 3);
  }
  // Replaces the server's Gamma with bytes of the given size, listed with their digest.
  std::string BigGamma(std::size_t size) {
    // Bytes past the last full group of eight stay zero; the sizes used here are multiples of
    // eight.
    std::string bytes(size, '\0');
    // The fixed seed gives the same pack on each run, so a failure can be repeated.
    std::mt19937_64 rng(42);
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
      const std::uint64_t v = rng();
      std::memcpy(bytes.data() + i, &v, 8);
    }
    WriteFile(ServerFolder() / "Linux" / "Gamma.respack", bytes);
    EditList(ServerFolder(), [&](std::vector<HotfixResData>& list) {
      for (auto& d : list) {
        if (d.Name == "Gamma") {
          d.Md5 = game::MD5Manager::BuildMd5(bytes);
          // The list stores the size as a 32-bit signed number, so a pack made here has to stay
          // below 2 GiB.
          d.Size = static_cast<std::int32_t>(size);
        }
      }
    });
    return bytes;
  }
  // The fixture's http_ still refers to the client from StartEngine, so it says nothing about
  // requests made after this call.
  void UseRealClient() { engine().SetHttpClient(std::make_unique<engine::CurlHttpClient>(engine().mainLoop())); }
};

TEST_F(HotFixStreamTest, TheStoredListIsTheOneThePacksWereCheckedAgainst) {
  SetUpUpdate();
  // Taken before the server's list is changed, as the later comparison needs the text the check
  // actually read.
  const std::string verified = ReadFile(ServerFolder() / "ResInfoJson.txt");
  StartServer();
  StartEngine();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return PanelShown(); }));
  // An operator publishes a new list while the player looks at the panel.
  EditList(ServerFolder(), [](std::vector<HotfixResData>& list) {
    for (auto& d : list) d.Md5 = std::string(32, 'f');
  });
  PressDownload();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }));
  EXPECT_EQ(ReadFile(DataPacks() / "ResInfoJson.txt"), verified);
  EXPECT_EQ(ReadFile(DataPacks() / "Version.txt"), ReadFile(ServerFolder() / "Version.txt"));
  // One read of each file shows that the lists stored after the downloads are those held since the
  // check.
  EXPECT_EQ(server_->Requests("/ResInfoJson.txt"), 1);
  EXPECT_EQ(server_->Requests("/Version.txt"), 1);
}

TEST_F(HotFixStreamTest, AFiftyMebibytePackInstallsWithItsProgressShown) {
  SetUpUpdate();
  const std::string bytes = BigGamma(50u << 20);
  StartServer();
  // Sent in pieces with short pauses, as a real network would, so progress shows between.
  server_->SetOverride([&bytes](const std::string& path, httplib::Response& res) {
    if (path != "/Linux/Gamma.respack") return false;
    res.set_content_provider(bytes.size(), "application/octet-stream",
                             [&bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               std::this_thread::sleep_for(std::chrono::milliseconds(4));
                               // At most 1 MiB per call, so 50 MiB takes 50 calls. With 4 ms
                               // before each, the transfer lasts at least 200 ms, long enough for
                               // many frames to see it part-way.
                               sink.write(bytes.data() + offset, std::min<std::size_t>(length, 1u << 20));
                               return true;
                             });
    return true;
  });
  StartEngine();
  UseRealClient();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return PanelShown(); }));
  PressDownload();
  std::vector<float> seen;
  ASSERT_TRUE(RunUntil(
      [&] {
        // Keeps a value only when it differs from the last one, so the size of the list counts
        // changes and not frames. The pointer is tested because the loop runs on until the scene
        // changes.
        if (const auto* com = manager().GetCom(); com && (seen.empty() || seen.back() != com->progress())) {
          seen.push_back(com->progress());
        }
        return InMainScene();
      },
      60));
  // Compared inside EXPECT_TRUE so that a mismatch does not print 50 MiB of binary data.
  EXPECT_TRUE(ReadFile(DataPacks() / "Gamma.respack") == bytes);
  EXPECT_FALSE(fs::exists(DataPacks() / "Gamma.respack.download"));
  EXPECT_EQ(ReadFile(DataPacks() / "ResInfoJson.txt"), ReadFile(ServerFolder() / "ResInfoJson.txt"));
  ASSERT_GE(seen.size(), 3u) << "progress never moved between empty and full";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FLOAT_EQ(manager().downloadedFraction(), 1.0f);
  // Three values alone could all lie near the ends; this asks for at least one clearly in the
  // middle.
  const bool between = std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.05f && p < 0.95f; });
  EXPECT_TRUE(between);
}

TEST_F(HotFixStreamTest, APackOverItsListedSizeIsRefusedAndTheOldListKept) {
  SetUpUpdate();
  BigGamma(1u << 20);
  // The list promises less than the server sends.
  EditList(ServerFolder(), [](std::vector<HotfixResData>& list) {
    for (auto& d : list) {
      // Only the size is wrong: the digest still fits the 1 MiB pack, so the refusal comes from
      // the limit of 1000 bytes.
      if (d.Name == "Gamma") d.Size = 1000;
    }
  });
  StartServer();
  StartEngine();
  UseRealClient();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return PanelShown(); }));
  PressDownload();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }, 30));
  EXPECT_FALSE(fs::exists(DataPacks() / "Gamma.respack"));
  // The partly written file has to go as well, not just the finished name.
  EXPECT_FALSE(fs::exists(DataPacks() / "Gamma.respack.download"));
  EXPECT_TRUE(log_.Contains("answer larger than 1000 bytes"));
  EXPECT_TRUE(log_.Contains("七.部分资源未更新,保留本地版本表"));
}

TEST_F(HotFixStreamTest, ATransferCutOffHalfWayIsTakenUpAgain) {
  SetUpUpdate();
  const std::string bytes = BigGamma(12u << 20);
  StartServer();
  int served = 0;
  server_->SetOverride([&](const std::string& path, httplib::Response& res) {
    if (path != "/Linux/Gamma.respack") return false;
    if (served++ == 0) {
      // The first answer breaks off after a third of the pack.
      res.set_content_provider(bytes.size(), "application/octet-stream",
                               [&bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 if (offset >= bytes.size() / 3) return false;
                                 sink.write(bytes.data() + offset, std::min<std::size_t>(length, 1u << 20));
                                 return true;
                               });
      return true;
    }
    // Later ones as a plain file server: the part asked for (the server cuts the range).
    res.set_content(bytes, "application/octet-stream");
    return true;
  });
  StartEngine();
  UseRealClient();
  PressStart();
  ASSERT_TRUE(RunUntil([&] { return PanelShown(); }));
  PressDownload();
  ASSERT_TRUE(RunUntil([&] { return InMainScene(); }, 30));
  EXPECT_EQ(server_->Requests("/Linux/Gamma.respack"), 2);
  EXPECT_TRUE(log_.Contains("六、重新下载 资源:Gamma"));
  // The retry asks for the rest: from where the cut-off part ends, not from the start.
  const auto ranges = server_->Ranges("/Linux/Gamma.respack");
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0], "");
  std::size_t from = 0;
  ASSERT_EQ(std::sscanf(ranges[1].c_str(), "bytes=%zu-", &from), 1) << "the retry asked for the whole: " << ranges[1];
  EXPECT_GE(from, bytes.size() / 4);
  EXPECT_LE(from, bytes.size() / 3 + (1u << 20));
  EXPECT_TRUE(ReadFile(DataPacks() / "Gamma.respack") == bytes);
  EXPECT_EQ(ReadFile(DataPacks() / "Version.txt"), ReadFile(ServerFolder() / "Version.txt"));
}

}  // namespace
