// The base of every panel: one scene object made from the template at "Panel/<class name>",
// placed on a layer by the panel manager. A panel finds its widgets when it initialises,
// binds its buttons when it adds its events and gives everything back when it is removed.
// Delayed calls and network answers a panel starts go through Delay/Guard, so a panel that
// has been closed meanwhile is never touched by them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/LifeToken.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "game/core/DelayHandle.h"

namespace engine {
class Button;
class PressCatcher;
}

namespace game {

class MainMono;

// The five panel layers; the values are the game's.
enum class panelLevel : std::int32_t { Normal = 0, Window = 1, Tips = 2, Middle = 3, Back = 4 };
const char* PanelLevelName(panelLevel level);

class IBasePanel {
 public:
  virtual ~IBasePanel() = default;
};

class BasePanel : public IBasePanel {
 public:
  BasePanel();
  ~BasePanel() override;
  BasePanel(const BasePanel&) = delete;
  BasePanel& operator=(const BasePanel&) = delete;

  void ABpath(std::string path) { m_path = std::move(path); }
  void Create(panelLevel level) { CreateMyself(m_path, level); }
  void OnShow() { OnShowImpl(); }
  void RemoveAtAll() { RemoveAtAllImpl(); }
  void DestroyMyself() { DestroyMyselfImpl(); }
  void ShowEffectGroup() { ShowEffectGroupImpl(); }
  void HideEffectGroup() { HideEffectGroupImpl(); }
  // The language was switched: the panel rewrites the texts it built (its keyed template
  // texts have switched already).
  void OnLanguage() { if (m_myGo) OnLanguageImpl(); }
  void SetCom(MainMono* com) { Com = com; }
  void SetLevel(panelLevel level) { m_level = level; }

  engine::GameObject* gameObject() const { return m_myGo.Get(); }
  const std::string& path() const { return m_path; }
  panelLevel level() const { return m_level; }

 protected:
  virtual void CreateMyself(const std::string& path, panelLevel level);
  virtual void OnInit() {}
  virtual void OnShowImpl() {}
  virtual void RemoveAtAllImpl() {}
  virtual void AddEvent() {}
  virtual void OnDestroy() {}
  virtual void ShowEffectGroupImpl() {}
  virtual void HideEffectGroupImpl() {}
  virtual void OnLanguageImpl() {}
  virtual void DestroyMyselfImpl();

  // Widgets by child path under the panel's node; nullptr when missing.
  engine::GameObject* FindObj(const std::string& path) const;
  template <typename T>
  T* Find(const std::string& path) const {
    engine::GameObject* g = FindObj(path);
    return g ? g->GetComponent<T>() : nullptr;
  }
  // Binds a button's click to fn; UnbindAll takes every binding of this panel off again.
  void Bind(engine::Button* button, std::function<void()> fn);
  void Unbind(engine::Button* button);
  // Binds a cover's press (a hint that goes at the next touch); UnbindAll takes it off too.
  void BindPress(engine::PressCatcher* cover, std::function<void()> fn);
  void UnbindAll();
  // A delayed call (game time) that does nothing once the panel is gone.
  DelayRef Delay(float seconds, std::function<void()> fn);
  // The same in real time (runs while the game's time scale is 0).
  DelayRef RealDelay(float seconds, std::function<void()> fn);
  // Wraps an answer action so that it does nothing once the panel is gone.
  template <typename... Args, typename F>
  std::function<void(Args...)> Guard(F fn) {
    return life_.Guard(std::move(fn));
  }
  engine::CallbackKey Key(const void* tag) const { return engine::CallbackKey::Tagged(this, tag); }

  engine::GameObjectRef m_myGo;
  engine::Transform* m_myTran = nullptr;  // valid while m_myGo is
  MainMono* Com = nullptr;
  std::string m_path;
  panelLevel m_level = panelLevel::Normal;

 private:
  std::vector<engine::Ref<engine::Button>> bound_;
  std::vector<engine::Ref<engine::PressCatcher>> boundPress_;
  engine::LifeToken life_;
};

}  // namespace game
