// Hands out and takes back reusable scene objects of the nine pooled kinds (carried
// bricks, HUD icons, list rows, customers, coins); re-use takes the most recently parked.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Ref.h"
#include "game/presentation/PoolType.h"

namespace game {

class MainMono;

class PoolHandle {
 public:
  using Callback = std::function<void(engine::GameObject&)>;

  void SetCom(MainMono* com) { Com = com; }
  void Init();

  engine::GameObject* GetObjPool(PoolType kind, engine::Vector3 pos, engine::Vector3 euler,
                                 engine::Transform* parent = nullptr, const Callback& callback = nullptr);
  void In2Pool(PoolType kind, engine::GameObject* obj);
  // In2Pool followed by GetObjPool at the default parent, for an object that would come
  // straight back out: it stays in the scene and is only placed anew (a figure nobody sees
  // landing and setting out again in one step).
  engine::GameObject* HandOutAgain(PoolType kind, engine::GameObject& obj, engine::Vector3 pos, engine::Vector3 euler);
  void HideAllPool(PoolType kind);
  void RemoveAtAll();

  std::size_t TrackedCount() const { return m_listObj.size(); }
  std::size_t FreeCount(PoolType kind) const;
  std::size_t InSceneCount(PoolType kind) const;

 private:
  // Euler turns, the last two asked for kept: objects come out at a few fixed turns.
  engine::Quaternion Turn(engine::Vector3 euler);

  MainMono* Com = nullptr;
  std::array<std::pair<std::optional<engine::Vector3>, engine::Quaternion>, 2> m_turns{};
  std::size_t m_turnNext = 0;
  std::vector<engine::GameObjectRef> m_listObj;
  std::map<PoolType, std::vector<engine::GameObjectRef>> m_dicPool;
  std::map<PoolType, std::vector<engine::GameObjectRef>> m_dicScene;
  engine::GameObjectRef m_tranPool;
};

}  // namespace game
