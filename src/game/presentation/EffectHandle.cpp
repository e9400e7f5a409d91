/*
 * Spawns visual effects and takes them away after a delay, either destroying them or keeping them
 * for reuse. m_listObj tracks one-off and pooled effects alike, while two maps keyed by effect
 * name sort the pooled ones: m_dicPool holds those free to reuse, m_dicScene those on show.
 * ShowEffectPool moves an object from the first map to the second, and its delayed call moves it
 * back. Text effects go through the pack loader and enter none of these lists.
 */
#include "game/presentation/EffectHandle.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/core/GameSeams.h"
#include "game/core/MainMono.h"
#include "game/presentation/ObjectLists.h"
#include "game/core/LogMag.h"
#include "game/presentation/ToolsManager.h"

namespace game {
using objectlists::Drop;
using objectlists::Holds;

void EffectHandle::SetLabelText(engine::GameObject& obj, const std::string& text) {
  if (engine::Text* label = obj.GetComponent<engine::Text>()) label->text = text;
}

void EffectHandle::Init() {
  m_listObj.clear();
  m_dicPool.clear();
  m_dicScene.clear();
}

engine::Transform* EffectHandle::DefaultParent(engine::Transform* parent) const {
  if (parent) return parent;
  if (Com && Com->m_tranEffectGroup) return &Com->m_tranEffectGroup->transform();
  return nullptr;
}

engine::GameObject* EffectHandle::ShowEffect(const std::string& name, engine::Vector3 pos, engine::Vector3 euler,
                                             float lifeSeconds, engine::Transform* parent, const Callback& callback) {
  parent = DefaultParent(parent);
  ToolsManager& tools = ToolsManager::Instance();
  engine::GameObject* obj = tools.ResourcesLoad("Effect/" + name, pos, engine::Quaternion::Euler(euler), parent);
  // A failed load is only logged: the callback below still runs and gets null, so it must accept
  // that. ShowEffectPool instead returns before its callback.
  if (!obj) LogMag::Log("***********EffectLost:" + name);
  m_listObj.emplace_back(obj);
  if (obj && lifeSeconds > 0) {
    const engine::GameObjectRef ref(obj);
    // The token is tested before any member is touched, because `this` may be gone by then. The
    // handle is resolved only when the call fires, so an effect that HideEffect destroyed earlier
    // is skipped.
    tools.DelayCall(lifeSeconds, [this, alive = life_.watch(), ref] {
      if (!alive) return;
      engine::GameObject* g = ref.Get();
      if (!g) return;
      Drop(m_listObj, g);
      engine::Engine::Get().scene().Destroy(*g);
    });
  }
  if (callback) callback(obj);
  return obj;
}

engine::GameObject* EffectHandle::ShowEffectPool(const std::string& name, engine::Vector3 pos, engine::Vector3 euler,
                                                 float lifeSeconds, engine::Transform* parent,
                                                 const Callback& callback) {
  parent = DefaultParent(parent);
  ToolsManager& tools = ToolsManager::Instance();
  const engine::Quaternion rot = engine::Quaternion::Euler(euler);
  engine::GameObject* obj = nullptr;
  auto free = m_dicPool.find(name);
  if (free == m_dicPool.end()) {
    obj = tools.ResourcesLoad("Effect/" + name, pos, rot, parent);
    // Creates empty entries for the name, even after a failed load, so the next call takes the
    // reuse branch.
    m_dicPool[name];
    m_dicScene[name];
  } else {
    // Handles whose object has been destroyed are popped off the back first, so the one taken
    // below is live.
    auto& list = free->second;
    while (!list.empty() && !list.back()) list.pop_back();
    if (list.empty()) {
      obj = tools.ResourcesLoad("Effect/" + name, pos, rot, parent);
    } else {
      obj = list.back().Get();
      list.pop_back();
      obj->SetActive(true);
      obj->transform().SetPositionAndRotation(pos, rot);
    }
  }
  if (!obj) {
    LogMag::Log("***********EffectLost:" + name);
    return nullptr;
  }
  // A reused object is normally still tracked, since going back to the pool does not drop it from
  // m_listObj; the check keeps it from being listed twice.
  if (!Holds(m_listObj, obj)) m_listObj.emplace_back(obj);
  m_dicScene[name].emplace_back(obj);
  if (lifeSeconds > 0) {
    const engine::GameObjectRef ref(obj);
    tools.DelayCall(lifeSeconds, [this, alive = life_.watch(), ref, name] {
      if (!alive) return;
      engine::GameObject* g = ref.Get();
      if (!g) return;
      g->SetActive(false);
      m_dicPool[name].emplace_back(g);
      Drop(m_dicScene[name], g);
    });
  }
  if (callback) callback(obj);
  return obj;
}

engine::GameObject* EffectHandle::ShowTextEffect(const std::string& name, engine::Vector3 pos, engine::Vector3 euler,
                                                 float, engine::Transform* parent, const std::string& text,
                                                 const Callback& callback) {
  const GameSeams::PackLoader& packLoader = GameSeams::Current().packLoader;
  if (!packLoader) return nullptr;  // without a pack loader the effect cannot load and never calls back
  // Only the part after the last slash names the pack: "A/B/Label" loads "Label", and a name
  // without a slash is used whole.
  const std::size_t slash = name.find_last_of('/');
  const std::string pack = slash == std::string::npos ? name : name.substr(slash + 1);
  packLoader(pack, pos, engine::Quaternion::Euler(euler), DefaultParent(parent),
             [text, callback](engine::GameObject* obj) {
               if (!obj) return;
               if (engine::Transform* t = obj->transform().Find("Canvas/Text")) SetLabelText(t->gameObject(), text);
               if (callback) callback(obj);
             });
  return nullptr;
}

void EffectHandle::HideEffect(engine::GameObject* obj) {
  if (!obj) return;
  Drop(m_listObj, obj);
  engine::Engine::Get().scene().Destroy(*obj);
}

void EffectHandle::HidePoolEffect(const std::string& name) { objectlists::HideAll(m_dicPool, m_dicScene, name); }

// Destroys pooled effects too, as they are in the same list. Their handles stay in the maps, so
// FreeCount still counts them until ShowEffectPool pops them.
void EffectHandle::RemoveAtAll() { objectlists::DestroyAll(m_listObj); }

std::size_t EffectHandle::FreeCount(const std::string& name) const {
  const auto it = m_dicPool.find(name);
  return it == m_dicPool.end() ? 0 : it->second.size();
}

}  // namespace game
