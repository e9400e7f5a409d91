/*
 * Turns engine callbacks into MainManager events and loads texts and pictures through HTTP
 * requests. Awake fills the scene references, then Start lets the host run its start-up and sets
 * started_, the flag without which no frame event is raised. The timers begin only when
 * StartTimers is called, and they belong to this object. A request captures a reference to this
 * object, and its answer is dropped if the object is gone when it arrives.
 */
#include "game/core/MainMono.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/http/HttpClient.h"
#include "engine/resources/Png.h"
#include "engine/ui/Image.h"
#include "game/core/MainManager.h"
#include "game/core/GameSeams.h"

namespace game {
namespace {

// A path that is not found gives an empty reference, so users of the scene fields must test them,
// as CopyAudioSources does.
engine::GameObjectRef FindUnder(engine::GameObject& root, const char* path) {
  engine::Transform* t = root.transform().Find(path);
  return t ? engine::GameObjectRef(&t->gameObject()) : engine::GameObjectRef();
}

std::shared_ptr<engine::Texture> RenderTarget(const char* name) {
  auto texture = engine::Texture::Create(512, 512, name);
  texture->isRenderTarget = true;
  return texture;
}

}  // namespace

// Only the host is shared with the copy. Scene references, textures, started_ and the ticker begin
// at their defaults, so the copy needs its own Awake and Start.
std::unique_ptr<engine::Component> MainMono::Clone() const {
  auto copy = std::make_unique<MainMono>();
  copy->host_ = host_;
  return copy;
}

void MainMono::Awake() {
  struct Node {
    engine::GameObjectRef MainMono::*ref;
    const char* path;
  };
  // Paths are relative to this component's object and must match the scene's node names; a renamed
  // node leaves its field empty without an error.
  static constexpr Node kNodes[] = {{&MainMono::m_tranCanvas, "Canvas"},
                                    {&MainMono::m_tranCanvasBack, "Canvas/Back"},
                                    {&MainMono::m_tranCanvasNormal, "Canvas/Normal"},
                                    {&MainMono::tranCanvasMiddle, "Canvas/Middle"},
                                    {&MainMono::m_tranCanvasWindow, "Canvas/Window"},
                                    {&MainMono::m_tranCanvasTip, "Canvas/Tip"},
                                    {&MainMono::m_tranEffectGroup, "EffectGroup"},
                                    {&MainMono::m_tranPool, "Pool"},
                                    {&MainMono::m_auBG, "Audio/BG"},
                                    {&MainMono::m_auFront, "Audio/Front"},
                                    {&MainMono::m_auFrontLoop, "Audio/FrontLoop"},
                                    {&MainMono::CamerRota, "CamerRota"},
                                    {&MainMono::m_mainCamera, "CamerRota/Main Camera"}};
  engine::GameObject& root = gameObject();
  for (const Node& node : kNodes) this->*node.ref = FindUnder(root, node.path);
  m_renGet = RenderTarget("renGet");
  m_renWin = RenderTarget("renWin");
}

void MainMono::Start() {
  if (host_) host_->StartUp(*this);
  // Set only after StartUp returns: until then the three frame callbacks raise nothing and
  // IdleUnseen answers false, so listeners never see a half-started game.
  started_ = true;
  GameSeams::BeginGatewayLogin();
}

void MainMono::CopyAudioSources() {
  engine::Engine& e = engine::Engine::Get();
  // Emptied before the template is looked up, so a missing m_auFront leaves no sources; otherwise
  // the list gets AudioNumber copies, 8 by default.
  m_listAudio.clear();
  if (engine::GameObject* front = m_auFront.Get()) {
    for (int i = 0; i < AudioNumber; ++i) {
      engine::GameObject& copy = e.scene().Instantiate(*front, &gameObject().transform());
      m_listAudio.emplace_back(&copy);
    }
  }
}

void MainMono::StartTimers() {
  engine::Routines& r = engine::Engine::Get().routines();
  const engine::GameObjectRef self(&gameObject());
  // Routines tied to this object stop with it. Each waits again from its own call, so a
  // failing listener does not stop it.
  // Frames that are skipped need not stop for it: the ticker counts its seconds there and
  // keeps a skip from passing over one a listener must hear.
  constexpr double kSecond = 1.0;
  const engine::Routines::Id second = r.Every(
      kSecond, [] { MainManager::Instance().InvokeOneSecond(); }, false, self, [] { return true; });
  // The ticker needs the same period as the timer, because it looks ahead by restarting its
  // countdown from it. With 0.4 s left and 29 seconds to spare, the first tick that must be heard
  // is 29.4 s away.
  secondTicker_ = std::make_unique<SecondTicker>(r, second, kSecond);
  // Falls due 20 times per second of game time. Its last test lets skipped frames pass when the
  // hub is absent or nobody hears the event, and asks HasInstance first so that the question does
  // not create the hub.
  r.Every(
      0.05, [] { MainManager::Instance().InvokeFixedTime(); }, false, self,
      [] { return !MainManager::HasInstance() || !MainManager::Instance().FixedTimeHeard(); });
}

void MainMono::Update() {
  if (!started_) return;
  // Update listeners run before the debug keys and the mouse-down event, so a press is announced
  // after they have handled the same frame.
  MainManager::Instance().InvokeUpdate();
  const engine::Input& input = engine::Engine::Get().input();
  if (GameSeams::Current().debugKeys && host_) host_->DebugKeys(input);
  if (input.GetMouseButtonDown(0)) MainManager::Instance().InvokeMouseDown();
}

// A fixed-update listener must get its steps, so one is enough to make this false. HasInstance
// comes first because Instance would create the hub.
bool MainMono::IdleUnseen() const {
  return started_ && MainManager::HasInstance() && !MainManager::Instance().FixedUpdateHeard();
}

void MainMono::FixedUpdate() {
  if (started_) MainManager::Instance().InvokeFixedUpdate();
}

void MainMono::LateUpdate() {
  if (started_) MainManager::Instance().InvokeLateUpdate();
}

void MainMono::InitShopData() {
  engine::KeyValueStore& s = engine::Engine::Get().store();
  {
    // One transaction with the first-launch marker last: a kill part-way leaves none of
    // them, so the next start writes them all again.
    engine::KeyValueStore::Batch batch(s);
    s.SetInt("CurLevel", 0);
    s.SetInt("BrokenLevel", 0);
    s.SetInt("FloorBricks", 0);
    s.SetInt("MyMoney", 500);
    s.SetInt("MyParameter1", 0);
    s.SetInt("MyParameter2", 0);
    s.SetInt("BgMusic", 1);
    s.SetInt("Voice", 1);
    s.SetInt("PersonA", 0);
    s.SetInt("PersonB", 0);
    s.SetInt("PersonC", 0);
    s.SetInt("StairsSpeed", 0);
    s.SetInt("Defense", 0);
    s.SetInt("Earnings", 0);
    s.SetInt("Guidance", 0);
    s.SetInt("MyBest", 1);
  }
  // Read back after the block, when the batch has already gone out of scope.
  engine::Log::Info("首次设置后" + std::to_string(s.GetInt("BgMusic")));
}

void MainMono::RemoveAllSaveData() {
  // Stored values return to their first-launch state before the files go; without a host only the
  // values are reset.
  InitShopData();
  if (host_) host_->RemoveSavedFiles();
}

void MainMono::GetStreamingAssetsText(const std::string& filaName, std::function<void(const std::string&)> action) {
  const engine::Application& app = engine::Engine::Get().app();
  const std::string folder = app.streamingAssetsPath.string();
  GetText(app.platform == "Android" ? folder + "/" + filaName : "file://" + folder + "/" + filaName, std::move(action));
}

void MainMono::GetResPack(const std::string& path, std::function<void(std::shared_ptr<engine::Pack>)> callback) {
  if (host_) host_->GetResPack(path, std::move(callback));
}

void MainMono::GetText(const std::string& str, std::function<void(const std::string&)> action) {
  engine::HttpRequest req;
  req.url = str;
  const engine::GameObjectRef self(&gameObject());
  engine::Engine::Get().http().Send(std::move(req), [self, action = std::move(action)](const engine::HttpResponse& r) {
    if (!self || !action) return;
    // Failure also reaches the caller, as an empty string, so it looks the same as an empty file.
    action(r.ok() && r.status == 200 ? r.body : std::string());
  });
}

namespace {

void ShowIn(engine::GameObject* raw, std::shared_ptr<engine::Texture> picture) {
  if (!raw) return;
  if (auto* image = raw->GetComponent<engine::Image>()) image->texture = std::move(picture);
}

}  // namespace

void MainMono::ReadPictrue(int index, engine::GameObject* raw) {
  // Index 12 tries the resource LobbyPicture/house12 first and falls back to House12.jpg in the
  // persistent folder; index 40 goes straight to House40.jpg.
  if (index <= 36) {
    auto picture = engine::Engine::Get().resources().LoadTexture("LobbyPicture/house" + std::to_string(index));
    // Noted before the move below, which leaves the pointer empty. A missing resource still goes
    // to ShowIn, so the image has no texture until the file's answer comes.
    const bool found = picture != nullptr;
    ShowIn(raw, std::move(picture));
    if (found) return;
  }
  const std::string file = engine::Engine::Get().app().persistentDataPath.string() + "/House" + std::to_string(index) + ".jpg";
  ReadPictureFile("file:///" + file, raw);
}

void MainMono::ReadWinPictrue(engine::GameObject* raw) {
  ReadPictureFile("file:///" + engine::Engine::Get().app().persistentDataPath.string() + "/Win.jpg", raw);
}

void MainMono::ReadPictureFile(const std::string& url, engine::GameObject* raw) {
  engine::HttpRequest req;
  req.url = url;
  const engine::GameObjectRef self(&gameObject());
  // The answer holds a reference instead of the bare pointer, so a target destroyed in the
  // meantime is noticed.
  const engine::GameObjectRef target(raw);
  engine::Engine::Get().http().Send(std::move(req), [self, target](const engine::HttpResponse& r) {
    if (!self || !target) return;
    // Our picture files are PNG whatever their name says; a failed or broken one shows the
    // fallback picture.
    auto picture = r.ok() && r.status == 200 ? engine::png::Decode(r.body) : nullptr;
    if (!picture) picture = engine::Engine::Get().resources().LoadTexture("Default/6666667");
    ShowIn(target.Get(), std::move(picture));
  });
}

void MainMono::ReadNetImage(const std::string& pathf, std::function<void(std::shared_ptr<engine::Texture>)> callback) {
  engine::HttpRequest req;
  req.url = pathf;
  const engine::GameObjectRef self(&gameObject());
  engine::Engine::Get().http().Send(std::move(req), [self, callback = std::move(callback)](const engine::HttpResponse& r) {
    // Unlike GetText, a failure is silent: the callback runs only with a decoded picture, so
    // callers must not wait for it.
    if (!self || !callback || !r.ok() || r.status != 200) return;
    if (auto picture = engine::png::Decode(r.body)) callback(std::move(picture));
  });
}

void MainMono::ReadNetImage2(const std::string& pathf, engine::Vector2, engine::GameObject* raw) {
  engine::HttpRequest req;
  req.url = pathf;
  const engine::GameObjectRef self(&gameObject());
  const engine::GameObjectRef target(raw);
  engine::Engine::Get().http().Send(std::move(req), [self, target](const engine::HttpResponse& r) {
    if (!self) return;
    if (!r.ok()) {
      engine::Log::Info(r.error);
      return;
    }
    auto picture = engine::png::Decode(r.body);
    engine::Routines& routines = engine::Engine::Get().routines();
    // Shown after a short wait, with the target looked up again then. The unload waits once more,
    // so the image already holds the new picture when unused assets are dropped. Both waits are
    // tied to this object.
    routines.Wait(0.01, [self, target, picture] {
      ShowIn(target.Get(), picture);
      engine::Engine::Get().routines().Wait(0.01, [] { engine::Engine::Get().resources().UnloadUnusedAssets(); }, false, self);
    }, false, self);
  });
}

}  // namespace game
