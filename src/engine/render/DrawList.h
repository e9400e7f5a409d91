// Turns the scene's enabled mesh renderers into instanced batches for one camera: boxes
// outside the view frustum are dropped, and renderers that share mesh, shader, texture and
// tiling become one batch of per-instance matrices and colours, so a tower of thousands of
// identical floors costs a handful of draws. Opaque instances come near to far (so the
// depth test skips hidden pixels early); transparent batches far to near. Device-free, so it is tested and measured headless.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/RenderMath.h"
#include "engine/resources/Assets.h"

namespace engine {

class Scene;
class MeshRenderer;

enum class ShaderKind : std::uint8_t { Lit, Unlit, Atmosphere };

struct InstanceData {
  std::array<float, 16> model;
  Color color;
};

struct DrawBatch {
  MeshKind mesh = MeshKind::Box;
  ShaderKind shader = ShaderKind::Lit;
  bool transparent = false;
  std::shared_ptr<Texture> texture;
  Vector2 tiling{1, 1};
  Vector2 offset{0, 0};
  const Material* material = nullptr;  // the first member's, for shader floats
  std::vector<InstanceData> instances;
};

struct DrawListStats {
  int renderers = 0;  // enabled renderers
  int culled = 0;     // outside the frustum (alone, or with their whole height band)
  int lookedAt = 0;   // renderers of the height bands in view, each tested alone
  int instances = 0;  // drawn
  int batches = 0;
};

struct DrawList {
  std::vector<DrawBatch> opaque;
  std::vector<DrawBatch> transparent;
  DrawListStats stats;
  // Draw calls when no draw may carry more than maxInstances instances.
  int DrawCalls(int maxInstances) const;
};

// How a material is drawn: its shader name and colour decide.
ShaderKind ShaderKindOf(const Material& m);
bool IsTransparent(const Material& m);

class DrawListBuilder {
 public:
  // The returned list lives until the next Build; its buffers are reused frame to frame.
  // reach: how far the camera sees (its far plane), 0 for no limit.
  const DrawList& Build(const Scene& scene, const Matrix4& viewProjection, Vector3 cameraPosition, float reach = 0);

 private:
  struct Key {
    MeshKind mesh;
    ShaderKind shader;
    const Texture* texture;
    float tx, ty, ox, oy;
    const Material* material;  // only where the shader reads the material's floats
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Pending {
    MeshRenderer* renderer;
    const Material* material;
    float distance;
  };
  DrawBatch& Open(std::vector<DrawBatch>& list, std::size_t& used, const Key& key, const Material& m);

  DrawList list_;
  std::size_t opaqueUsed_ = 0;
  std::size_t transparentUsed_ = 0;
  std::unordered_map<Key, std::size_t, KeyHash> index_;
  std::vector<Pending> pendingOpaque_;
  std::vector<Pending> pendingTransparent_;
  std::vector<MeshRenderer*> candidates_;
};

}  // namespace engine
