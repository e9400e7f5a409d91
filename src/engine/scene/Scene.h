// The one scene of the running game. It owns every object, hands out generation-checked
// ids, calls the per-frame hooks of components that asked for them and destroys objects
// at the end of the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine {

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene handles resolve against; set while a Scene exists.
  static Scene* Current() { return current_; }
  std::uint64_t serial() const { return serial_; }

  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Deep copy of an object (in the scene or a detached prototype), placed under parent
  // with its local placement kept.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  // Marks the object and its children; they go away at the end of the frame.
  void Destroy(GameObject& object);
  void DestroyImmediate(GameObject& object);
  // Ends the frame's destroys. Called by the frame loop.
  void FlushDestroyed();
  // Destroys every object (a scene change).
  void Clear();

  GameObject* Resolve(ObjectId id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object.get() : nullptr;
  }
  // Root object by name, or a path whose first part names a root: "Canvas/PanelStart".
  GameObject* Find(std::string_view path) const;
  std::vector<GameObject*> Roots() const;
  std::size_t ObjectCount() const { return liveCount_; }

  // Frame hooks, in the order the frame loop calls them. A component that throws is logged
  // and the others still run.
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  // Whether a frame's hooks and destroys would change nothing in an unseen frame with no
  // input: nothing to destroy, and every hooked component started and idle.
  bool FrameIdle() const;

 private:
  friend class GameObject;
  friend class Transform;
  struct Slot {
    std::unique_ptr<GameObject> object;
    std::uint32_t generation = 1;
  };

  GameObject& Adopt(std::unique_ptr<GameObject> object, Transform* parent);
  GameObject& CloneRecursive(const GameObject& original, Transform* parent);
  void RegisterComponent(Component& c);
  void UnregisterComponent(Component& c);
  void DestroyNow(GameObject& object);
  void MarkDestroyed(GameObject& object);
  template <typename Fn>
  void RunHook(unsigned flag, Fn&& fn);

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<Transform*> roots_;
  std::vector<GameObject*> pendingDestroy_;
  // One list per hook (update, late update, fixed update), in registration order; a
  // removed component leaves an empty slot that the next walk of that hook drops.
  std::vector<Component*> hooks_[3];
  bool hookHoles_[3] = {false, false, false};
  std::size_t liveCount_ = 0;
  // Inline: every handle resolves through it, thousands of times a frame.
  static inline Scene* current_ = nullptr;
  std::uint64_t serial_;
  Scene* previous_;
};

}  // namespace engine
