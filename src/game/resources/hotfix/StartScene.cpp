/*
 * Sets up the start-up scene and decides how a run enters the game. RegisterStartScene teaches the
 * engine the component kinds and a builder for the scene; BeginStartUp then records the automatic
 * press in GameSeams and loads a scene. Loading the start-up scene creates the "HotFix" object,
 * whose HotfixCreateMono brings in the controller that reads that setting.
 */
#include "game/resources/hotfix/StartScene.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/resources/ComponentRegistry.h"
#include "game/core/GameSeams.h"
#include "game/resources/ABHandle.h"
#include "game/resources/BinDataReader.h"
#include "game/resources/hotfix/HotFixManager.h"
#include "game/resources/hotfix/HotFixMono.h"
#include "game/resources/hotfix/HotFixWidgets.h"
#include "game/resources/hotfix/HotfixCreateMono.h"

namespace game::hotfix {
namespace {

// The panels in code, for a build whose assets lack the template.
void BuildDefaultCanvas(engine::Scene& scene) {
  // The object names and nesting are a contract with HotFixMono::Start, which finds them by paths
  // such as "Canvas/PanelHotFix/Download". Rename one here and its reference there stays empty.
  engine::GameObject& canvas = scene.CreateObject("Canvas");
  engine::GameObject& start = scene.CreateObject("PanelStart", &canvas.transform());
  scene.CreateObject("Button", &start.transform()).AddComponent<HotFixButton>();
  engine::GameObject& hot = scene.CreateObject("PanelHotFix", &canvas.transform());
  scene.CreateObject("Text", &hot.transform()).AddComponent<HotFixLabel>();
  scene.CreateObject("Download", &hot.transform()).AddComponent<HotFixButton>();
  scene.CreateObject("Start", &hot.transform()).AddComponent<HotFixButton>();
}

}  // namespace

void RegisterStartScene(engine::Engine& engine) {
  auto& reg = engine::ComponentRegistry::Instance();
  // One name stands for all three kinds: they are registered together, so a repeated call skips
  // the whole group.
  if (!reg.Has("HotfixCreateMono")) {
    reg.Register("HotfixCreateMono",
                 [](const nlohmann::json&, engine::Resources&) { return std::make_unique<HotfixCreateMono>(); });
    reg.Register("HotFixButton", [](const nlohmann::json&, engine::Resources&) { return std::make_unique<HotFixButton>(); });
    reg.Register("HotFixLabel", [](const nlohmann::json& j, engine::Resources&) {
      auto c = std::make_unique<HotFixLabel>();
      c->text = j.value("text", "");
      return c;
    });
  }
  engine.RegisterScene(kStartSceneName, [](engine::Scene& scene) {
    engine::Engine& e = engine::Engine::Get();
    if (const auto t = e.resources().LoadTemplate("Scenes/StartScene")) {
      e.Instantiate(*t);
    } else {
      BuildDefaultCanvas(scene);
    }
    // Added after the panels in both cases, because the controller it leads to looks them up when
    // it starts.
    scene.CreateObject("HotFix").AddComponent<HotfixCreateMono>();
  });
}

// The match is exact and case-sensitive: "start" gives Start, while "Start" or an empty text gives
// none.
std::optional<HotUpdateMode> ParseHotUpdateMode(std::string_view text) {
  if (text == "start") return HotUpdateMode::Start;
  if (text == "skip") return HotUpdateMode::Skip;
  return std::nullopt;
}

void BeginStartUp(engine::Engine& engine, HotUpdateMode mode) {
  switch (mode) {
    case HotUpdateMode::Off:
      // Off clears the automatic press too, so a choice from an earlier run does not linger.
      GameSeams::Current().autoPress = AutoPress::None;
      engine.LoadScene("MainScene");
      return;
    case HotUpdateMode::Player: GameSeams::Current().autoPress = AutoPress::None; break;
    case HotUpdateMode::Start: GameSeams::Current().autoPress = AutoPress::Start; break;
    case HotUpdateMode::Skip: GameSeams::Current().autoPress = AutoPress::Skip; break;
  }
  // The setting is written before the load, since HotFixMono::Start reads it while the scene comes
  // up.
  engine.LoadScene(kStartSceneName);
}

// Besides dropping the three services, this clears the automatic press so that the next start-up
// waits for a player unless BeginStartUp says otherwise.
void ResetResourceSingletons() {
  HotFixManager::ResetInstance();
  game::ABHandle::ResetMain();
  BinDataReader::ResetInstance();
  GameSeams::Current().autoPress = AutoPress::None;
}

}  // namespace game::hotfix
