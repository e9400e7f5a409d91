// Placement of a scene object: local position, rotation and scale relative to its parent,
// with world values cached and recomputed only when something above changed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // With worldPositionStays the object keeps its place in the world.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Child by path of names, "Panel/Rocker/OutImg"; the first match at each step.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Transform& ancestor) const;
  Transform& root();

  // Local placement.
  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion q);
  void SetLocalScale(Vector3 s);
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  // World placement.
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion q);
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }
  Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
  Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }
  void LookAt(Vector3 worldPoint, Vector3 up = Vector3::Up());
  void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
  void Rotate(Vector3 eulerDegrees);  // about the object's own axes

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;

  // Grows whenever the world placement of this node may have changed.
  std::uint32_t version() const { return version_; }

  // A watched node reports each change of its world placement (its own or a parent's) to
  // moveHook, so a system can follow a few nodes without polling them (the physics zones).
  void SetWatched(bool watched) { watched_ = watched; }
  bool watched() const { return watched_; }
  static inline void (*moveHook)(Transform&) = nullptr;
  // The same for what is drawn: a node with a renderer that the drawing index files by
  // place reports its moves to drawMoveHook.
  void SetDrawWatched(bool watched) { drawWatched_ = watched; }
  static inline void (*drawMoveHook)(Transform&) = nullptr;

 private:
  friend class GameObject;
  friend class Scene;
  void MarkDirty();
  void UpdateWorld() const;
  void DetachFromParent();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};

  mutable bool dirty_ = true;
  bool watched_ = false;
  bool drawWatched_ = false;
  mutable Vector3 worldPosition_{};
  mutable Quaternion worldRotation_{};
  mutable Vector3 worldScale_{1, 1, 1};
  std::uint32_t version_ = 0;
};

}  // namespace engine
