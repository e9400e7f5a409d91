// The start-up module's resource-pack loader: opens packs from the persistent pack folder
// in the background through the start-up controller's pack request and makes scene objects
// from their main asset. The game reaches it through HotFixManager::ABLoadObjAsync (the
// text effect uses it).
#pragma once

#include "game/resources/ABHandleBase.h"

namespace game::hotfix {

class HotFixMono;

class ABHandle : public ABHandleBase {
 public:
  void SetCom(HotFixMono* com) { Com = com; }
  // Pack name or path; the object is made at the placement under the parent. A second call
  // for a pack still on its way does nothing.
  void ABLoadObjAsync(const std::string& nameOrPath, engine::Vector3 pos, engine::Quaternion rot,
                      engine::Transform* parent, ObjCallback callback);

 protected:
  std::optional<std::string> ReadPath() const override;
  std::optional<std::string> WritePath() const override;
  void StartPackRequest(const std::string& path, PackCallback callback) override;

 private:
  HotFixMono* Com = nullptr;
};

}  // namespace game::hotfix
