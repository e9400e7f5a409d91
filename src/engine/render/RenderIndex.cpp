#include "engine/render/RenderIndex.h"

#include <cmath>

#include "engine/render/ActiveList.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {

RenderIndex::State& RenderIndex::state() {
  static State s;
  return s;
}

int RenderIndex::BandOf(const Bounds& b) { return static_cast<int>(std::floor(b.center.y / kBand)); }

void RenderIndex::File(MeshRenderer* r) {
  const Bounds& b = r->placement().bounds;
  const int key = BandOf(b);
  Band& band = state().bands[key];
  r->indexBand_ = key;
  r->indexSlot_ = band.members.size();
  band.members.push_back(r);
  if (band.empty) {
    band.bounds = b;
    band.empty = false;
  } else {
    band.bounds.Encapsulate(b);
  }
}

void RenderIndex::Unfile(MeshRenderer* r) {
  if (r->indexSlot_ == MeshRenderer::kNotFiled) return;
  State& s = state();
  const auto it = s.bands.find(r->indexBand_);
  if (it != s.bands.end()) {
    Band& band = it->second;
    MeshRenderer* last = band.members.back();
    band.members[r->indexSlot_] = last;
    last->indexSlot_ = r->indexSlot_;
    band.members.pop_back();
    band.remake = true;
  }
  r->indexSlot_ = MeshRenderer::kNotFiled;
}

void RenderIndex::Add(MeshRenderer* r) {
  State& s = state();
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
    std::erase(s.moved, r);
    r->indexMoved_ = false;
  }
}

void RenderIndex::OnMoved(Transform& t) {
  auto* r = t.gameObject().GetComponent<MeshRenderer>();
  if (!r || r->indexMoved_ || r->activeIndex_ == ActiveList<MeshRenderer>::kNone) return;
  r->indexMoved_ = true;
  state().moved.push_back(r);
}

std::size_t RenderIndex::Gather(const Frustum& frustum, std::vector<MeshRenderer*>& out) {
  std::size_t skipped = 0;
  State& s = state();
  if (!s.started) {
    s.started = true;
    Transform::drawMoveHook = &RenderIndex::OnMoved;
    for (MeshRenderer* r : ActiveList<MeshRenderer>::All()) Add(r);
  }
  // Re-file what moved (or arrived) since the last draw.
  for (MeshRenderer* r : s.moved) {
    r->indexMoved_ = false;
    Unfile(r);
    File(r);
  }
  s.moved.clear();
  s.lastBands = 0;
  for (auto it = s.bands.begin(); it != s.bands.end();) {
    Band& band = it->second;
    if (band.remake) {
      band.remake = false;
      band.empty = true;
      for (MeshRenderer* r : band.members) {
        const Bounds& b = r->placement().bounds;
        if (band.empty) {
          band.bounds = b;
          band.empty = false;
        } else {
          band.bounds.Encapsulate(b);
        }
      }
    }
    if (band.members.empty()) {
      it = s.bands.erase(it);
      continue;
    }
    ++s.lastBands;
    if (frustum.Intersects(band.bounds)) {
      out.insert(out.end(), band.members.begin(), band.members.end());
    } else {
      skipped += band.members.size();
    }
    ++it;
  }
  return skipped;
}

}  // namespace engine
