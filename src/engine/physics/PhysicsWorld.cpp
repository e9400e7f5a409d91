#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
PhysicsWorld* g_current = nullptr;
}

// The newest world becomes current and remembers the one before it, so worlds must be destroyed in
// reverse order of creation. cellSize must not be zero, since its inverse is used for each lookup.
PhysicsWorld::PhysicsWorld(float cellSize) : cellSize_(cellSize), invCell_(1.0f / cellSize), previous_(g_current) {
  g_current = this;
  Transform::moveHook = [](Transform& t) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->OnZoneMoved(t);
  };
}

PhysicsWorld::~PhysicsWorld() {
  // Colliders outliving the world must not call back into it.
  for (Entry& e : entries_) {
    if (!e.collider) continue;
    e.collider->worldSlot_ = UINT32_MAX;
    // Only zones have their transforms watched, so sensors have nothing to undo.
    if (!e.sensor) e.collider->transform().SetWatched(false);
  }
  if (g_current == this) g_current = previous_;
}

PhysicsWorld* PhysicsWorld::Current() { return g_current; }

std::size_t PhysicsWorld::SensorCount() const { return sensors_.size(); }

// After slot 3 is freed its generation goes from 0 to 1, so an old handle {3, 0} reads as dead
// even when a new collider sits there.
bool PhysicsWorld::Alive(Handle h) const {
  return h.slot < entries_.size() && entries_[h.slot].generation == h.generation && entries_[h.slot].collider;
}

// Packs the cell into one number; masking makes -1 into 0x1fffff, so negative cells work. Cells
// 2^21 apart share a key, which costs only extra candidates, because the bounds test decides.
std::uint64_t PhysicsWorld::Key(int x, int y, int z) {
  // 21 bits per axis is far more than the tower ever needs.
  auto b = [](int v) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v) & 0x1fffffu); };
  return b(x) | (b(y) << 21) | (b(z) << 42);
}

PhysicsWorld::CellRange PhysicsWorld::RangeOf(const Aabb& b) const {
  // floor() without the library call: this runs for every body every step.
  auto c = [this](float v) {
    // The cast rounds toward zero, so negative fractions need one less: with cells of 4, -6 gives
    // q = -1.5, i = -1 and cell -2, while -8 stays at -2.
    const float q = v * invCell_;
    const int i = static_cast<int>(q);
    return i - (q < static_cast<float>(i) ? 1 : 0);
  };
  return {c(b.min.x), c(b.min.y), c(b.min.z), c(b.max.x), c(b.max.y), c(b.max.z)};
}

void PhysicsWorld::Insert(std::uint32_t slot, const CellRange& r) {
  for (int x = r.x0; x <= r.x1; ++x)
    for (int y = r.y0; y <= r.y1; ++y)
      for (int z = r.z0; z <= r.z1; ++z) grid_[Key(x, y, z)].push_back(slot);
}

template <typename Visit>
bool PhysicsWorld::EachListed(const CellRange& r, Visit visit) const {
  for (int x = r.x0; x <= r.x1; ++x)
    for (int y = r.y0; y <= r.y1; ++y)
      for (int z = r.z0; z <= r.z1; ++z) {
        const auto it = grid_.find(Key(x, y, z));
        if (it == grid_.end()) continue;
        for (std::uint32_t slot : it->second) {
          if (!visit(slot)) return false;
        }
      }
  return true;
}

// r must be the range the slot was inserted with, or stale entries stay in the grid. The order
// within a cell carries no meaning, so the last entry fills the gap.
void PhysicsWorld::Erase(std::uint32_t slot, const CellRange& r) {
  for (int x = r.x0; x <= r.x1; ++x)
    for (int y = r.y0; y <= r.y1; ++y)
      for (int z = r.z0; z <= r.z1; ++z) {
        const auto it = grid_.find(Key(x, y, z));
        if (it == grid_.end()) continue;
        auto& list = it->second;
        const auto pos = std::find(list.begin(), list.end(), slot);
        if (pos != list.end()) {
          *pos = list.back();
          list.pop_back();
        }
      }
}

// Made while the zone is still registered, so an exit can be reported after the zone has gone.
TriggerContact PhysicsWorld::ContactOf(const BoxCollider& c) {
  return TriggerContact{c.gameObject().tag(), GameObjectRef(&c.gameObject())};
}

void PhysicsWorld::AddCollider(BoxCollider& c) {
  if (c.worldSlot_ != UINT32_MAX) return;
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  Entry& e = entries_[slot];
  e.collider = &c;
  e.transform = &c.transform();
  e.sensor = c.gameObject().GetComponent<Rigidbody>() != nullptr;
  e.bounds = c.WorldBounds();
  e.contacts.clear();
  e.stamp = 0;
  e.queued = false;
  e.searched = UINT64_MAX;
  e.version = UINT32_MAX;
  c.worldSlot_ = slot;
  if (e.sensor) {
    sensors_.push_back(slot);
  } else {
    e.cells = RangeOf(e.bounds);
    Insert(slot, e.cells);
    ++zoneChanges_;
    c.transform().SetWatched(true);
    ++zoneCount_;
  }
}

void PhysicsWorld::RemoveCollider(BoxCollider& c) {
  const std::uint32_t slot = c.worldSlot_;
  if (slot == UINT32_MAX || slot >= entries_.size()) return;
  Entry& e = entries_[slot];
  // Taken before the generation is raised, because the sensors' contacts hold this older handle.
  const Handle h{slot, e.generation};
  if (e.sensor) {
    // The body left the world: its contacts end without a call, it has no one to tell.
    std::erase(sensors_, slot);
  } else {
    Erase(slot, e.cells);
    ++zoneChanges_;
    // The watch belongs to the transform, which another zone on the same object may still need.
    if (!OtherZoneOn(c.gameObject(), c)) c.transform().SetWatched(false);
    --zoneCount_;
    // Bodies inside this zone hear of it at the next step.
    const TriggerContact contact = ContactOf(c);
    for (std::uint32_t s : sensors_) {
      Entry& sensor = entries_[s];
      const auto it = std::find(sensor.contacts.begin(), sensor.contacts.end(), h);
      if (it == sensor.contacts.end()) continue;
      // Removed at once, so contacts name only registered zones. Step relies on this when it reads
      // the collider of an old contact, and it also prevents a second exit.
      sensor.contacts.erase(it);
      pendingExits_.push_back(PendingExit{Handle{s, sensor.generation}, h, contact});
    }
  }
  e.collider = nullptr;
  e.contacts.clear();
  // Makes every handle to this occupant dead before the slot can be given out again.
  ++e.generation;
  c.worldSlot_ = UINT32_MAX;
  free_.push_back(slot);
}

void PhysicsWorld::AddBody(Rigidbody& b) {
  if (std::find(bodies_.begin(), bodies_.end(), &b) == bodies_.end()) bodies_.push_back(&b);
  // Colliders registered before the body was added were taken for zones; re-register them.
  for (const auto& comp : b.gameObject().components()) {
    auto* c = dynamic_cast<BoxCollider*>(comp.get());
    if (!c || c->worldSlot_ == UINT32_MAX || entries_[c->worldSlot_].sensor) continue;
    // Removal takes the box out of the grid and queues exits for bodies inside it; adding it again
    // then finds the Rigidbody and makes it a sensor.
    RemoveCollider(*c);
    AddCollider(*c);
  }
}

void PhysicsWorld::RemoveBody(Rigidbody& b) { std::erase(bodies_, &b); }

bool PhysicsWorld::OtherZoneOn(const GameObject& g, const BoxCollider& except) const {
  for (const auto& comp : g.components()) {
    const auto* c = dynamic_cast<const BoxCollider*>(comp.get());
    if (c && c != &except && c->worldSlot_ != UINT32_MAX && !entries_[c->worldSlot_].sensor) return true;
  }
  return false;
}

void PhysicsWorld::OnZoneMoved(Transform& t) {
  for (const auto& comp : t.gameObject().components()) {
    // The class is final: its exact type is what a cast would find.
    const Component& component = *comp;
    if (typeid(component) != typeid(BoxCollider)) continue;
    const auto* c = static_cast<const BoxCollider*>(comp.get());
    if (c->worldSlot_ == UINT32_MAX) continue;
    Entry& e = entries_[c->worldSlot_];
    if (e.sensor || e.queued) continue;
    e.queued = true;
    moved_.push_back(Handle{c->worldSlot_, e.generation});
  }
}

void PhysicsWorld::Refresh(Entry& e, std::uint32_t slot) {
  e.queued = false;
  const Aabb bounds = e.collider->WorldBounds();
  // A zone moved back where it was (or with a parent that did not move it) changes no contact.
  if (bounds.min == e.bounds.min && bounds.max == e.bounds.max) return;
  e.bounds = bounds;
  ++zoneChanges_;
  const CellRange r = RangeOf(e.bounds);
  if (r == e.cells) return;
  Erase(slot, e.cells);
  e.cells = r;
  Insert(slot, r);
}

void PhysicsWorld::Deliver(const Event& e) {
  // An earlier callback may have removed the sensor or switched its object off; either way the
  // event is dropped.
  if (!Alive(e.sensor)) return;
  GameObject& owner = entries_[e.sensor.slot].collider->gameObject();
  if (!owner.activeInHierarchy()) return;
  // Walk a copy of the receivers: a callback may add or remove components.
  TriggerReceiver* receivers[8];
  int n = 0;
  for (const auto& comp : owner.components()) {
    if (!comp->isActiveAndEnabled()) continue;
    // At most eight receivers are called, in component order.
    if (auto* r = dynamic_cast<TriggerReceiver*>(comp.get()); r && n < 8) receivers[n++] = r;
  }
  for (int i = 0; i < n; ++i) {
    if (e.enter) {
      receivers[i]->OnTriggerEnter(e.contact);
    } else {
      receivers[i]->OnTriggerExit(e.contact);
    }
  }
}

std::size_t PhysicsWorld::Search(const Aabb& bounds, std::vector<Handle>& out) {
  const CellRange r = RangeOf(bounds);
  ++stamp_;
  out.clear();
  std::size_t candidates = 0;
  EachListed(r, [&](std::uint32_t zslot) {
    Entry& zone = entries_[zslot];
    if (zone.stamp == stamp_) return true;
    zone.stamp = stamp_;
    ++candidates;
    if (zone.bounds.Overlaps(bounds)) out.push_back(Handle{zslot, zone.generation});
    return true;
  });
  return candidates;
}

bool PhysicsWorld::SweepClear(const BoxCollider& c, Vector3 delta) {
  if (c.worldSlot_ == UINT32_MAX) return true;  // not in the world: meets nothing
  const Entry& sensor = entries_[c.worldSlot_];
  if (!sensor.sensor || !sensor.contacts.empty()) return false;
  const Aabb now = c.WorldBounds();
  const auto lo = [](Vector3 a, Vector3 b) { return Vector3{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; };
  const auto hi = [](Vector3 a, Vector3 b) { return Vector3{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; };
  Aabb swept{lo(now.min, now.min + delta), hi(now.max, now.max + delta)};
  // Wide enough for the rounding of every place on the way.
  const auto reach = [](const Vector3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z), 1.0f}); };
  const float margin = 1e-4f * std::max(reach(swept.min), reach(swept.max)) + 1e-3f;
  swept.min = swept.min - Vector3{margin, margin, margin};
  swept.max = swept.max + Vector3{margin, margin, margin};
  return EachListed(RangeOf(swept), [&](std::uint32_t zslot) { return !entries_[zslot].bounds.Overlaps(swept); });
}

namespace {

bool Still(const Rigidbody& b) { return b.velocity.x == 0 && b.velocity.y == 0 && b.velocity.z == 0; }

}  // namespace

bool PhysicsWorld::Moving() const {
  return std::any_of(bodies_.begin(), bodies_.end(), [](const Rigidbody* b) { return !Still(*b); });
}

bool PhysicsWorld::MovesClear(std::size_t steps, float dt) {
  for (Rigidbody* b : bodies_) {
    if (Still(*b)) continue;
    // A body that carries a zone moves it: every step would look for contacts anew.
    Transform& t = b->transform();
    const Vector3 local = t.localPosition();
    t.SetPosition(t.position() + b->velocity * dt);
    const bool carries = !moved_.empty();
    t.SetLocalPosition(local);
    for (const Handle& h : moved_) {
      if (Alive(h)) entries_[h.slot].queued = false;
    }
    moved_.clear();
    if (carries) return false;
    const Vector3 delta = b->velocity * (dt * static_cast<float>(steps));
    for (std::uint32_t s : sensors_) {
      const BoxCollider& c = *entries_[s].collider;
      if (&c.gameObject() == &b->gameObject() && !SweepClear(c, delta)) return false;
    }
  }
  return true;
}

void PhysicsWorld::MoveBodies(float dt) {
  // As the step moves them.
  for (Rigidbody* b : bodies_) {
    if (Still(*b)) continue;
    Transform& t = b->transform();
    t.SetPosition(t.position() + b->velocity * dt);
  }
}

bool PhysicsWorld::Quiet() {
  if (!pendingExits_.empty() || !moved_.empty()) return false;
  // A sensor that moved (a ride carries it) is quiet while it keeps the zones it is in:
  // the step would find the same ones and deliver nothing.
  for (std::uint32_t s : sensors_) {
    Entry& sensor = entries_[s];
    const BoxCollider& c = *sensor.collider;
    if (sensor.searched != zoneChanges_) return false;
    if (sensor.transform->version() == sensor.version && c.center == sensor.center && c.size == sensor.size) continue;
    const Aabb bounds = c.WorldBounds();
    if (bounds.min == sensor.bounds.min && bounds.max == sensor.bounds.max) continue;
    // A ride looks at the same few cells frame after frame: their zones are kept.
    const CellRange r = RangeOf(bounds);
    if (!(sensor.probeCells == r) || sensor.probeChanges != zoneChanges_) {
      ++stamp_;
      sensor.probeZones.clear();
      EachListed(r, [&](std::uint32_t zslot) {
        if (entries_[zslot].stamp == stamp_) return true;
        entries_[zslot].stamp = stamp_;
        sensor.probeZones.push_back(zslot);
        return true;
      });
      sensor.probeCells = r;
      sensor.probeChanges = zoneChanges_;
    }
    std::size_t inside = 0;
    for (std::uint32_t zslot : sensor.probeZones) {
      const Entry& zone = entries_[zslot];
      if (!zone.bounds.Overlaps(bounds)) continue;
      const Handle h{zslot, zone.generation};
      if (std::find(sensor.contacts.begin(), sensor.contacts.end(), h) == sensor.contacts.end()) return false;
      ++inside;
    }
    if (inside != sensor.contacts.size()) return false;
  }
  return true;
}

void PhysicsWorld::Step(float dt) {
  // Exits of zones that went away since the last step.
  if (!pendingExits_.empty()) {
    std::vector<PendingExit> exits;
    exits.swap(pendingExits_);
    for (PendingExit& p : exits) Deliver(Event{p.sensor, p.zone, false, std::move(p.contact)});
  }

  for (Rigidbody* b : bodies_) {
    if (b->velocity.x == 0 && b->velocity.y == 0 && b->velocity.z == 0) continue;
    Transform& t = b->transform();
    t.SetPosition(t.position() + b->velocity * dt);
  }

  // Zones that moved (the construction floor rising) change cells. Only the moved ones.
  if (!moved_.empty()) {
    // Handles of zones removed since they moved read as dead and are skipped.
    for (const Handle& h : moved_) {
      if (Alive(h)) Refresh(entries_[h.slot], h.slot);
    }
    moved_.clear();
  }

  events_.clear();
  lastCandidates_ = 0;
  for (std::uint32_t s : sensors_) {
    Entry& sensor = entries_[s];
    const BoxCollider& c = *sensor.collider;
    bool moved = false;
    if (sensor.transform->version() != sensor.version || !(c.center == sensor.center) || !(c.size == sensor.size)) {
      const Aabb bounds = c.WorldBounds();
      moved = !(bounds.min == sensor.bounds.min && bounds.max == sensor.bounds.max);
      sensor.bounds = bounds;
      sensor.version = sensor.transform->version();
      sensor.center = c.center;
      sensor.size = c.size;
    }
    // A body that stands still among zones that did not change keeps its contacts.
    if (sensor.searched == zoneChanges_ && !moved) continue;
    sensor.searched = zoneChanges_;
    lastCandidates_ += Search(sensor.bounds, now_);
    const Handle sh{s, sensor.generation};
    for (const Handle& h : sensor.contacts) {
      if (std::find(now_.begin(), now_.end(), h) == now_.end()) {
        events_.push_back(Event{sh, h, false, ContactOf(*entries_[h.slot].collider)});
      }
    }
    for (const Handle& h : now_) {
      if (std::find(sensor.contacts.begin(), sensor.contacts.end(), h) == sensor.contacts.end()) {
        events_.push_back(Event{sh, h, true, ContactOf(*entries_[h.slot].collider)});
      }
    }
    sensor.contacts.assign(now_.begin(), now_.end());
  }

  // Callbacks run after the search: they may disable zones (a brick slot taken) or bodies.
  std::vector<Event> events;
  events.swap(events_);
  for (const Event& e : events) {
    if (e.enter && !Alive(e.zone)) {
      // Taken by an earlier callback of this step: no enter, and no exit for it either.
      std::erase_if(pendingExits_, [&](const PendingExit& p) { return p.sensor == e.sensor && p.zone == e.zone; });
      continue;
    }
    Deliver(e);
  }
  if (events_.empty()) events_.swap(events);  // keep the capacity
}

}  // namespace engine
