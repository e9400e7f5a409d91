/*
 * Lends out scene objects by kind and parks them for re-use, loading a new one when no live parked
 * one is left. GetObjPool takes from the kind's free list in m_dicPool and enters the object in
 * m_dicScene; In2Pool moves it back, and HandOutAgain does both in one step for an object that can
 * stay in place. m_listObj holds the objects of all kinds once each, for RemoveAtAll. SetCom has
 * to come before Init, which fetches the parking object from Com.
 */
#include "game/presentation/PoolHandle.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/core/Engine.h"
#include "game/core/MainMono.h"
#include "game/presentation/ObjectLists.h"
#include "game/core/LogMag.h"
#include "game/presentation/ToolsManager.h"

namespace game {

// The name is the last part of the template path that GetObjPool loads, so it has to match the
// resource's name exactly.
const char* PoolTypeName(PoolType t) {
  switch (t) {
    case PoolType::Box: return "Box";
    case PoolType::DisasterIcon: return "DisasterIcon";
    case PoolType::MessageItemA: return "MessageItemA";
    case PoolType::MessageItemB: return "MessageItemB";
    case PoolType::MessageItemC: return "MessageItemC";
    case PoolType::MessageItemD: return "MessageItemD";
    case PoolType::RankingItem: return "RankingItem";
    case PoolType::ClientModel: return "ClientModel";
    case PoolType::FlyMoney: return "FlyMoney";
  }
  return "";
}

using objectlists::Drop;
using objectlists::Holds;

// Forgets the objects without destroying them.
void PoolHandle::Init() {
  m_listObj.clear();
  m_dicPool.clear();
  m_dicScene.clear();
  if (Com) m_tranPool = Com->m_tranPool;
}

// A hit leaves the replacement order alone: with X in slot 0, Y in slot 1 and m_turnNext at 0,
// asking for X and then for Z still overwrites X.
engine::Quaternion PoolHandle::Turn(engine::Vector3 euler) {
  for (const auto& [e, q] : m_turns) {
    // An unused slot holds no euler value, so it cannot match a request for the zero turn.
    if (e && *e == euler) return q;
  }
  const engine::Quaternion q = engine::Quaternion::Euler(euler);
  m_turns[m_turnNext] = {euler, q};
  m_turnNext = (m_turnNext + 1) % m_turns.size();
  return q;
}

engine::GameObject* PoolHandle::GetObjPool(PoolType kind, engine::Vector3 pos, engine::Vector3 euler,
                                           engine::Transform* parent, const Callback& callback) {
  if (!parent && Com) {
    if (engine::GameObject* group = Com->m_tranEffectGroup.Get()) parent = &group->transform();
  }
  const engine::Quaternion rot = Turn(euler);
  const auto path = [kind] { return std::string("Pool/") + PoolTypeName(kind); };
  ToolsManager& tools = ToolsManager::Instance();
  engine::GameObject* obj = nullptr;
  auto free = m_dicPool.find(kind);
  if (free == m_dicPool.end()) {
    obj = tools.ResourcesLoad(path(), pos, rot, parent);
    // Indexing creates the empty lists, even when the load failed. In2Pool records an object only
    // for a kind that has them.
    m_dicPool[kind];
    m_dicScene[kind];
  } else {
    // Parked objects may have been destroyed by someone else; skip those.
    auto& list = free->second;
    while (!list.empty() && !list.back()) list.pop_back();
    if (list.empty()) {
      obj = tools.ResourcesLoad(path(), pos, rot, parent);
    } else {
      obj = list.back().Get();
      list.pop_back();
      obj->transform().SetParent(parent, true);
      obj->SetActive(true);
      obj->transform().SetPositionAndRotation(pos, rot);
      // The parent is checked again once the object is active and placed, and set anew if it has
      // changed.
      if (obj->transform().parent() != parent) obj->transform().SetParent(parent, true);
    }
  }
  if (!obj) {
    LogMag::Log(std::string("***********PoolObjLost:") + PoolTypeName(kind));
    return nullptr;
  }
  // A re-used object is already in this list, so it is added only the first time.
  if (!Holds(m_listObj, obj)) m_listObj.emplace_back(obj);
  m_dicScene[kind].emplace_back(obj);
  if (callback) callback(*obj);
  return obj;
}

void PoolHandle::In2Pool(PoolType kind, engine::GameObject* obj) {
  if (!obj) return;
  engine::GameObject* park = m_tranPool.Get();
  obj->transform().SetParent(park ? &park->transform() : nullptr, true);
  obj->SetActive(false);
  // The Holds check keeps an object parked twice from being in the free list twice, which would
  // hand it to two users.
  if (auto free = m_dicPool.find(kind); free != m_dicPool.end() && !Holds(free->second, obj)) {
    free->second.emplace_back(obj);
  }
  if (auto scene = m_dicScene.find(kind); scene != m_dicScene.end()) Drop(scene->second, obj);
}

// Use the returned pointer, not obj: on the round trip a different parked object can come out when
// obj was already in the free list, or null when a load fails.
engine::GameObject* PoolHandle::HandOutAgain(PoolType kind, engine::GameObject& obj, engine::Vector3 pos,
                                             engine::Vector3 euler) {
  const engine::GameObject* group = Com ? Com->m_tranEffectGroup.Get() : nullptr;
  const engine::Transform* parent = group ? &group->transform() : nullptr;
  const auto free = m_dicPool.find(kind);
  const auto scene = m_dicScene.find(kind);
  // Anything else would end differently from the round trip: take it.
  if (!parent || !obj.activeSelf() || obj.transform().parent() != parent || free == m_dicPool.end() ||
      scene == m_dicScene.end() || Holds(free->second, &obj)) {
    In2Pool(kind, &obj);
    return GetObjPool(kind, pos, euler);
  }
  // Out of this pool, so tracked; it moves to the end of the list as the round trip moves it.
  std::vector<engine::GameObjectRef>& inScene = scene->second;
  const auto it = std::find(inScene.begin(), inScene.end(), engine::GameObjectRef(&obj));
  if (it == inScene.end()) {
    In2Pool(kind, &obj);
    return GetObjPool(kind, pos, euler);
  }
  // With X, Y, Z in the scene list and X handed out again, the list becomes Y, Z, X.
  std::rotate(it, std::next(it), inScene.end());
  obj.transform().SetPositionAndRotation(pos, Turn(euler));
  return &obj;
}

void PoolHandle::HideAllPool(PoolType kind) { objectlists::HideAll(m_dicPool, m_dicScene, kind); }

void PoolHandle::RemoveAtAll() { objectlists::DestroyAll(m_listObj); }

// Counts list entries, including references to objects destroyed since they were parked;
// GetObjPool drops those when it meets them at the end of the list.
std::size_t PoolHandle::FreeCount(PoolType kind) const {
  const auto it = m_dicPool.find(kind);
  return it == m_dicPool.end() ? 0 : it->second.size();
}

std::size_t PoolHandle::InSceneCount(PoolType kind) const {
  const auto it = m_dicScene.find(kind);
  return it == m_dicScene.end() ? 0 : it->second.size();
}

}  // namespace game
