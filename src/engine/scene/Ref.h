// Non-owning handles to scene objects and their components. A handle remembers the slot
// and generation of its object, so after the object is destroyed it reads as empty
// instead of pointing at freed memory.
#pragma once

#include <cassert>
#include <cstdint>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

class GameObjectRef {
 public:
  GameObjectRef() = default;
  GameObjectRef(GameObject* object);  // NOLINT: a handle stands in for the pointer
  GameObjectRef(GameObject& object) : GameObjectRef(&object) {}  // NOLINT

  // The object, or nullptr when it was destroyed (at the end of the frame) or never set.
  GameObject* Get() const {
    const Scene* scene = Scene::Current();
    if (!scene || scene->serial() != sceneSerial_) return nullptr;
    return scene->Resolve(id_);
  }
  explicit operator bool() const { return Get() != nullptr; }
  GameObject* operator->() const {
    GameObject* g = Get();
    assert(g && "stale or empty object handle");
    return g;
  }
  GameObject& operator*() const { return *operator->(); }
  bool operator==(const GameObjectRef& o) const { return sceneSerial_ == o.sceneSerial_ && id_ == o.id_; }
  void Reset() { *this = GameObjectRef(); }

 private:
  std::uint64_t sceneSerial_ = 0;
  ObjectId id_{};
};

// A component handle: valid while its object lives.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(T* component) : ptr_(component), owner_(component ? &component->gameObject() : nullptr) {}  // NOLINT

  T* Get() const { return owner_.Get() ? ptr_ : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const {
    T* t = Get();
    assert(t && "stale or empty component handle");
    return t;
  }
  T& operator*() const { return *operator->(); }
  bool operator==(const Ref& o) const { return ptr_ == o.ptr_ && owner_ == o.owner_; }
  GameObjectRef owner() const { return owner_; }

 private:
  T* ptr_ = nullptr;
  GameObjectRef owner_;
};

}  // namespace engine
