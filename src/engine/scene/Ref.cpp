/*
 * Turns an object into a scene serial plus id and back; a null or detached object gives an empty
 * handle.
 */
#include "engine/scene/Ref.h"

#include "engine/scene/Scene.h"

namespace engine {

GameObjectRef::GameObjectRef(GameObject* object) {
  if (object && object->scene()) {
    sceneSerial_ = object->scene()->serial();
    id_ = object->id();
  }
}

GameObject* GameObjectRef::Get() const {
  const Scene* scene = Scene::Current();
  if (!scene || scene->serial() != sceneSerial_) return nullptr;
  return scene->Resolve(id_);
}

}  // namespace engine
