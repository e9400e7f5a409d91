// Base of everything attached to a scene object: renderers, colliders, bodies, audio
// sources, UI widgets and the game's behaviours. Components that want per-frame calls say
// so with update flags; the scene calls only those.
#pragma once

#include <memory>

namespace engine {

class GameObject;
class Transform;

class Component {
 public:
  enum UpdateFlags : unsigned { kNone = 0, kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };

  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // A copy for a new instance of a template or object. The copy is not attached yet.
  virtual std::unique_ptr<Component> Clone() const = 0;

  // Called once after the component is attached to its object.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  // Called before the first Update, in the frame the component first runs.
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDestroy() {}
  // Whether its frame hooks would change nothing in a frame that has no input and is not
  // drawn; simulated runs skip such frames. Components say so only when they know it.
  virtual bool IdleUnseen() const { return false; }

  unsigned updateFlags() const { return updateFlags_; }

 protected:
  explicit Component(unsigned updateFlags = kNone) : updateFlags_(updateFlags) {}

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  unsigned updateFlags_;
  bool enabled_ = true;
  bool started_ = false;
  bool enabledCallbackState_ = false;  // whether OnEnable was the last of the pair called
};

// Clone() for components whose copy is a plain member-wise copy of their settings.
template <typename Derived>
class ComponentOf : public Component {
 public:
  std::unique_ptr<Component> Clone() const override {
    auto copy = std::make_unique<Derived>();
    static_cast<Derived&>(*copy).CopySettingsFrom(static_cast<const Derived&>(*this));
    copy->SetEnabled(enabled());
    return copy;
  }

 protected:
  using Component::Component;
};

}  // namespace engine
