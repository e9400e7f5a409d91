/*
 * Builds a handle from an object's scene serial and id; null or sceneless objects give an empty
 * one.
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

}  // namespace engine
