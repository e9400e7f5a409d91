/*
 * Runs a panel's life: creation asks UIManager for the scene object and then calls the derived
 * hooks, while destruction calls OnDestroy, renews the life token and destroys the object. Click
 * and press listeners share one key, made of the panel and a file-wide tag, and the panel
 * remembers the widgets it bound so that UnbindAll can find them again. Destruction does not
 * unbind by itself; a derived panel calls UnbindAll from a hook of its own, as PanelAD does.
 */
#include "game/ui/BasePanel.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/PressCatcher.h"
#include "game/presentation/ToolsManager.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {
// The tag of every button binding a panel makes (one per panel and button).
const char kClickTag = 0;
}  // namespace

const char* PanelLevelName(panelLevel level) {
  switch (level) {
    case panelLevel::Normal: return "Normal";
    case panelLevel::Window: return "Window";
    case panelLevel::Tips: return "Tips";
    case panelLevel::Middle: return "Middle";
    case panelLevel::Back: return "Back";
  }
  return "Unknown";
}

BasePanel::BasePanel() = default;

BasePanel::~BasePanel() = default;

void BasePanel::CreateMyself(const std::string& path, panelLevel level) {
  m_level = level;
  // An object that still exists is kept, so a second call makes no new one but runs the three
  // hooks again. When creation fails, m_myGo stays empty and no hook runs.
  if (!m_myGo) {
    engine::GameObject* go = UIManager::Instance().CreatePanel(path, level);
    m_myGo = go;
    m_myTran = go ? &go->transform() : nullptr;
  }
  if (m_myGo) {
    OnInit();
    OnShowImpl();
    AddEvent();
  }
}

void BasePanel::DestroyMyselfImpl() {
  // The hook runs first, while m_myGo and m_myTran are still set.
  OnDestroy();
  // A fresh token: the panel's old delays and answers are dropped from now on.
  life_.Renew();
  if (engine::GameObject* go = m_myGo.Get()) engine::Engine::Get().scene().Destroy(*go);
  m_myGo.Reset();
  m_myTran = nullptr;
}

engine::GameObject* BasePanel::FindObj(const std::string& path) const {
  engine::GameObject* go = m_myGo.Get();
  if (!go) return nullptr;
  engine::Transform* t = go->transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

void BasePanel::Bind(engine::Button* button, std::function<void()> fn) {
  if (!button) return;
  button->AddListener(engine::CallbackKey::Tagged(this, &kClickTag), std::move(fn));
  bound_.emplace_back(button);
}

void BasePanel::Unbind(engine::Button* button) {
  if (!button) return;
  button->RemoveListener(engine::CallbackKey::Tagged(this, &kClickTag));
  // Entries whose button has already been destroyed do not match here; they stay in the list until
  // UnbindAll clears it.
  std::erase_if(bound_, [button](const engine::Ref<engine::Button>& b) { return b.Get() == button; });
}

void BasePanel::BindPress(engine::PressCatcher* cover, std::function<void()> fn) {
  if (!cover) return;
  cover->AddListener(engine::CallbackKey::Tagged(this, &kClickTag), std::move(fn));
  boundPress_.emplace_back(cover);
}

void BasePanel::UnbindAll() {
  for (const engine::Ref<engine::Button>& b : bound_) {
    // The Ref gives null for a destroyed button, which is then skipped.
    if (engine::Button* btn = b.Get()) btn->RemoveListener(engine::CallbackKey::Tagged(this, &kClickTag));
  }
  bound_.clear();
  for (const engine::Ref<engine::PressCatcher>& c : boundPress_) {
    if (engine::PressCatcher* cover = c.Get()) cover->RemoveListener(engine::CallbackKey::Tagged(this, &kClickTag));
  }
  boundPress_.clear();
}

DelayRef BasePanel::Delay(float seconds, std::function<void()> fn) {
  return ToolsManager::Instance().DelayCall(seconds, life_.Guard(std::move(fn)));
}

DelayRef BasePanel::RealDelay(float seconds, std::function<void()> fn) {
  return ToolsManager::Instance().DelayCallUnScale(seconds, life_.Guard(std::move(fn)));
}

}  // namespace game
