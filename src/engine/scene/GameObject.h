// A scene object: name, tag, active flag, transform and components. Objects in the scene
// are owned by the Scene; templates hold detached prototypes that are cloned into it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;

struct ObjectId {
  std::uint32_t index = UINT32_MAX;
  std::uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
};

class GameObject {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Destroyed objects stay readable until the end of the frame. An object is destroyed
  // when it, or an ancestor it still hangs under, was; one moved out of a destroyed
  // subtree before the end of the frame (a pooled row given back) lives on whole.
  bool IsDestroyed() const;
  ObjectId id() const { return id_; }
  Scene* scene() const { return scene_; }

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  Component& AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  Component& Attach(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy();
  void NotifyEnableState(Component& c);
  // Brings every component's enable callbacks in line with the flags again, down the tree.
  void ResyncEnableState();

  std::string name_;
  std::string tag_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  Scene* scene_ = nullptr;
  ObjectId id_{};
};

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_.children()) {
    if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <typename T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  for (Transform* child : transform_.children()) {
    child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
  }
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (T* found = t->gameObject().GetComponent<T>()) return found;
  }
  return nullptr;
}

}  // namespace engine
