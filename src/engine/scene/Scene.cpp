/*
 * Owns scene objects in reusable slots and drives their components' lifecycle. Instantiate clones
 * a tree, registers its components for the frame hooks, then wakes and enables them; the Run
 * methods walk the hook lists. Destroy only queues an object, and FlushDestroyed later tears it
 * down through DestroyNow, which raises the slot's generation so that old ids stop matching.
 * Callbacks may add or destroy objects during these walks, which is why lists are walked by index,
 * copied or re-read.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Starts at 1, so an empty handle, whose serial is 0, matches no scene.
std::atomic<std::uint64_t> g_nextSerial{1};

// Logs and swallows whatever a callback throws, so one failing component does not stop the walk
// over the others.
template <typename Fn>
void Guarded(const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(what) + " failed");
  }
}

}  // namespace

// previous_ takes the old current_ before the body replaces it, so scenes can nest.
Scene::Scene() : serial_(g_nextSerial++), previous_(current_) { current_ = this; }

Scene::~Scene() {
  // Runs before current_ is restored, since the destroy callbacks may still look for the current
  // scene.
  Clear();
  if (current_ == this) current_ = previous_;
}

GameObject& Scene::Adopt(std::unique_ptr<GameObject> object, Transform* parent) {
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    // A reused slot keeps the generation DestroyNow raised: after {3, 0} dies, the next object
    // there gets {3, 1}.
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(Slot{});
  }
  Slot& slot = slots_[index];
  object->scene_ = this;
  object->id_ = ObjectId{index, slot.generation};
  GameObject& ref = *object;
  slot.object = std::move(object);
  ++liveCount_;
  Transform& t = ref.transform();
  if (parent) {
    t.parent_ = parent;
    parent->children_.push_back(&t);
  } else {
    roots_.push_back(&t);
  }
  t.MarkDirty();
  const Transform* p = t.parent();
  // Reads only the parent's flag, so a parent must be adopted before its children.
  ref.activeInHierarchy_ = ref.activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  return ref;
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  return Adopt(std::make_unique<GameObject>(std::move(name)), parent);
}

GameObject& Scene::CloneRecursive(const GameObject& original, Transform* parent) {
  auto copy = std::make_unique<GameObject>(original.name());
  copy->tag_ = original.tag_;
  copy->activeSelf_ = original.activeSelf_;
  const Transform& src = original.transform();
  copy->transform_.localPosition_ = src.localPosition_;
  copy->transform_.localRotation_ = src.localRotation_;
  copy->transform_.localScale_ = src.localScale_;
  GameObject& obj = Adopt(std::move(copy), parent);
  // Clones go straight into the list without callbacks; Instantiate registers and wakes them once
  // the tree is complete.
  for (const auto& c : original.components_) {
    auto clone = c->Clone();
    clone->owner_ = &obj;
    obj.components_.push_back(std::move(clone));
  }
  for (const Transform* child : src.children_) CloneRecursive(child->gameObject(), &obj.transform());
  return obj;
}

GameObject& Scene::Instantiate(const GameObject& original, Transform* parent) {
  GameObject& root = CloneRecursive(original, parent);
  // Awake and OnEnable run once the whole tree exists, so a component can find its
  // children when it wakes.
  std::vector<GameObject*> stack{&root};
  // Parents precede children and siblings keep their order: children are pushed in reverse, so for
  // A and B, A is popped first. Collecting the list up front keeps the later passes independent of
  // callbacks that reshape the tree.
  std::vector<GameObject*> order;
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    order.push_back(g);
    const auto& kids = g->transform().children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  for (GameObject* g : order) {
    for (auto& c : g->components_) RegisterComponent(*c);
  }
  // Each pass finishes before the next begins, so every Awake in the tree has run before the first
  // enable notification.
  for (GameObject* g : order) {
    for (auto& c : g->components_) Guarded("Awake", [&] { c->Awake(); });
  }
  for (GameObject* g : order) {
    for (auto& c : g->components_) g->NotifyEnableState(*c);
  }
  return root;
}

// Only the root is marked: its children are destroyed with it if they still hang under it
// at the end of the frame, and IsDestroyed looks up the tree.
void Scene::MarkDestroyed(GameObject& object) { object.destroyPending_ = true; }

void Scene::Destroy(GameObject& object) {
  // Objects of another scene and repeated calls are ignored, so an object is not queued twice.
  if (object.scene_ != this || object.destroyPending_) return;
  MarkDestroyed(object);
  pendingDestroy_.push_back(&object);
}

void Scene::DestroyImmediate(GameObject& object) {
  if (object.scene_ != this) return;
  MarkDestroyed(object);
  DestroyNow(object);
}

void Scene::DestroyNow(GameObject& object) {
  // Children first, last child first, so each detaches from a parent that still exists.
  while (!object.transform().children().empty()) {
    DestroyNow(object.transform().children().back()->gameObject());
  }
  for (auto& c : object.components_) {
    if (c->enabledCallbackState_) {
      // Cleared before the call, so OnDisable is not paired twice with one OnEnable.
      c->enabledCallbackState_ = false;
      Guarded("OnDisable", [&] { c->OnDisable(); });
    }
    Guarded("OnDestroy", [&] { c->OnDestroy(); });
    UnregisterComponent(*c);
  }
  object.transform().DetachFromParent();
  const ObjectId id = object.id_;
  Slot& slot = slots_[id.index];
  // Must change before the slot is offered for reuse, or an old handle would resolve to the new
  // occupant.
  ++slot.generation;
  freeSlots_.push_back(id.index);
  --liveCount_;
  // Comes last because it frees the object; the reference is dead from here on.
  slot.object.reset();
}

void Scene::FlushDestroyed() {
  // A destroy callback may destroy more; keep going until nothing is pending.
  while (!pendingDestroy_.empty()) {
    // Ids, not pointers: if a parent and its child are both queued, destroying the parent frees
    // the child, whose id then resolves to nothing. The queue is emptied first so that callbacks
    // add to a fresh one.
    std::vector<ObjectId> ids;
    ids.reserve(pendingDestroy_.size());
    for (GameObject* g : pendingDestroy_) ids.push_back(g->id_);
    pendingDestroy_.clear();
    for (const ObjectId& id : ids) {
      if (GameObject* g = Resolve(id)) DestroyNow(*g);
    }
  }
}

void Scene::Clear() {
  // Queued objects need no separate pass, as they go with their roots.
  pendingDestroy_.clear();
  while (!roots_.empty()) {
    GameObject& g = roots_.back()->gameObject();
    MarkDestroyed(g);
    DestroyNow(g);
  }
}

GameObject* Scene::Find(std::string_view path) const {
  const std::size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  for (Transform* root : roots_) {
    // Roots may share a name; when the rest of the path is not found under one, the search moves
    // on to the next.
    if (root->gameObject().name() != rootName) continue;
    if (slash == std::string_view::npos) return &root->gameObject();
    if (Transform* t = root->Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

std::vector<GameObject*> Scene::Roots() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (Transform* t : roots_) out.push_back(&t->gameObject());
  return out;
}

namespace {
// The position here is the index into hooks_ and hookHoles_, and RunHook maps flags to the same
// order.
constexpr unsigned kHookFlags[3] = {Component::kUpdate, Component::kLateUpdate, Component::kFixedUpdate};
}  // namespace

void Scene::RegisterComponent(Component& c) {
  for (int h = 0; h < 3; ++h) {
    // A component joins one list per flag: flags 5 (1 + 4) put it in lists 0 and 2.
    if (c.updateFlags() & kHookFlags[h]) hooks_[h].push_back(&c);
  }
}

void Scene::UnregisterComponent(Component& c) {
  for (int h = 0; h < 3; ++h) {
    if (!(c.updateFlags() & kHookFlags[h])) continue;
    // Emptied, not erased: a hook pass may be walking the list.
    std::replace(hooks_[h].begin(), hooks_[h].end(), &c, static_cast<Component*>(nullptr));
    hookHoles_[h] = true;
  }
}

template <typename Fn>
void Scene::RunHook(unsigned flag, Fn&& fn) {
  const int h = flag == Component::kUpdate ? 0 : flag == Component::kLateUpdate ? 1
                                                                                : 2;
  std::vector<Component*>& list = hooks_[h];
  // Holes are closed before the walk, while no index into the list is in use.
  if (hookHoles_[h]) {
    std::erase(list, nullptr);
    hookHoles_[h] = false;
  }
  // Indexes, not iterators, and the length read once: components added by a callback land
  // past the end and wait for the next walk; removed ones leave empty slots.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || !c->isActiveAndEnabled()) continue;
    // started_ is shared by the three hooks, so whichever reaches the component first calls Start.
    // It is set beforehand, so a Start that throws is not retried.
    if (!c->started_) {
      c->started_ = true;
      Guarded("Start", [&] { c->Start(); });
      // Start may have destroyed the component. The slot is tested first because c may only be
      // touched while its slot is still filled.
      if (!list[i] || !c->isActiveAndEnabled()) continue;
    }
    Guarded("Update", [&] { fn(*c); });
  }
}

bool Scene::FrameIdle() const {
  if (!pendingDestroy_.empty()) return false;
  // A component with several hooks is asked once, in the first list it is in.
  unsigned asked = 0;
  for (int h = 0; h < 3; ++h) {
    for (const Component* c : hooks_[h]) {
      // With flags 3, list 0 asks the component and sets bit 1 in asked, so list 1 skips it.
      if (!c || (c->updateFlags_ & asked) != 0) continue;
      if (!c->enabled_ || !c->owner_ || !c->owner_->activeInHierarchy()) continue;
      // A component that has not started still has its Start due, so the frame cannot be skipped.
      if (!c->started_ || !c->IdleUnseen()) return false;
    }
    asked |= kHookFlags[h];
  }
  return true;
}

void Scene::RunFixedUpdate() {
  RunHook(Component::kFixedUpdate, [](Component& c) { c.FixedUpdate(); });
}

void Scene::RunUpdate() {
  RunHook(Component::kUpdate, [](Component& c) { c.Update(); });
}

void Scene::RunLateUpdate() {
  RunHook(Component::kLateUpdate, [](Component& c) { c.LateUpdate(); });
}

}  // namespace engine
