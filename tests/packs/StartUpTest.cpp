// The whole start: a game session whose first scene is the start-up scene, pressed by
// itself as --hot-update does, ending in the running main scene; and the text effect
// opening the pack that the start-up copied.
#include <optional>

#include "HotFixFixture.h"

#include "game/session/GameSession.h"
#include "game/core/GameSeams.h"
#include "game/core/MainMono.h"
#include "game/presentation/EffectHandle.h"
#include "game/session/ResourceHooks.h"
#include "engine/ui/Text.h"
#include "game/presentation/ToolsManager.h"
#include "support/Wait.h"

namespace {

namespace fs = std::filesystem;
using testing_support::LoopbackFileServer;
using testing_support::LoopbackHttpClient;
using testing_support::ReadFile;

// Runs a game session from its start-up scene against a loopback file server and checks what each
// hot-update mode does on the way to the main scene. Start resets the resource singletons, brings
// up the server, points the seams at it, then creates the session and begins the start-up.
// RunUntil steps the session one frame at a time until a condition holds or 15 seconds pass,
// usually with GameRunning as the condition. TearDown takes these apart in a fixed order, session
// first.
class StartUpTest : public ::testing::Test {
 protected:
  void Start(game::hotfix::HotUpdateMode mode) {
    game::hotfix::ResetResourceSingletons();
    // The file server holds what the package holds: nothing newer.
    server_ = std::make_unique<LoopbackFileServer>(fs::path(SKYPERCH_SOURCE_ASSETS) / "StreamingAssets");
    // Held in an optional so that the override begins here, before the session exists, and ends at
    // a chosen point in TearDown.
    seams_.emplace();
    seams_->seams().hotFixServerUrl = server_->base();
    engine::EngineOptions eo;
    eo.persistentDir = dir_.path();
    session_ = std::make_unique<game::GameSession>(std::move(eo));
    // The client needs the session's main loop, so it can only be made now; it must be in place
    // before BeginStartUp can send a request.
    session_->engine().SetHttpClient(std::make_unique<LoopbackHttpClient>(session_->engine().mainLoop()));
    game::hotfix::RegisterStartScene(session_->engine());
    game::hotfix::BeginStartUp(session_->engine(), mode);
  }
  void TearDown() override {
    // The session goes while the seams and the server it was started with still exist, and the
    // singletons are reset once it no longer uses them.
    session_.reset();
    game::hotfix::ResetResourceSingletons();
    seams_.reset();
    server_.reset();
  }
  template <typename Pred>
  bool RunUntil(Pred pred) {
    return testing_support::PumpUntil(pred, [this] { session_->RunFrames(1); }, std::chrono::seconds(15));
  }
  // The null check lets this be polled from the first frame, before the session has its MainMono.
  bool GameRunning() { return session_->mono() && session_->mono()->started(); }

  testing_support::TempDir dir_;
  engine::LogCapture log_;
  std::unique_ptr<LoopbackFileServer> server_;
  std::unique_ptr<game::GameSession> session_;
  std::optional<game::ScopedSeams> seams_;
};

TEST_F(StartUpTest, StartModeRunsTheSequenceIntoTheMainScene) {
  Start(game::hotfix::HotUpdateMode::Start);
  EXPECT_EQ(session_->engine().activeSceneName(), "StartScene");
  ASSERT_TRUE(RunUntil([&] { return GameRunning(); }));
  EXPECT_TRUE(log_.Contains("*************已是最新资源*************"));
  const fs::path packs = dir_.path() / "Linux";
  EXPECT_EQ(ReadFile(packs / "TextEffect.respack"),
            ReadFile(fs::path(SKYPERCH_SOURCE_ASSETS) / "StreamingAssets" / "Linux" / "TextEffect.respack"));

  // The text effect opens the copied pack and finds its label.
  engine::GameObject* effect = nullptr;
  // The object arrives through the callback, possibly some frames later, so the test pumps until
  // the pointer is set.
  game::ToolsManager::Instance().ShowTextEffect("Effect/TextEffect", {0, 2, 0}, {0, 0, 0}, 1, nullptr, "+100",
                                                [&](engine::GameObject* o) { effect = o; });
  ASSERT_TRUE(RunUntil([&] { return effect != nullptr; }));
  engine::Transform* label = effect->transform().Find("Canvas/Text");
  ASSERT_NE(label, nullptr);
  const engine::Text* text = label->gameObject().GetComponent<engine::Text>();
  ASSERT_NE(text, nullptr) << "the shipped text effect carries no text widget";
  EXPECT_EQ(text->text, "+100");
}

TEST_F(StartUpTest, SkipModeStartsTheGameWithoutAskingForTheList) {
  Start(game::hotfix::HotUpdateMode::Skip);
  ASSERT_TRUE(RunUntil([&] { return GameRunning(); }));
  EXPECT_EQ(server_->Requests("/ResInfoJson.txt"), 0);
}

TEST_F(StartUpTest, OffGoesStraightToTheMainScene) {
  Start(game::hotfix::HotUpdateMode::Off);
  ASSERT_TRUE(RunUntil([&] { return GameRunning(); }));
  // Neither the platform line nor a version request may appear, which shows that the update
  // sequence did not run.
  EXPECT_FALSE(log_.Contains("当前平台是:"));
  EXPECT_EQ(server_->Requests("/Version.txt"), 0);
}

TEST_F(StartUpTest, PlayerModeWaitsForTheButton) {
  Start(game::hotfix::HotUpdateMode::Player);
  // Thirty frames give a start that wrongly goes ahead by itself the time to show.
  for (int i = 0; i < 30; ++i) session_->RunFrames(1);
  EXPECT_EQ(session_->engine().activeSceneName(), "StartScene");
  EXPECT_FALSE(log_.Contains("当前平台是:"));
  engine::GameObject* hot = session_->engine().scene().Find("Canvas/PanelHotFix");
  ASSERT_NE(hot, nullptr);
  EXPECT_FALSE(hot->activeSelf());
  EXPECT_TRUE(session_->engine().scene().Find("Canvas/PanelStart")->activeSelf());
}

TEST(HotUpdateOption, ParsesItsTwoValues) {
  EXPECT_EQ(game::hotfix::ParseHotUpdateMode("start"), game::hotfix::HotUpdateMode::Start);
  EXPECT_EQ(game::hotfix::ParseHotUpdateMode("skip"), game::hotfix::HotUpdateMode::Skip);
  // Matching is case-sensitive, and an unknown word gives no mode instead of a default one.
  EXPECT_FALSE(game::hotfix::ParseHotUpdateMode("Start"));
  EXPECT_FALSE(game::hotfix::ParseHotUpdateMode(""));
}

}  // namespace
