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
#include "game/economy/DataManager.h"
#include "game/economy/JsonDataManager.h"
#include "game/economy/TipsMsgHandle.h"
#include "game/resources/ABHandle.h"
#include "game/resources/ToolsManager.h"
#include "game/ui/UIManager.h"
#include "game/core/Texts.h"

namespace game {
namespace {

engine::GameObjectRef FindUnder(engine::GameObject& root, const char* path) {
  engine::Transform* t = root.transform().Find(path);
  return t ? engine::GameObjectRef(&t->gameObject()) : engine::GameObjectRef();
}

}  // namespace

std::unique_ptr<engine::Component> MainMono::Clone() const { return std::make_unique<MainMono>(); }

void MainMono::Awake() {
  engine::GameObject& root = gameObject();
  m_tranCanvas = FindUnder(root, "Canvas");
  m_tranCanvasBack = FindUnder(root, "Canvas/Back");
  m_tranCanvasNormal = FindUnder(root, "Canvas/Normal");
  tranCanvasMiddle = FindUnder(root, "Canvas/Middle");
  m_tranCanvasWindow = FindUnder(root, "Canvas/Window");
  m_tranCanvasTip = FindUnder(root, "Canvas/Tip");
  m_tranEffectGroup = FindUnder(root, "EffectGroup");
  m_tranPool = FindUnder(root, "Pool");
  m_auBG = FindUnder(root, "Audio/BG");
  m_auFront = FindUnder(root, "Audio/Front");
  m_auFrontLoop = FindUnder(root, "Audio/FrontLoop");
  CamerRota = FindUnder(root, "CamerRota");
  m_mainCamera = FindUnder(root, "CamerRota/Main Camera");
  m_renGet = engine::Texture::Create(512, 512, "renGet");
  m_renGet->isRenderTarget = true;
  m_renWin = engine::Texture::Create(512, 512, "renWin");
  m_renWin->isRenderTarget = true;
}

void MainMono::Start() {
  engine::Engine& e = engine::Engine::Get();
  // 1. First launch.
  if (e.store().GetInt("MyBest") <= 0) InitShopData();
  DataManager::ClampStoredValues();
  // Stored settings asked for by the run, before anything reads the store.
  if (const auto& afterDefaults = GameSeams::Current().afterDefaults) afterDefaults();
  // 2.
  e.app().keepScreenOn = true;
  // 3. One-shot sound sources, copies of the template source.
  m_listAudio.clear();
  if (engine::GameObject* front = m_auFront.Get()) {
    for (int i = 0; i < AudioNumber; ++i) {
      engine::GameObject& copy = e.scene().Instantiate(*front, &gameObject().transform());
      m_listAudio.emplace_back(&copy);
    }
  }
  // 4.
  e.app().targetFrameRate = 60;
  // 5 to 8.
  MainManager& hub = MainManager::Instance();
  hub.SetComponent(this);
  hub.Init();
  ToolsManager& tools = ToolsManager::Instance();
  tools.SetComponent(this);
  tools.Init();
  DataManager& data = DataManager::Instance();
  data.SetComponent(this);
  data.Init();
  UIManager& ui = UIManager::Instance();
  ui.SetComponent(this);
  ui.Init();
  // 9 to 13.
  StartTimers();
  ui.OpenPanel("PanelLoading");
  tools.PlayBgAudio(0, true);
  hub.EnterGame();
  started_ = true;
  GameSeams::BeginGatewayLogin();
}

void MainMono::StartTimers() {
  engine::Routines& r = engine::Engine::Get().routines();
  const engine::GameObjectRef self(&gameObject());
  // Routines tied to this object stop with it. Each waits again from its own call, so a
  // failing listener does not stop it.
  r.Every(
      1.0, [] { MainManager::Instance().InvokeOneSecond(); }, false, self);
  r.Every(
      0.05, [] { MainManager::Instance().InvokeFixedTime(); }, false, self,
      [] { return !MainManager::HasInstance() || !MainManager::Instance().FixedTimeHeard(); });
}

void MainMono::Update() {
  if (!started_) return;
  MainManager::Instance().InvokeUpdate();
  const engine::Input& input = engine::Engine::Get().input();
  if (GameSeams::Current().debugKeys) {
    if (input.GetKey(engine::KeyCode::Q)) DataManager::Instance().IncomeExpensesMoney(10000);
    if (input.GetKeyDown(engine::KeyCode::Space)) {
      UIManager::Instance().ShowTips(TxZh("tip.debug"));
      ToolsManager::Instance().CameraShake(3, 3);
    }
  }
  if (input.GetMouseButtonDown(0)) MainManager::Instance().InvokeMouseDown();
}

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
  engine::Log::Info("首次设置后" + std::to_string(s.GetInt("BgMusic")));
}

void MainMono::RemoveAllSaveData() {
  InitShopData();
  // Through the store, so a save still on its way cannot bring the file back.
  JsonDataManager::Instance().DeleteJson(TipsMsgHandle::kFileName);
}

void MainMono::GetStreamingAssetsText(const std::string& filaName, std::function<void(const std::string&)> action) {
  const engine::Application& app = engine::Engine::Get().app();
  const std::string folder = app.streamingAssetsPath.string();
  GetText(app.platform == "Android" ? folder + "/" + filaName : "file://" + folder + "/" + filaName, std::move(action));
}

void MainMono::GetResPack(const std::string& path, std::function<void(std::shared_ptr<engine::Pack>)> callback) {
  ABHandle::GetResPack(path, std::move(callback));
}

void MainMono::GetText(const std::string& str, std::function<void(const std::string&)> action) {
  engine::HttpRequest req;
  req.url = str;
  const engine::GameObjectRef self(&gameObject());
  engine::Engine::Get().http().Send(std::move(req), [self, action = std::move(action)](const engine::HttpResponse& r) {
    if (!self || !action) return;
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
  if (index <= 36) {
    auto picture = engine::Engine::Get().resources().LoadTexture("LobbyPicture/house" + std::to_string(index));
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
    routines.Wait(0.01, [self, target, picture] {
      ShowIn(target.Get(), picture);
      engine::Engine::Get().routines().Wait(0.01, [] { engine::Engine::Get().resources().UnloadUnusedAssets(); }, false, self);
    }, false, self);
  });
}

}  // namespace game
