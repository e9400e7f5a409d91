// A start-up scene for one test: a package and a file-server folder built by the pack
// tool, a fresh persistent folder, a loopback server and client, and the start-up scene
// loaded with its controller started. The main scene is a stand-in that only exists.
#pragma once

#include <optional>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "LoopbackHttp.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/GameSeams.h"
#include "game/resources/hotfix/HotFixManager.h"
#include "game/resources/hotfix/HotFixMono.h"
#include "game/resources/hotfix/HotFixWidgets.h"
#include "game/resources/hotfix/HotfixResData.h"
#include "game/resources/hotfix/StartScene.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace testing_support {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// A pack source folder N/N.prefab whose root holds one child.
inline void MakePackSource(const fs::path& src, const std::string& name, const std::string& child) {
  WriteFile(src / name / (name + ".prefab"),
            R"({ "name": ")" + name + R"(", "children": [ { "name": ")" + child + R"(" } ] })");
}

inline int RunPackTool(const std::string& args) {
  const std::string cmd = std::string(SKYPERCH_PACKTOOL) + " " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

inline void BuildFolder(const fs::path& src, const fs::path& out, int version) {
  ASSERT_EQ(RunPackTool("build --src " + src.string() + " --out " + out.string() + " --version " +
                        std::to_string(version)),
            0);
}

// Rewrites a folder's resource list through an edit of its records.
template <typename Edit>
void EditList(const fs::path& folder, Edit edit) {
  auto list = game::hotfix::ParseResList(game::hotfix::DecodeListText(ReadFile(folder / "ResInfoJson.txt")));
  ASSERT_TRUE(list);
  edit(*list);
  WriteFile(folder / "ResInfoJson.txt", game::hotfix::ResListFile(*list));
}

class HotFixFixture : public ::testing::Test {
 public:
  fs::path Package() const { return dir_.path() / "assets" / "StreamingAssets"; }
  fs::path ServerFolder() const { return dir_.path() / "server"; }
  fs::path Data() const { return dir_.path() / "data"; }
  fs::path DataPacks() const { return Data() / "Linux"; }
  fs::path Src(const std::string& name) const { return dir_.path() / ("src-" + name); }

  // Two packs, Alpha and Beta; the second set changes Beta and adds Gamma.
  void MakeSources() {
    MakePackSource(Src("one"), "Alpha", "A1");
    MakePackSource(Src("one"), "Beta", "B1");
    MakePackSource(Src("two"), "Alpha", "A1");
    MakePackSource(Src("two"), "Beta", "B2");
    MakePackSource(Src("two"), "Gamma", "G1");
  }

  // The persistent folder as a former run left it: a copy of a built folder.
  void SeedPersistent(const fs::path& from) {
    fs::create_directories(DataPacks());
    fs::copy(from, DataPacks(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The packs sit beside the lists in the persistent folder.
    for (const auto& e : fs::directory_iterator(DataPacks() / "Linux")) fs::copy(e.path(), DataPacks() / e.path().filename());
    fs::remove_all(DataPacks() / "Linux");
  }

  void StartServer() { server_ = std::make_unique<LoopbackFileServer>(ServerFolder()); }

  // Engine, start-up scene, controller started. serverUrl: empty for the loopback server.
  void StartEngine(std::string serverUrl = {}) {
    game::hotfix::ResetResourceSingletons();
    fs::create_directories(dir_.path() / "assets");
    fs::create_directories(Package());
    std::error_code ec;
    fs::create_directory_symlink(fs::path(SKYPERCH_SOURCE_ASSETS) / "Resources", dir_.path() / "assets" / "Resources", ec);
    engine::EngineOptions eo;
    eo.assetsDir = dir_.path() / "assets";
    eo.persistentDir = Data();
    fs::create_directories(Data());
    engine_ = std::make_unique<engine::Engine>(std::move(eo));
    auto client = std::make_unique<LoopbackHttpClient>(engine_->mainLoop());
    http_ = client.get();
    engine_->SetHttpClient(std::move(client));
    seams_.emplace();
    seams_->seams().hotFixServerUrl = !serverUrl.empty() ? serverUrl : server_ ? server_->base() : "";
    game::hotfix::RegisterStartScene(*engine_);
    engine_->RegisterScene("MainScene", [](engine::Scene& s) { s.CreateObject("Main"); });
    game::hotfix::BeginStartUp(*engine_, game::hotfix::HotUpdateMode::Player);
    engine_->StepFrame();
    engine_->StepFrame();
    ASSERT_NE(manager().GetCom(), nullptr);
  }

  void TearDown() override {
    engine_.reset();
    game::hotfix::ResetResourceSingletons();
    seams_.reset();
    server_.reset();
  }

  game::hotfix::HotFixManager& manager() { return game::hotfix::HotFixManager::Instance(); }
  engine::Engine& engine() { return *engine_; }
  bool InMainScene() const { return engine_->activeSceneName() == "MainScene"; }

  void Click(const std::string& path) {
    engine::GameObject* b = engine_->scene().Find(path);
    ASSERT_NE(b, nullptr) << path;
    auto* seam = b->GetComponent<game::hotfix::HotFixButton>();
    ASSERT_NE(seam, nullptr) << path;
    seam->Click();
  }
  void PressStart() { Click("Canvas/PanelStart/Button"); }
  void PressDownload() { Click("Canvas/PanelHotFix/Download"); }
  void PressSkip() { Click("Canvas/PanelHotFix/Start"); }

  // Steps frames of 1/60 s until the condition holds or a few real seconds pass.
  template <typename Pred>
  bool RunUntil(Pred pred, double realSeconds = 15) {
    return testing_support::PumpUntil(pred, [this] { engine_->StepFrame(); },
                                      std::chrono::milliseconds(static_cast<long>(realSeconds * 1000)));
  }
  // Runs frames while answers may still arrive, for checks that nothing more happens.
  void Settle(int frames = 120) {
    for (int i = 0; i < frames; ++i) {
      engine_->StepFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The update panel with the check's outcome (not the line shown while it runs).
  bool PanelShown() {
    engine::GameObject* p = engine_->scene().Find("Canvas/PanelHotFix");
    const auto phase = manager().phase();
    using Phase = game::hotfix::HotFixManager::Phase;
    return p && p->activeSelf() && phase != Phase::Local && phase != Phase::Network;
  }

  TempDir dir_;
  engine::LogCapture log_;
  std::unique_ptr<LoopbackFileServer> server_;
  std::unique_ptr<engine::Engine> engine_;
  LoopbackHttpClient* http_ = nullptr;
  std::optional<game::ScopedSeams> seams_;
};

}  // namespace testing_support
