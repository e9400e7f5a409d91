#include "game/session/ResourceHooks.h"

#include "game/platform/QuGame.h"
#include "game/presentation/EffectHandle.h"
#include "game/resources/BinDataReader.h"
#include "game/resources/hotfix/HotFixManager.h"

namespace game {

void InstallResourceHooks() {
  EffectHandle::packLoader = [](const std::string& pack, engine::Vector3 pos, engine::Quaternion rot,
                                engine::Transform* parent, std::function<void(engine::GameObject*)> done) {
    hotfix::HotFixManager::Instance().ABLoadObjAsync(pack, pos, rot, parent, std::move(done));
  };
  QuGame::buriedPointName = [](int index) -> std::optional<std::string> {
    const auto row = BinDataReader::Instance().GetBuriedPoint(index);
    if (!row) return std::nullopt;
    return row->Name;
  };
}

void RemoveResourceHooks() {
  EffectHandle::packLoader = nullptr;
  QuGame::buriedPointName = nullptr;
}

}  // namespace game
