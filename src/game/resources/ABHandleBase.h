// What the two resource-pack loaders share: the cache of opened packs by name, the list of
// background opens started, synchronous opens from the persistent pack folder and
// background opens through the running behaviour's pack request. The start-up loader
// (hotfix::ABHandle) and the main-scene loader (ABHandle) differ in their paths and in
// what they make from a pack.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/resources/Pack.h"
#include "engine/scene/GameObject.h"
#include "engine/core/LifeToken.h"

namespace game {

class ABHandleBase {
 public:
  using PackCallback = std::function<void(std::shared_ptr<engine::Pack>)>;
  using ObjCallback = std::function<void(engine::GameObject*)>;

  virtual ~ABHandleBase() = default;

  void Init();
  // Whether a background open was started for this full pack path.
  bool CheckIsLoad(const std::string& path) const;

  // The text after the last "/"; a text without one is its own name.
  static std::string FromPathGetName(const std::string& path);
  // A pack from downloaded bytes; its templates may nest the game's own.
  static std::shared_ptr<engine::Pack> BuildPack(std::string bytes);
  // The pack request both behaviours run: download the path (a plain path is read as a
  // file), and when still wanted build the pack and deliver it (none after
  // "加载资源出错:" + path when it cannot be built). isWanted is asked on arrival.
  static void RequestPack(const std::string& path, std::function<bool(const std::string&)> isWanted,
                          PackCallback callback);

  // Pack name or path; the object is made from its main asset at the placement under the
  // parent (nothing when the parent is gone by then). A second call for a pack still on its
  // way does nothing.
  void ABLoadObjAsync(const std::string& nameOrPath, engine::Vector3 pos, engine::Quaternion rot,
                      engine::Transform* parent, ObjCallback callback);

  const std::map<std::string, std::shared_ptr<engine::Pack>>& ABDic() const { return m_ABDic; }
  const std::vector<std::string>& isLoadBundle() const { return m_isLoadBundle; }

 protected:
  // The persistent pack folder as a read address, and as a file folder.
  virtual std::optional<std::string> ReadPath() const = 0;
  virtual std::optional<std::string> WritePath() const = 0;
  // Starts the running behaviour's pack request for a path.
  virtual void StartPackRequest(const std::string& path, PackCallback callback) = 0;

  // Synchronous open by name or path: the cached pack, or the file opened now (stored,
  // none included, under the name).
  std::shared_ptr<engine::Pack> OpenSync(const std::string& nameOrPath, std::string* openedPath = nullptr);
  // Background open: ready gets the cached pack at once, or the arrived pack once it has a
  // main asset (then stored); missing gets the path when the arrived pack or its main asset
  // is missing. A second open while one runs (or after one failed) does nothing.
  void OpenAsync(const std::string& nameOrPath, std::function<void(const std::shared_ptr<engine::Pack>&)> ready,
                 std::function<void(const std::string& name, const std::string& path)> missing = nullptr);

  // Whether this loader (still alive) started a background open of a path.
  std::function<bool(const std::string&)> StillWanted() const {
    return [this, alive = life_.watch()](const std::string& p) { return alive && CheckIsLoad(p); };
  }

  // A new scene object from a pack's template at a world placement under a parent.
  static engine::GameObject* MakeObject(engine::Pack& pack, const std::string& assetPath, engine::Vector3 pos,
                                        engine::Quaternion rot, engine::Transform* parent);

 private:
  std::map<std::string, std::shared_ptr<engine::Pack>> m_ABDic;
  std::vector<std::string> m_isLoadBundle;
  // Requests that arrive after the loader is gone find this expired.
  engine::LifeToken life_;
};

}  // namespace game
