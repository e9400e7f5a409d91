/*
 * Builds the batches for one camera in three passes: gather and cull, sort by distance, then group
 * by key. RenderIndex supplies candidates from the height bands in view, and each is tested
 * against the frustum by its own bounds. Survivors wait in a pending list, opaque or transparent,
 * and are then appended to batches opened on demand. The two used counters mark how much of each
 * batch vector belongs to this build, so slots from the previous one can be refilled.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <functional>

#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderIndex.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

const Material& DefaultMaterial() {
  static const Material m;
  return m;
}

}  // namespace

// Rounds up per batch, since a draw never spans two batches: 1001 instances at 500 per draw take
// (1001 + 499) / 500 = 3 calls. maxInstances must be above zero.
int DrawList::DrawCalls(int maxInstances) const {
  int calls = 0;
  for (const auto* v : {&opaque, &transparent}) {
    for (const DrawBatch& b : *v) {
      calls += static_cast<int>((b.instances.size() + static_cast<std::size_t>(maxInstances) - 1) /
                                static_cast<std::size_t>(maxInstances));
    }
  }
  return calls;
}

ShaderKind ShaderKindOf(const Material& m) {
  if (m.shader == "Atmosphere") return ShaderKind::Atmosphere;
  // rfind with position 0 tests for a prefix, so "Unlit/Transparent" is unlit here and also
  // transparent below.
  if (m.shader.rfind("Unlit", 0) == 0 || m.shader == "UI") return ShaderKind::Unlit;
  return ShaderKind::Lit;
}

bool IsTransparent(const Material& m) {
  return m.color.a < 0.999f || m.shader.find("Transparent") != std::string::npos || m.shader == "Atmosphere";
}

std::size_t DrawListBuilder::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<const void*>()(k.texture);
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  // Multiplying by 8 leaves the low three bits for the shader kind, so mesh and shader pairs do
  // not overlap.
  mix(static_cast<std::size_t>(k.mesh) * 8 + static_cast<std::size_t>(k.shader));
  mix(std::hash<float>()(k.tx) ^ (std::hash<float>()(k.ty) << 1));
  mix(std::hash<float>()(k.ox) ^ (std::hash<float>()(k.oy) << 1));
  mix(std::hash<const void*>()(k.material));
  return h;
}

DrawBatch& DrawListBuilder::Open(std::vector<DrawBatch>& list, std::size_t& used, const Key& key, const Material& m) {
  // Grows the list only when every slot is in use. Growth can move the batches, so callers keep
  // indices rather than the returned reference.
  if (used == list.size()) list.emplace_back();
  DrawBatch& b = list[used++];
  b.mesh = key.mesh;
  b.shader = key.shader;
  b.transparent = &list == &list_.transparent;
  b.texture = m.mainTexture;
  b.tiling = m.mainTextureScale;
  b.offset = m.mainTextureOffset;
  b.material = &m;
  // Empties the vector but keeps its capacity for the new members.
  b.instances.clear();
  return b;
}

const DrawList& DrawListBuilder::Build(const Scene& scene, const Matrix4& viewProjection, Vector3 cameraPosition,
                                       float reach) {
  const Frustum frustum = Frustum::FromMatrix(viewProjection);
  list_.stats = {};
  opaqueUsed_ = 0;
  transparentUsed_ = 0;
  // Keys hold raw texture and material pointers, and the values are slots of one build, so neither
  // may carry over to the next.
  index_.clear();
  pendingOpaque_.clear();
  pendingTransparent_.clear();

  auto keyOf = [](const MeshRenderer::Placement& p, const Material& m) {
    const ShaderKind shader = ShaderKindOf(m);
    // The material's address joins the key only for the atmosphere, so two atmosphere materials
    // never merge. Other materials merge when texture, tiling and offset match, as colour travels
    // with each instance.
    return Key{p.kind, shader, m.mainTexture.get(), m.mainTextureScale.x, m.mainTextureScale.y,
               m.mainTextureOffset.x, m.mainTextureOffset.y, shader == ShaderKind::Atmosphere ? &m : nullptr};
  };
  auto append = [](DrawBatch& b, const MeshRenderer::Placement& p, const Material& m) {
    b.instances.push_back({p.world.m, m.color});
  };

  // Only the height bands in view: a tall tower's floors far below or above cost nothing.
  candidates_.clear();
  // The far plane's corners lie farther than the plane itself: twice the reach is ample.
  const float yMin = reach > 0 ? cameraPosition.y - 2 * reach : 1, yMax = reach > 0 ? cameraPosition.y + 2 * reach : 0;
  // With no reach the range is passed as 1 to 0, and a minimum above the maximum tells Gather not
  // to limit by height. Skipped renderers count as both present and culled, which keeps the
  // subtraction for instances right at the end.
  const int skipped = static_cast<int>(RenderIndex::Gather(frustum, yMin, yMax, candidates_));
  list_.stats.renderers = list_.stats.culled = skipped;
  for (MeshRenderer* r : candidates_) {
    if (r->gameObject().scene() != &scene) continue;
    ++list_.stats.renderers;
    ++list_.stats.lookedAt;
    const MeshRenderer::Placement& p = r->placement();
    if (!frustum.Intersects(p.bounds)) {
      ++list_.stats.culled;
      continue;
    }
    const Material& m = r->material() ? *r->material() : DefaultMaterial();
    // The squared distance sorts the same way and saves a square root.
    const float distance = (p.bounds.center - cameraPosition).SqrLength();
    (IsTransparent(m) ? pendingTransparent_ : pendingOpaque_).push_back({r, &m, distance});
  }

  // Sorting before grouping orders the batches by their nearest member, and the instances within
  // each batch as well.
  std::sort(pendingOpaque_.begin(), pendingOpaque_.end(),
            [](const Pending& a, const Pending& b) { return a.distance < b.distance; });
  for (const Pending& o : pendingOpaque_) {
    const MeshRenderer::Placement& p = o.renderer->placement();
    const Key key = keyOf(p, *o.material);
    // The slot stored for a new key is the counter's value before Open advances it, which is the
    // slot Open then fills.
    auto [it, fresh] = index_.try_emplace(key, opaqueUsed_);
    if (fresh) Open(list_.opaque, opaqueUsed_, key, *o.material);
    append(list_.opaque[it->second], p, *o.material);
  }

  // Far to near, so blending sees what lies behind; neighbours that match share a draw.
  std::stable_sort(pendingTransparent_.begin(), pendingTransparent_.end(),
                   [](const Pending& a, const Pending& b) { return a.distance > b.distance; });
  std::optional<Key> last;
  for (const Pending& t : pendingTransparent_) {
    const MeshRenderer::Placement& p = t.renderer->placement();
    const Key key = keyOf(p, *t.material);
    // Only the previous key is compared, because merging across a different one would break the
    // depth order. Keys A, A, B, A give three batches.
    if (!last || !(*last == key)) {
      Open(list_.transparent, transparentUsed_, key, *t.material);
      last = key;
    }
    append(list_.transparent[transparentUsed_ - 1], p, *t.material);
  }

  // Drops slots left from a larger earlier build, so readers see only this build's batches.
  list_.opaque.resize(opaqueUsed_);
  list_.transparent.resize(transparentUsed_);
  list_.stats.instances = list_.stats.renderers - list_.stats.culled;
  list_.stats.batches = static_cast<int>(opaqueUsed_ + transparentUsed_);
  return list_;
}

}  // namespace engine
