// The whole update against the project's reference file server (serving a folder the pack
// tool built) through the game's own HTTP client, started as --hot-update start does.
#ifdef SKYPERCH_HAS_SERVER

#include "HotFixFixture.h"
#include "app/server/ReferenceServer.h"
#include "game/session/GameSession.h"
#include "game/core/GameSeams.h"
#include "game/core/MainMono.h"
#include "support/Wait.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuildFolder;
using testing_support::MakePackSource;
using testing_support::ReadFile;

// Builds version 1 packs into a StreamingAssets folder and version 2 packs into a served folder,
// then runs a session in Start mode until the main scene is up and compares the downloaded files
// with the served ones. The log must show that the shipped packs were copied and that two packs
// needed updating: Alpha, whose content went from A1 to A2, and Beta, which exists only in the
// second build.
TEST(ProjectServer, StartModeUpdatesFromTheReferenceFileServer) {
  testing_support::TempDir dir;
  engine::LogCapture log;
  game::hotfix::ResetResourceSingletons();
  const fs::path assets = dir.path() / "assets";
  MakePackSource(dir.path() / "one", "Alpha", "A1");
  MakePackSource(dir.path() / "two", "Alpha", "A2");
  MakePackSource(dir.path() / "two", "Beta", "B1");
  BuildFolder(dir.path() / "one", assets / "StreamingAssets", 1);
  BuildFolder(dir.path() / "two", dir.path() / "files", 2);
  // This temporary folder stands in for the whole assets directory, so the source tree's Resources
  // are linked in beside the built packs.
  fs::create_directory_symlink(fs::path(SKYPERCH_SOURCE_ASSETS) / "Resources", assets / "Resources");

  server::ServerSettings settings;
  settings.filesDir = dir.path() / "files";
  server::ReferenceServer srv(settings);
  ASSERT_TRUE(srv.Start()) << srv.error();
  game::ScopedSeams seams;
  // The base URL is read only after Start has succeeded.
  seams.seams().hotFixServerUrl = srv.baseUrl();

  engine::EngineOptions eo;
  eo.assetsDir = assets;
  eo.persistentDir = dir.path() / "data";
  {
    // The inner block destroys the session before the pack files are compared and the singletons
    // reset.
    game::GameSession session(std::move(eo));
    game::hotfix::RegisterStartScene(session.engine());
    game::hotfix::BeginStartUp(session.engine(), game::hotfix::HotUpdateMode::Start);
    ASSERT_TRUE(testing_support::PumpUntil([&] { return session.mono() && session.mono()->started(); },
                                           [&] { session.RunFrames(1); }, std::chrono::seconds(20)));
  }
  const fs::path packs = dir.path() / "data" / "Linux";
  EXPECT_TRUE(log.Contains("****************************拷贝****************************"));
  EXPECT_TRUE(log.Contains("需要更新的长度:2"));
  for (const char* f : {"Alpha.respack", "Beta.respack"}) {
    EXPECT_EQ(ReadFile(packs / f), ReadFile(dir.path() / "files" / "Linux" / f)) << f;
  }
  for (const char* f : {"Version.txt", "ResInfoJson.txt"}) {
    EXPECT_EQ(ReadFile(packs / f), ReadFile(dir.path() / "files" / f)) << f;
  }
  game::hotfix::ResetResourceSingletons();
}

}  // namespace

#endif
