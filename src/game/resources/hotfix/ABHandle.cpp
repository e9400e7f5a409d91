/*
 * Supplies the pack loader's base class with the persistent pack folders and a way to request
 * packs, and builds a scene object from a pack once it has opened.
 */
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

void ABHandle::ABLoadObjAsync(const std::string& nameOrPath, engine::Vector3 pos, engine::Quaternion rot,
                              engine::Transform* parent, ObjCallback callback) {
  // The load finishes later, so the parent is held as a reference that can be checked again, not
  // as a raw pointer. hadParent separates "no parent wanted" from "parent destroyed meanwhile"; in
  // the second case no object is made and the callback is not called.
  const engine::GameObjectRef parentRef = parent ? &parent->gameObject() : nullptr;
  const bool hadParent = parent != nullptr;
  OpenAsync(nameOrPath, [=](const std::shared_ptr<engine::Pack>& pack) {
    engine::GameObject* p = parentRef.Get();
    if (hadParent && !p) return;
    engine::GameObject* obj = MakeObject(*pack, pack->mainAsset(), pos, rot, p ? &p->transform() : nullptr);
    if (obj && callback) callback(obj);
  });
}

}  // namespace game::hotfix
