#include "game/session/GameSession.h"

#include "game/core/CommonHandle.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/http/NetworkHttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resources/ComponentRegistry.h"
#include "game/characters/CharacterMono.h"
#include "game/core/GameStats.h"
#include "game/core/MainManager.h"
#include "game/core/MainMono.h"
#include "game/core/Services.h"
#include "game/economy/DataManager.h"
#include "game/network/MiniGameSingleton.h"
#include "game/network/NetMono.h"
#include "game/network/NetworkSetup.h"
#include "game/network/UserInfoSingleton.h"
#include "game/platform/PlatformSetup.h"
#include "game/platform/QuGame.h"
#include "game/platform/QuSdk.h"
#include "game/platform/QuUserManager.h"
#include "game/presentation/DecorBehaviours.h"
#include "game/session/GameHandlers.h"
#include "game/session/GameStartUp.h"
#include "game/session/ResourceHooks.h"
#include "game/presentation/ToolsManager.h"
#include "game/resources/hotfix/HotFixMono.h"
#include "game/resources/hotfix/StartScene.h"
#include "game/ui/UIManager.h"

namespace game {

void ResetGameSingletons() {
  // The services go down in their declared order (Services.h).
  ServiceStore::Current().Clear();
  GameStats::Reset();
}

void GameSession::RegisterGameComponents() {
  auto& reg = engine::ComponentRegistry::Instance();
  if (reg.Has("Rotate")) return;
  reg.Register("Rotate", [](const nlohmann::json&, engine::Resources&) { return std::make_unique<Rotate>(); });
  reg.Register("RotaMySelf", [](const nlohmann::json& j, engine::Resources&) {
    auto c = std::make_unique<RotaMySelf>();
    c->angle = j.value("angle", 0.0f);
    return c;
  });
  reg.Register("RoteMySelfMono", [](const nlohmann::json&, engine::Resources&) { return std::make_unique<RoteMySelfMono>(); });
  reg.Register("AnimMoveTarget", [](const nlohmann::json& j, engine::Resources&) {
    auto c = std::make_unique<AnimMoveTarget>();
    c->Loop = j.value("loop", true);
    c->Speed = j.value("speed", 1.0f);
    return c;
  });
  reg.Register("CharacterMono", [](const nlohmann::json&, engine::Resources&) { return std::make_unique<CharacterMono>(); });
}

GameSession::GameSession(engine::EngineOptions engineOptions, GameOptions options)
    : options_(std::move(options)), handlers_(std::make_unique<GameHandlers>()) {
  ResetGameSingletons();
  services_.Install();
  engineOptions.referenceResolution = CommonHandle::ReferenceResolution;
  engine_ = std::make_unique<engine::Engine>(std::move(engineOptions));
  // Trigger physics before any scene object exists, so every collider finds the world.
  engine_->SetPhysics(std::make_unique<engine::PhysicsWorld>());
  engine_->SetHttpClient(engine::MakeNetworkHttpClient(engine_->mainLoop()));
  RegisterGameComponents();
  InstallTexts();
  const bool online = options_.online;
  HubHandlers* handlers = handlers_.get();
  engine_->RegisterScene("MainScene", [online, handlers](engine::Scene&) {
    engine::Engine& e = engine::Engine::Get();
    const auto t = e.resources().LoadTemplate("Scenes/MainScene");
    engine::GameObject& root = t ? e.Instantiate(*t) : e.scene().CreateObject("Main");
    // The runner comes first: it hands itself to the clients as it is attached, so the
    // gateway login at the end of start-up always finds it.
    if (online) root.AddComponent<NetMono>();
    root.AddComponent<MainMono>().SetHost(std::make_shared<GameStartUp>(*handlers));
  });
  // The session's wiring goes over what the program configured (keys, addresses, the page
  // opener) and is installed as one, to be put back as one when the session ends.
  GameSeams seams = GameSeams::Current();
  if (online) FillNetworkSeams(seams);
  hotfix::RegisterStartScene(*engine_);
  FillResourceSeams(seams);
  if (options_.platformHost) {
    PlatformSetup::InstallDesktopHost(options_.platform);
    QuGame::FillSeams(seams);
    platformInstalled_ = true;
  }
  // The online clients and the login flow reach the platform and each other through seams.
  // The clients' result toasts belong to the native library, not the host.
  seams.showToast = [](const std::string& msg) { QuSdk::showToast(msg); };
  seams.platformName = [] { return QuGame::GetPlatformName(); };
  seams.loginClients = LoginClients{
      [](const std::string& id) { UserInfoSingleton::Instance().SetSourceID(id); },
      [](const std::string& id) { MiniGameSingleton::Instance().SetSourceID(id); },
      [] { UserInfoSingleton::Instance().BeginNetwordLogin(); },
      [] { return UserInfoSingleton::Instance().GetUserName(); }};
  seams.autoPress = AutoPress::None;
  seams.debugKeys = options_.debugKeys;
  const std::vector<StoredSetting> settings = options_.settings;
  seams.afterDefaults = [settings] {
    engine::KeyValueStore& s = engine::Engine::Get().store();
    for (const StoredSetting& v : settings) {
      if (v.isText) {
        s.SetString(v.key, v.text);
      } else {
        s.SetInt(v.key, v.number);
      }
    }
  };
  seams_.emplace(std::move(seams));
}

GameSession::~GameSession() {
  // Scene objects go first (their callbacks may still reach the managers), then the game's
  // singletons, then the engine.
  if (platformInstalled_) PlatformSetup::Shutdown();
  engine_->scene().Clear();
  ResetGameSingletons();
  services_.Release();
  seams_.reset();
  engine_.reset();
}

void GameSession::InstallTexts() {
  Texts& texts = Texts::Instance();
  texts.Load(engine_->resources());
  std::optional<Language> language = options_.language;
  if (!language) language = Texts::Parse(engine_->store().GetString(Texts::kStoredKey));
  texts.SetLanguage(language.value_or(options_.localeLanguage));
  engine_->SetTextResolver([](std::string_view key) -> std::optional<std::string> {
    if (!Texts::HasInstance() || !Texts::Instance().loaded()) return std::nullopt;
    return Texts::Instance().Get(key);
  });
}

MainMono* GameSession::mono() const {
  engine::GameObject* root = engine_->scene().Find("Main");
  return root ? root->GetComponent<MainMono>() : nullptr;
}

void GameSession::LoadMainScene() { engine_->LoadScene("MainScene"); }

void GameSession::BeginStartUp(hotfix::HotUpdateMode mode) { hotfix::BeginStartUp(*engine_, mode); }

void GameSession::RunFrames(int frames, double frameSeconds) {
  // A run at full speed commits the stored values once in a while (checked every game
  // second, at most once per real second) and at the end, not at every change.
  engine::KeyValueStore& store = engine_->store();
  store.BeginBatch();
  auto lastCommit = std::chrono::steady_clock::now();
  const int perSecond = frameSeconds > 0 ? std::max(1, static_cast<int>(std::lround(1.0 / frameSeconds))) : 60;
  long long done = 0;
  while (done < frames && !engine_->app().quitRequested) {
    // Frames in which nothing is due are counted, not run; the last one runs, so what the
    // run ends on (a panel's countdown, the camera) is as a drawn frame would leave it.
    const long long before = done / perSecond;
    done += engine_->SkipQuietFrames(frameSeconds, frames - done - 1);
    if (done < frames) {
      engine_->StepFrame(frameSeconds);
      ++done;
    }
    if (done / perSecond == before) continue;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastCommit < std::chrono::seconds(1)) continue;
    lastCommit = now;
    store.CommitBatch();
    store.BeginBatch();
  }
  store.CommitBatch();
}

void GameSession::RunSeconds(double gameSeconds, double frameSeconds) {
  RunFrames(static_cast<int>(std::llround(gameSeconds / frameSeconds)), frameSeconds);
}

}  // namespace game
