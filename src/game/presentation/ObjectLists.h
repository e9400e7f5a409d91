// Small operations on lists of object handles that the pool and effect services share:
// membership, removal, hiding every object of a kind, and destroying everything tracked.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/Ref.h"

namespace game::objectlists {

using List = std::vector<engine::GameObjectRef>;

// A live object of the current scene is matched by its handle, without resolving every
// handle of the list; anything else as the handles read.
inline bool Holds(const List& list, engine::GameObject* obj) {
  if (obj && obj->scene() == engine::Scene::Current()) {
    return std::find(list.begin(), list.end(), engine::GameObjectRef(obj)) != list.end();
  }
  return std::any_of(list.begin(), list.end(), [obj](const engine::GameObjectRef& r) { return r.Get() == obj; });
}

inline void Drop(List& list, engine::GameObject* obj) {
  if (obj && obj->scene() == engine::Scene::Current()) {
    std::erase(list, engine::GameObjectRef(obj));
    return;
  }
  std::erase_if(list, [obj](const engine::GameObjectRef& r) { return r.Get() == obj; });
}

// Makes every object of a key inactive in both the free and the in-scene lists; the lists
// themselves are not changed.
template <typename Key>
void HideAll(std::map<Key, List>& free, std::map<Key, List>& inScene, const Key& key) {
  for (auto* dic : {&free, &inScene}) {
    const auto it = dic->find(key);
    if (it == dic->end()) continue;
    for (const auto& ref : it->second) {
      if (engine::GameObject* g = ref.Get()) g->SetActive(false);
    }
  }
}

// Destroys every tracked object that still exists and empties the list.
inline void DestroyAll(List& tracked) {
  const List list = std::move(tracked);
  tracked.clear();
  for (const auto& ref : list) {
    if (engine::GameObject* g = ref.Get()) engine::Engine::Get().scene().Destroy(*g);
  }
}

}  // namespace game::objectlists
