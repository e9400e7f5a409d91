/*
 * Files mesh renderers by the height of their bounds' centre, so a draw can reject a whole band
 * with one test. Nothing is tracked until the first Gather, which installs the move hook and
 * queues the renderers already enabled. From then on, enabling or moving a renderer only queues
 * it, and the next Gather files it again before looking at the bands. Each renderer stores its
 * band, its slot and whether it is queued, and these must agree with the lists in the shared
 * state.
 */
#include "engine/render/RenderIndex.h"

#include <cmath>

#include "engine/render/ActiveList.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// floor rather than a plain cast, which rounds toward zero: half a band below zero belongs to band
// -1, not 0.
int BandKey(float y) { return static_cast<int>(std::floor(y / RenderIndex::kBand)); }

void Grow(Bounds& into, bool& first, const Bounds& b) {
  if (first) {
    into = b;
    first = false;
  } else {
    into.Encapsulate(b);
  }
}

}  // namespace

RenderIndex::State& RenderIndex::state() {
  static State s;
  return s;
}

void RenderIndex::File(MeshRenderer* r) {
  State& s = state();
  const Bounds& b = r->placement().bounds;
  // Anything taller than a band could reach past the neighbouring bands that Gather searches, so
  // it goes to a list returned on every call. These are not counted in filed.
  if (b.extents.y * 2 > kBand) {
    r->indexBand_ = kTall;
    r->indexSlot_ = s.tall.size();
    s.tall.push_back(r);
    return;
  }
  const int key = BandKey(b.center.y);
  Band& band = s.bands[key];
  r->indexBand_ = key;
  r->indexSlot_ = band.members.size();
  band.members.push_back(r);
  // A new band takes over the member's bounds as they are; an existing one only grows.
  bool first = band.members.size() == 1;
  Grow(band.bounds, first, b);
  ++s.filed;
}

void RenderIndex::Unfile(MeshRenderer* r) {
  if (r->indexSlot_ == MeshRenderer::kNotFiled) return;
  State& s = state();
  // The last member fills the gap and takes over the slot number, so removal costs the same at any
  // size. It also works when r is itself the last, since its slot is reset at the end.
  auto takeOut = [r](std::vector<MeshRenderer*>& list) {
    MeshRenderer* last = list.back();
    list[r->indexSlot_] = last;
    last->indexSlot_ = r->indexSlot_;
    list.pop_back();
  };
  if (r->indexBand_ == kTall) {
    takeOut(s.tall);
  } else if (const auto it = s.bands.find(r->indexBand_); it != s.bands.end()) {
    takeOut(it->second.members);
    --s.filed;
    if (it->second.members.empty()) {
      s.bands.erase(it);
    } else {
      // A union of boxes cannot be shrunk by taking one out, so the bounds are rebuilt when the
      // band is next looked at.
      it->second.remake = true;
    }
  }
  r->indexSlot_ = MeshRenderer::kNotFiled;
}

void RenderIndex::Add(MeshRenderer* r) {
  State& s = state();
  // Before the first Gather there is nothing to do, as that call picks up everything in the active
  // list.
  if (!s.started) return;
  r->transform().SetDrawWatched(true);
  if (!r->indexMoved_) {
    r->indexMoved_ = true;
    s.moved.push_back(r);
  }
}

void RenderIndex::Remove(MeshRenderer* r) {
  if (!state().started) return;
  r->transform().SetDrawWatched(false);
  Forget(r);
}

void RenderIndex::Forget(MeshRenderer* r) {
  State& s = state();
  if (!s.started) return;
  Unfile(r);
  if (r->indexMoved_) {
    // The queue holds raw pointers, so a renderer being destroyed must leave it as well as its
    // band.
    std::erase(s.moved, r);
    r->indexMoved_ = false;
  }
}

void RenderIndex::OnMoved(Transform& t) {
  auto* r = t.gameObject().GetComponent<MeshRenderer>();
  // The flag keeps a renderer that moves many times between draws in the queue once; disabled ones
  // are ignored.
  if (!r || r->indexMoved_ || r->activeIndex_ == ActiveList<MeshRenderer>::kNone) return;
  r->indexMoved_ = true;
  state().moved.push_back(r);
}

bool RenderIndex::Look(Band& band, const Frustum& frustum, std::vector<MeshRenderer*>& out) {
  if (band.remake) {
    band.remake = false;
    bool first = true;
    // The first member replaces the old bounds instead of extending them.
    for (MeshRenderer* r : band.members) Grow(band.bounds, first, r->placement().bounds);
  }
  ++state().lastBands;
  if (!frustum.Intersects(band.bounds)) return false;
  out.insert(out.end(), band.members.begin(), band.members.end());
  return true;
}

// Appends candidates to out without clearing it, and returns how many banded renderers were left
// out. With 100 filed and 30 in the bands that pass, the result is 70.
std::size_t RenderIndex::Gather(const Frustum& frustum, float yMin, float yMax, std::vector<MeshRenderer*>& out) {
  State& s = state();
  if (!s.started) {
    // Must be set before the loop, because Add returns early while it is false.
    s.started = true;
    Transform::drawMoveHook = &RenderIndex::OnMoved;
    for (MeshRenderer* r : ActiveList<MeshRenderer>::All()) Add(r);
  }
  // Re-file what moved (or arrived) since the last draw.
  for (MeshRenderer* r : s.moved) {
    r->indexMoved_ = false;
    // Does nothing for a renderer that was never filed, so new arrivals and moved ones share this
    // path.
    Unfile(r);
    File(r);
  }
  s.moved.clear();
  s.lastBands = 0;
  out.insert(out.end(), s.tall.begin(), s.tall.end());
  std::size_t gathered = 0;
  if (yMin > yMax) {
    for (auto& [key, band] : s.bands) {
      if (Look(band, frustum, out)) gathered += band.members.size();
    }
  } else {
    // A member's centre lies in its band and it is less than a band tall: one band more on
    // each side holds everything that reaches into the range.
    const int from = BandKey(yMin) - 1, to = BandKey(yMax) + 1;
    for (int key = from; key <= to; ++key) {
      const auto it = s.bands.find(key);
      if (it != s.bands.end() && Look(it->second, frustum, out)) gathered += it->second.members.size();
    }
  }
  return s.filed - gathered;
}

}  // namespace engine
