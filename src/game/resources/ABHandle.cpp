/*
 * Turns pack names into panels, objects, materials and textures for the main scene, using one
 * loader held by a service. The synchronous loads open a pack through the base class, look up the
 * asset that shares its name and return null when a step fails; the background load takes the
 * pack's main asset and calls back only on success. Panels also need the frame driver, whose
 * canvas supplies their layer. Background requests go to the seam's packRequest when one is set,
 * otherwise to the base class's download.
 */
#include "game/resources/ABHandle.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/GameSeams.h"
#include "game/core/MainManager.h"
#include "game/core/MainMono.h"
#include "game/core/Services.h"

namespace game {

// The main scene's pack loader, one of the game's services.
class MainPackLoader final : public Service<MainPackLoader> {
 public:
  ABHandle handle;

 private:
  friend class ServiceStore;
  void OnServiceCreated() { handle.Init(); }
};

ABHandle& ABHandle::Main() { return MainPackLoader::Instance().handle; }

void ABHandle::ResetMain() { MainPackLoader::ResetInstance(); }

std::optional<std::string> ABHandle::ReadPath() const { return MainManager::Instance().GetReadPersistentABPath(); }
std::optional<std::string> ABHandle::WritePath() const { return MainManager::Instance().GetABReadPersistentPath(); }

void ABHandle::GetResPack(const std::string& path, PackCallback callback) {
  // The loader is looked up again when the response arrives, with HasInstance first so that a late
  // download does not ask for an absent loader. A loader created after ResetMain answers from its
  // own list, so a path it never started is dropped without a callback.
  RequestPack(
      path, [](const std::string& p) { return MainPackLoader::HasInstance() && MainPackLoader::Instance().handle.CheckIsLoad(p); }, std::move(callback));
}

void ABHandle::StartPackRequest(const std::string& path, PackCallback callback) {
  if (const auto& packRequest = GameSeams::Current().packRequest) {
    packRequest(path, std::move(callback));
  } else {
    // Asks this loader, whichever instance it is, whether the path is still wanted.
    RequestPack(path, StillWanted(), std::move(callback));
  }
}

engine::GameObject* ABHandle::ABLoad(const std::string& name, engine::Vector3 pos, engine::Quaternion rot,
                                     engine::Transform* parent) {
  const auto pack = OpenSync(name);
  if (!pack) return nullptr;
  // The asset is named like its pack: "ui/Shop" opens the pack "Shop", then looks for "Shop"
  // inside it.
  const auto asset = pack->FindAsset(FromPathGetName(name));
  return asset ? MakeObject(*pack, *asset, pos, rot, parent) : nullptr;
}

std::shared_ptr<engine::Material> ABHandle::ABLoadMaterial(const std::string& name) {
  const auto pack = OpenSync(name);
  if (!pack) return nullptr;
  const auto asset = pack->FindAsset(FromPathGetName(name));
  if (!asset) return nullptr;
  const auto m = pack->resources().LoadMaterial(*asset);
  // Each call hands out a new copy, so changing it leaves the pack's own material as it was.
  return m ? std::make_shared<engine::Material>(*m) : nullptr;
}

std::shared_ptr<engine::Texture> ABHandle::ABLoadTexture(const std::string& name) {
  const auto pack = OpenSync(name);
  if (!pack) return nullptr;
  const auto asset = pack->FindAsset(FromPathGetName(name));
  if (!asset) return nullptr;
  const auto t = pack->resources().LoadTexture(*asset);
  return t ? std::make_shared<engine::Texture>(*t) : nullptr;
}

MainMono* ABHandle::Driver() const {
  if (Com) return Com;
  return MainManager::HasInstance() ? MainManager::Instance().GetCom() : nullptr;
}

engine::Transform* ABHandle::PanelParent(std::int32_t level) const {
  MainMono* com = Driver();
  // With null here, MakePanel still creates the panel, but without a parent.
  if (!com || !com->m_tranCanvas) return nullptr;
  engine::Transform& canvas = com->m_tranCanvas->transform();
  if (level == kLevelNormal) {
    engine::Transform* t = canvas.Find("Normal");
    return t ? t : &canvas;
  }
  if (level == kLevelTips) {
    // The tips layer is "Tips"; the main scene names its node "Tip".
    if (engine::Transform* t = canvas.Find("Tips")) return t;
    if (com->m_tranCanvasTip) return &com->m_tranCanvasTip->transform();
    return &canvas;
  }
  return &canvas;
}

engine::GameObject* ABHandle::MakePanel(engine::Pack& pack, const std::string& assetPath, std::int32_t level) const {
  engine::Transform* parent = PanelParent(level);
  MainMono* com = Driver();
  const engine::Vector3 origin = (com && com->m_tranCanvas) ? com->m_tranCanvas->transform().position() : engine::Vector3{};
  // The canvas position holds only until the local position is zeroed below; the identity world
  // rotation set here stays.
  engine::GameObject* panel = MakeObject(pack, assetPath, origin, engine::Quaternion{}, parent);
  // Anchored at the layer's origin.
  if (panel) panel->transform().SetLocalPosition({0, 0, 0});
  return panel;
}

engine::GameObject* ABHandle::ABLoadPanel(const std::string& name, std::int32_t level) {
  std::string opened;
  const auto pack = OpenSync(name, &opened);
  // Empty for a cached pack, so the log names just the files tried, even one that failed to open.
  if (!opened.empty()) engine::Log::Info("加载地址:" + opened);
  if (!pack) return nullptr;
  const auto asset = pack->FindAsset(FromPathGetName(name));
  return asset ? MakePanel(*pack, *asset, level) : nullptr;
}

void ABHandle::ABLoadPanelAsync(const std::string& name, ObjCallback callback, std::int32_t level) {
  // The ready step can use this because OpenAsync checks that the loader is alive before running
  // it on an arrival.
  OpenAsync(
      name,
      [this, callback, level](const std::shared_ptr<engine::Pack>& pack) {
        engine::GameObject* panel = MakePanel(*pack, pack->mainAsset(), level);
        if (panel && callback) callback(panel);
      },
      [](const std::string& n, const std::string& path) {
        engine::Log::Info("UIManager __CreateBundlePanel :" + n + " is not find：the Path :" + path);
      });
}

}  // namespace game
