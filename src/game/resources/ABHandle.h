// The main scene's resource-pack loader: opens packs that the hot update placed in the
// persistent pack folder, at once from the file or in the background, and makes scene
// objects, panels, materials, textures or any asset from them. Its paths come from the
// event hub; background opens run through the frame driver's pack request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/resources/Assets.h"
#include "engine/resources/Template.h"
#include "engine/scene/Ref.h"
#include "game/resources/ABHandleBase.h"

namespace game {

class MainMono;

class ABHandle : public ABHandleBase {
 public:
  // The process-wide main-scene loader.
  static ABHandle& Main();
  static void ResetMain();

  // Panel layers as the panel manager numbers them (its panelLevel values).
  static constexpr std::int32_t kLevelNormal = 0;
  static constexpr std::int32_t kLevelTips = 2;

  void SetCom(MainMono* com) { Com = com; }
  void RemoveAtAll() {}

  engine::GameObject* ABLoad(const std::string& name, engine::Vector3 pos, engine::Quaternion rot,
                             engine::Transform* parent);
  std::shared_ptr<engine::Material> ABLoadMaterial(const std::string& name);
  std::shared_ptr<engine::Texture> ABLoadTexture(const std::string& name);
  // level is a panelLevel value: Tips under the canvas child "Tips", Normal under "Normal",
  // any other directly under the canvas.
  engine::GameObject* ABLoadPanel(const std::string& name, std::int32_t level);

  void ABLoadPanelAsync(const std::string& name, ObjCallback callback, std::int32_t level);
  // The main asset as T (Template, Texture, Material, AudioClip or TextAsset), not copied.
  template <typename T>
  void ABLoadAnyAsync(const std::string& name, std::function<void(std::shared_ptr<T>)> callback);

  // The frame driver's pack request (a MainMono::GetResPack forwards here): delivers only
  // while the path is among the main loader's started background opens. The seams'
  // packRequest replaces it, for a frame driver that runs it itself.
  static void GetResPack(const std::string& path, PackCallback callback);

 protected:
  std::optional<std::string> ReadPath() const override;
  std::optional<std::string> WritePath() const override;
  void StartPackRequest(const std::string& path, PackCallback callback) override;

 private:
  // The frame driver: the one set here, else the hub's.
  MainMono* Driver() const;
  engine::Transform* PanelParent(std::int32_t level) const;
  engine::GameObject* MakePanel(engine::Pack& pack, const std::string& assetPath, std::int32_t level) const;
  template <typename T>
  static std::shared_ptr<T> LoadAs(engine::Pack& pack, const std::string& path);

  MainMono* Com = nullptr;
};

template <typename T>
std::shared_ptr<T> ABHandle::LoadAs(engine::Pack& pack, const std::string& path) {
  auto& r = pack.resources();
  if constexpr (std::is_same_v<std::remove_const_t<T>, engine::Template>) {
    return std::const_pointer_cast<T>(r.LoadTemplate(path));
  } else if constexpr (std::is_same_v<std::remove_const_t<T>, engine::Texture>) {
    return r.LoadTexture(path);
  } else if constexpr (std::is_same_v<std::remove_const_t<T>, engine::Material>) {
    return std::const_pointer_cast<T>(r.LoadMaterial(path));
  } else if constexpr (std::is_same_v<std::remove_const_t<T>, engine::AudioClip>) {
    return std::const_pointer_cast<T>(r.LoadAudioClip(path));
  } else {
    static_assert(std::is_same_v<std::remove_const_t<T>, engine::TextAsset>, "not a pack asset type");
    return std::const_pointer_cast<T>(r.LoadText(path));
  }
}

template <typename T>
void ABHandle::ABLoadAnyAsync(const std::string& name, std::function<void(std::shared_ptr<T>)> callback) {
  OpenAsync(name, [callback](const std::shared_ptr<engine::Pack>& pack) {
    auto asset = LoadAs<T>(*pack, pack->mainAsset());
    // A main asset of another kind counts as missing.
    if (asset && callback) callback(std::move(asset));
  });
}

}  // namespace game
