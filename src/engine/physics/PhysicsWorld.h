// The trigger physics the game needs: bodies moved by their velocity every fixed step, and
// enter/exit contacts between a body's colliders and the trigger zones, delivered to the
// body's TriggerReceiver components. Zones live in a uniform spatial grid and report their
// own moves (watched transforms), so a step costs the bodies times the zones near them plus
// the zones that moved, never every zone of the tower. A zone disabled, deactivated or
// destroyed while a body is inside it sends its exit at the next step.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/TriggerReceiver.h"

namespace engine {

class Rigidbody;

class PhysicsWorld final : public PhysicsSystem {
 public:
  explicit PhysicsWorld(float cellSize = 4.0f);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world installed in the current engine, or nullptr.
  static PhysicsWorld* Current();

  void Step(float fixedDeltaTime) override;
  bool Quiet() override;

  void AddCollider(BoxCollider& c);
  void RemoveCollider(BoxCollider& c);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);

  // Whether the sensor, carried in a straight line by `delta` from where it is, stays in
  // no zone all the way (it is in none now and the swept box meets none).
  bool SweepClear(const BoxCollider& sensor, Vector3 delta) override;
  bool Moving() const override;
  bool MovesClear(std::size_t steps, float fixedDeltaTime) override;
  void MoveBodies(float fixedDeltaTime) override;

  std::size_t ZoneCount() const { return zoneCount_; }
  std::size_t SensorCount() const;
  // Zones looked at by the last step's contact search (for tests of the grid).
  std::size_t LastCandidateCount() const { return lastCandidates_; }

 private:
  struct Handle {
    std::uint32_t slot = UINT32_MAX;
    std::uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
  };
  struct CellRange {
    int x0 = 0, y0 = 0, z0 = 0, x1 = -1, y1 = -1, z1 = -1;
    bool operator==(const CellRange&) const = default;
  };
  struct Entry {
    BoxCollider* collider = nullptr;
    const Transform* transform = nullptr;  // the collider's, asked at every step and look-ahead
    std::uint32_t generation = 1;
    bool sensor = false;  // moves with a body and receives contacts
    Aabb bounds{};
    CellRange cells;
    std::vector<Handle> contacts;  // sensors only: the zones it is inside
    std::uint32_t stamp = 0;
    bool queued = false;                  // zones: waiting in moved_
    std::uint64_t searched = UINT64_MAX;  // sensors: zoneChanges_ at the last search
    // Sensors: what bounds was computed from, so a body that did not move is not recomputed.
    std::uint32_t version = UINT32_MAX;
    Vector3 center{}, size{};
    // Sensors: the zones in the cells of the last look-ahead (Quiet), while no zone changed.
    CellRange probeCells;
    std::uint64_t probeChanges = UINT64_MAX;
    std::vector<std::uint32_t> probeZones;
  };
  struct PendingExit {
    Handle sensor;
    Handle zone;
    TriggerContact contact;
  };
  struct Event {
    Handle sensor;
    Handle zone;
    bool enter;
    TriggerContact contact;
  };

  bool Alive(Handle h) const;
  CellRange RangeOf(const Aabb& b) const;
  static std::uint64_t Key(int x, int y, int z);
  void Insert(std::uint32_t slot, const CellRange& r);
  void Erase(std::uint32_t slot, const CellRange& r);
  // Calls visit(slot) for each slot listed in the cells of r (a slot in two cells comes
  // twice); false, having stopped, as soon as visit says false.
  template <typename Visit>
  bool EachListed(const CellRange& r, Visit visit) const;
  void Refresh(Entry& e, std::uint32_t slot);
  void OnZoneMoved(Transform& t);
  // Whether another registered zone collider sits on the same object.
  bool OtherZoneOn(const GameObject& g, const BoxCollider& except) const;
  static TriggerContact ContactOf(const BoxCollider& c);
  void Deliver(const Event& e);
  // The zones overlapping bounds, into out; returns how many zones were looked at.
  std::size_t Search(const Aabb& bounds, std::vector<Handle>& out);

  [[maybe_unused]] float cellSize_;
  float invCell_;
  std::uint64_t zoneChanges_ = 0;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_;
  std::vector<Handle> moved_;           // zones that moved since the last step, each once
  std::vector<std::uint32_t> sensors_;  // slots of registered sensors
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> grid_;
  std::vector<Rigidbody*> bodies_;
  std::vector<PendingExit> pendingExits_;
  std::vector<Event> events_;
  std::vector<Handle> now_;
  std::vector<Handle> probe_;
  std::size_t zoneCount_ = 0;
  std::size_t lastCandidates_ = 0;
  std::uint32_t stamp_ = 0;
  PhysicsWorld* previous_;
};

}  // namespace engine
