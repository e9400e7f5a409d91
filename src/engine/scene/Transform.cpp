/*
 * Links objects into a tree and derives world placement from local values. The local setters store
 * a value and call MarkDirty, which flags the node and its subtree; the next world read goes
 * through UpdateWorld, which refreshes the ancestors first and then this node. World setters
 * convert into the parent's space and use the local setters. SetParent relinks a node and then has
 * its owner work out the active state again.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cassert>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

// An empty path gives the node itself. There is no backtracking: with two children named A, "A/B"
// is looked up under the first one only.
Transform* Transform::Find(std::string_view path) const {
  const Transform* node = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (const Transform* child : node->children_) {
      if (child->owner_->name() == part) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    node = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(node);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  list.erase(std::find(list.begin(), list.end(), this));
  // The index counts places in the list without this node, so the full size means last. Moving A
  // to 1 in A, B, C leaves B, C and then gives B, A, C.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

// Far past the end on purpose; the clamp brings it down to the last place.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

namespace {
// Takes t out of list, looking from the back: teardown removes the last child first, so
// this stays one step per child instead of a walk of all its elder siblings.
void EraseFromBack(std::vector<Transform*>& list, const Transform* t) {
  const auto it = std::find(list.rbegin(), list.rend(), t);
  // base() of a reverse iterator points one element past the one it refers to, so it is stepped on
  // once before converting.
  if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

// A node is listed either by its parent or, as a root, by its scene; a root outside a scene is in
// neither list.
void Transform::DetachFromParent() {
  if (parent_) {
    EraseFromBack(parent_->children_, this);
    parent_ = nullptr;
  } else if (Scene* scene = owner_->scene()) {
    EraseFromBack(scene->roots_, this);
  }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A parent from the node's own subtree would close a loop, and walks up the tree would not end.
  assert(!parent || !parent->IsChildOf(*this));
  // World values are read while the old parent is still linked, since they are computed through
  // it.
  const Vector3 pos = position();
  const Quaternion rot = rotation();
  const Vector3 scale = lossyScale();
  const bool wasDestroyed = owner_->IsDestroyed();
  DetachFromParent();
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
  } else if (Scene* scene = owner_->scene()) {
    scene->roots_.push_back(this);
  }
  if (worldPositionStays) {
    SetPositionAndRotation(pos, rot);
    const Vector3 ps = parent ? parent->lossyScale() : Vector3::One();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    // World scale 6 under a parent of scale 2 becomes local 3. A parent axis of 0 cannot be
    // divided out, so the world value is kept.
    localScale_ = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
  }
  // Needed even when the local values are untouched, because the new parent changes the world
  // placement.
  MarkDirty();
  owner_->RefreshActiveInHierarchy();
  // Callbacks were held back while it hung in a destroyed subtree; catch them up.
  if (wasDestroyed && !owner_->IsDestroyed()) owner_->ResyncEnableState();
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(Quaternion q) {
  localRotation_ = q;
  MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  MarkDirty();
}

void Transform::MarkDirty() {
  ++version_;
  if (watched_ && moveHook) moveHook(*this);
  if (drawWatched_ && drawMoveHook) drawMoveHook(*this);
  // A dirty node's children are dirty too, so a dirty subtree can be skipped.
  if (dirty_) {
    for (Transform* c : children_) {
      if (!c->dirty_) c->MarkDirty();
    }
    return;
  }
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
  if (!dirty_) return;
  if (parent_) {
    // Brings the whole chain above up to date, so a clean node has clean ancestors and the early
    // return can rely on dirty_ alone.
    parent_->UpdateWorld();
    worldRotation_ = (parent_->worldRotation_ * localRotation_).Normalized();
    worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
    // Scale, then rotate, then move: local x 3 under an unrotated parent at x 10 with scale 2
    // lands at 16.
    worldPosition_ =
        parent_->worldPosition_ + parent_->worldRotation_ * Vector3::Scale(parent_->worldScale_, localPosition_);
  } else {
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldPosition_ = localPosition_;
  }
  dirty_ = false;
}

Vector3 Transform::position() const {
  UpdateWorld();
  return worldPosition_;
}

Quaternion Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}

Vector3 Transform::lossyScale() const {
  UpdateWorld();
  return worldScale_;
}

void Transform::SetPosition(Vector3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
  // World rotation is parent times local, so the parent's inverse goes on the left to get the
  // local part back.
  SetLocalRotation(parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

void Transform::LookAt(Vector3 worldPoint, Vector3 up) {
  const Vector3 dir = worldPoint - position();
  // A target within about 1e-6 units gives no usable direction, so the rotation stays as it is.
  if (dir.SqrLength() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, up));
}

void Transform::Rotate(Vector3 eulerDegrees) {
  SetLocalRotation((localRotation_ * Quaternion::Euler(eulerDegrees)).Normalized());
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  UpdateWorld();
  return worldPosition_ + worldRotation_ * Vector3::Scale(worldScale_, local);
}

// Undoes TransformPoint in reverse order: move, rotation, scale. With position x 10, scale 2 and
// no rotation, world 16 gives 6 and then 3. On an axis with scale 0 the undivided value is
// returned.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  UpdateWorld();
  const Vector3 v = worldRotation_.Inverse() * (world - worldPosition_);
  auto div = [](float a, float b) { return b != 0 ? a / b : a; };
  return {div(v.x, worldScale_.x), div(v.y, worldScale_.y), div(v.z, worldScale_.z)};
}

}  // namespace engine
