/*
 * Creates a renderer's own material and its world placement only when asked for, and keeps both
 * for later calls.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/scene/GameObject.h"

namespace engine {

Material& MeshRenderer::GetMaterial() {
  // Later calls return the same copy, so edits stay with this renderer and leave the shared
  // material unchanged.
  if (!material_) material_ = shared_ ? std::make_shared<Material>(*shared_) : std::make_shared<Material>();
  return *material_;
}

const MeshRenderer::Placement& MeshRenderer::placement() {
  const Transform& t = transform();
  if (placement_.meshName != mesh) {
    placement_.meshName = mesh;
    placement_.kind = MeshKindFromName(mesh);
    // Forces the bounds to be recomputed for the new mesh even if the transform has not moved.
    placement_.version = UINT32_MAX;
  }
  if (placement_.version != t.version()) {
    placement_.world = Matrix4::TRS(t.position(), t.rotation(), t.lossyScale());
    placement_.bounds = BuiltinMesh(placement_.kind).bounds.Transformed(placement_.world);
    // Read after the world values: reading them can settle the version.
    placement_.version = t.version();
  }
  return placement_;
}

}  // namespace engine
