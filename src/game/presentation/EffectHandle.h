// Shows visual effects by name ("Effect/" + name): one-off objects with a lifetime, pooled
// effects per name, and a text effect whose label is filled in after an asynchronous load
// (through the seams' pack loader).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/LifeToken.h"
#include "engine/math/Vector.h"
#include "engine/scene/Ref.h"

namespace game {

class MainMono;

class EffectHandle {
 public:
  using Callback = std::function<void(engine::GameObject*)>;

  void SetCom(MainMono* com) { Com = com; }
  void Init();

  engine::GameObject* ShowEffect(const std::string& name, engine::Vector3 pos, engine::Vector3 euler, float lifeSeconds,
                                 engine::Transform* parent = nullptr, const Callback& callback = nullptr);
  engine::GameObject* ShowEffectPool(const std::string& name, engine::Vector3 pos, engine::Vector3 euler,
                                     float lifeSeconds, engine::Transform* parent = nullptr,
                                     const Callback& callback = nullptr);
  // Always returns none; the object arrives in the callback once its pack has loaded.
  engine::GameObject* ShowTextEffect(const std::string& name, engine::Vector3 pos, engine::Vector3 euler,
                                     float lifeSeconds, engine::Transform* parent, const std::string& text,
                                     const Callback& callback = nullptr);
  void HideEffect(engine::GameObject* obj);
  void HidePoolEffect(const std::string& name);
  void RemoveAtAll();

  std::size_t TrackedCount() const { return m_listObj.size(); }
  std::size_t FreeCount(const std::string& name) const;

 private:
  static void SetLabelText(engine::GameObject& obj, const std::string& text);
  engine::Transform* DefaultParent(engine::Transform* parent) const;

  MainMono* Com = nullptr;
  std::vector<engine::GameObjectRef> m_listObj;
  std::map<std::string, std::vector<engine::GameObjectRef>> m_dicPool;
  std::map<std::string, std::vector<engine::GameObjectRef>> m_dicScene;
  // Its delayed calls and tweens check it: they may outlive it.
  engine::LifeToken life_;
};

}  // namespace game
