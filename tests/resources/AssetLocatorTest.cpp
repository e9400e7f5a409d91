// Where the programs look for their data: the environment's folder alone when set, else the
// folder beside the program, then the XDG data folders; what counts as a data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "engine/resources/AssetLocator.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetLocator;

// Sets (or unsets) an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

void MakeDataFolder(const fs::path& dir) {
  fs::create_directories(dir / "Resources");
  fs::create_directories(dir / "StreamingAssets");
}

TEST(AssetLocator, TheEnvironmentsFolderIsTheOnlyCandidate) {
  testing_support::TempDir dir;
  const ScopedEnv env("SKYPERCH_ASSETS", (dir.path() / "a").string());
  EXPECT_EQ(AssetLocator::Candidates(), std::vector<fs::path>{dir.path() / "a"});
  std::string error;
  EXPECT_FALSE(AssetLocator::Find(&error));
  EXPECT_NE(error.find((dir.path() / "a" / "Resources").string()), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  MakeDataFolder(dir.path() / "a");
  EXPECT_EQ(AssetLocator::Find(), dir.path() / "a");
}

TEST(AssetLocator, BesideTheProgramThenTheXdgDataFolders) {
  testing_support::TempDir dir;
  const ScopedEnv assets("SKYPERCH_ASSETS", std::nullopt);
  const ScopedEnv xdg("XDG_DATA_DIRS", (dir.path() / "one").string() + "::" + (dir.path() / "two").string());
  const std::vector<fs::path> c = AssetLocator::Candidates();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0], (AssetLocator::ProgramDir() / ".." / "share" / "skyperch").lexically_normal());
  EXPECT_EQ(c[1], dir.path() / "one" / "skyperch");
  EXPECT_EQ(c[2], dir.path() / "two" / "skyperch");
  // The build tree has the installed layout: the test program finds the checked-in data.
  EXPECT_EQ(AssetLocator::Find(), c[0]);
}

TEST(AssetLocator, WithoutXdgDataDirsTheStandardFoldersAreUsed) {
  const ScopedEnv assets("SKYPERCH_ASSETS", std::nullopt);
  const ScopedEnv xdg("XDG_DATA_DIRS", std::nullopt);
  const std::vector<fs::path> c = AssetLocator::Candidates();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[1], fs::path("/usr/local/share/skyperch"));
  EXPECT_EQ(c[2], fs::path("/usr/share/skyperch"));
}

TEST(AssetLocator, ADataFolderHoldsBothParts) {
  testing_support::TempDir dir;
  std::string why;
  EXPECT_FALSE(AssetLocator::IsDataFolder(dir.path(), &why));
  fs::create_directories(dir.path() / "Resources");
  EXPECT_FALSE(AssetLocator::IsDataFolder(dir.path(), &why));
  EXPECT_NE(why.find("StreamingAssets"), std::string::npos) << why;
  // A file where the folder should be does not count.
  std::ofstream(dir.path() / "StreamingAssets") << "x";
  EXPECT_FALSE(AssetLocator::IsDataFolder(dir.path()));
  fs::remove(dir.path() / "StreamingAssets");
  fs::create_directories(dir.path() / "StreamingAssets");
  EXPECT_TRUE(AssetLocator::IsDataFolder(dir.path()));
}

TEST(AssetLocator, PrivateLibrariesBesideTheProgramThenInItsLibraryFolder) {
  const std::vector<fs::path> c = AssetLocator::LibraryCandidates("libqusdk.so");
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0], AssetLocator::ProgramDir() / "libqusdk.so");
  EXPECT_TRUE(fs::exists(c[1])) << c[1] << " (the build tree keeps the install layout)";
}

}  // namespace
