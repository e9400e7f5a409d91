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

 protected:
  std::optional<std::string> ReadPath() const override;
  std::optional<std::string> WritePath() const override;
  void StartPackRequest(const std::string& path, PackCallback callback) override;

 private:
  HotFixMono* Com = nullptr;
};

}  // namespace game::hotfix
