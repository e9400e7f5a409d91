#include "game/resources/hotfix/ABHandle.h"

#include "engine/scene/Ref.h"
#include "game/resources/hotfix/HotFixManager.h"

namespace game::hotfix {

std::optional<std::string> ABHandle::ReadPath() const { return HotFixManager::Instance().GetReadPersistentABPath(); }
std::optional<std::string> ABHandle::WritePath() const { return HotFixManager::Instance().GetWritePersistentABPath(); }

void ABHandle::StartPackRequest(const std::string& path, PackCallback callback) {
  // The request needs nothing of the start-up scene, so packs still open after the main
  // scene has replaced it.
  RequestPack(path, StillWanted(), std::move(callback));
}

}  // namespace game::hotfix
