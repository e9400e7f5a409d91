/*
 * Keeps each component's OnEnable and OnDisable calls in step with its own enabled flag and the
 * active state of its object. Changes end in NotifyEnableState, which compares the wanted state
 * with the last one reported and calls back only on a difference. Objects outside a scene get no
 * callbacks.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/Scene.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

Component& GameObject::Attach(std::unique_ptr<Component> component) {
  component->owner_ = this;
  Component& ref = *component;
  components_.push_back(std::move(component));
  if (scene_) {
    scene_->RegisterComponent(ref);
    ref.Awake();
    NotifyEnableState(ref);
  }
  return ref;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_.parent();
  const bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  // An unchanged result ends the walk: children depend on this value, so theirs cannot have
  // changed either.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (auto& c : components_) NotifyEnableState(*c);
  // Walk a copy: an OnEnable may re-parent children.
  const std::vector<Transform*> children = transform_.children();
  for (Transform* child : children) child->gameObject().RefreshActiveInHierarchy();
}

bool GameObject::IsDestroyed() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (t->gameObject().destroyPending_) return true;
  }
  return false;
}

void GameObject::ResyncEnableState() {
  for (auto& c : components_) NotifyEnableState(*c);
  for (Transform* child : transform_.children()) child->gameObject().ResyncEnableState();
}

void GameObject::NotifyEnableState(Component& c) {
  if (!scene_ || IsDestroyed()) return;
  const bool wanted = activeInHierarchy_ && c.enabled_;
  if (wanted == c.enabledCallbackState_) return;
  // Recorded before the callback, so an OnEnable that disables its own component still gets the
  // matching OnDisable.
  c.enabledCallbackState_ = wanted;
  if (wanted) {
    c.OnEnable();
  } else {
    c.OnDisable();
  }
}

}  // namespace engine
