/*
 * Fills two entries of the seam set it is given with lambdas that look up their singleton at each
 * call, so filling the seams touches neither service.
 */
#include "game/session/ResourceHooks.h"

#include "game/core/GameSeams.h"
#include "game/resources/BinDataReader.h"
#include "game/resources/hotfix/HotFixManager.h"

namespace game {

void FillResourceSeams(GameSeams& seams) {
  seams.packLoader = [](const std::string& pack, engine::Vector3 pos, engine::Quaternion rot, engine::Transform* parent,
                        std::function<void(engine::GameObject*)> done) {
    hotfix::HotFixManager::Instance().ABLoadObjAsync(pack, pos, rot, parent, std::move(done));
  };
  seams.buriedPointName = [](int index) -> std::optional<std::string> {
    const auto row = BinDataReader::Instance().GetBuriedPoint(index);
    // An index without a row gives nullopt, not an empty name.
    if (!row) return std::nullopt;
    return row->Name;
  };
}

}  // namespace game
