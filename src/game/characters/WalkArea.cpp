#include "game/characters/WalkArea.h"

#include <algorithm>
#include <initializer_list>

#include "engine/scene/GameObject.h"

namespace game {
namespace {

using Rect = WalkArea::Rect;

// How far along one axis a point can go inside a union of rectangles (the roof and the stair
// head): from `a` toward `b`, rectangle by rectangle, each entered where the last one ends.
float ReachInside(float a, float b, float other, bool alongX, std::initializer_list<Rect> area) {
  auto lo = [alongX](const Rect& r) { return alongX ? r.x0 : r.z0; };
  auto hi = [alongX](const Rect& r) { return alongX ? r.x1 : r.z1; };
  auto across = [alongX, other](const Rect& r) { return alongX ? (other >= r.z0 && other <= r.z1) : (other >= r.x0 && other <= r.x1); };
  bool inside = false;
  for (const Rect& r : area) inside = inside || (across(r) && a >= lo(r) && a <= hi(r));
  if (!inside) return b;  // outside to begin with: let him back
  float reach = a;
  for (bool moved = true; moved && reach != b;) {
    moved = false;
    for (const Rect& r : area) {
      if (!across(r) || reach < lo(r) || reach > hi(r)) continue;
      const float next = b > reach ? std::min(b, hi(r)) : std::max(b, lo(r));
      if (next != reach) {
        reach = next;
        moved = true;
      }
    }
  }
  return reach;
}

// The same axis walk stopped at the face of every obstacle it would enter.
float StopAtObstacles(float a, float b, float other, bool alongX, const std::vector<Rect>& obstacles) {
  for (const Rect& o : obstacles) {
    const float lo = (alongX ? o.x0 : o.z0) - WalkArea::kRadius, hi = (alongX ? o.x1 : o.z1) + WalkArea::kRadius;
    const float olo = (alongX ? o.z0 : o.x0) - WalkArea::kRadius, ohi = (alongX ? o.z1 : o.x1) + WalkArea::kRadius;
    if (other <= olo || other >= ohi) continue;
    if (b > a && a <= lo && b > lo) b = lo;
    if (b < a && a >= hi && b < hi) b = hi;
  }
  return b;
}

}  // namespace

void WalkArea::SetTrees(const engine::GameObject* map) {
  trees_.clear();
  if (!map) return;
  const engine::Transform* scenery = map->transform().Find("Scenery");
  if (!scenery) return;
  for (const engine::Transform* child : scenery->children()) {
    if (child->gameObject().name() != "Tree") continue;
    const engine::Vector3 p = child->position();
    // Trees beyond the yard's edge can never be reached.
    if (!Rect{kMap.x0 - 2, kMap.z0 - 2, kMap.x1 + 2, kMap.z1 + 2}.Contains(p.x, p.z)) continue;
    trees_.push_back({p.x - kTreeHalf, p.z - kTreeHalf, p.x + kTreeHalf, p.z + kTreeHalf});
  }
}

engine::Vector3 WalkArea::Walk(engine::Vector3 from, engine::Vector3 step, bool onRoof, bool towerStands) const {
  engine::Vector3 to = from;
  if (onRoof) {
    to.x = ReachInside(from.x, from.x + step.x, from.z, true, {kRoof, kStairHead});
    to.z = ReachInside(from.z, from.z + step.z, to.x, false, {kRoof, kStairHead});
    return to;
  }
  const std::vector<Rect> tower = towerStands ? std::vector<Rect>{kTower} : std::vector<Rect>{};
  auto axis = [&](float a, float b, float other, bool alongX) {
    b = ReachInside(a, b, other, alongX, {kMap});
    return StopAtObstacles(a, StopAtObstacles(a, b, other, alongX, trees_), other, alongX, tower);
  };
  to.x = axis(from.x, from.x + step.x, from.z, true);
  to.z = axis(from.z, from.z + step.z, to.x, false);
  return to;
}

}  // namespace game
