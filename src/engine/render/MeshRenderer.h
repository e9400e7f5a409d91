// Draws a built-in mesh ("Box", "Quad", "Plane", "Sphere") with a material. The material is
// shared with the template until a caller asks for its own copy with GetMaterial().
// Renderers sharing mesh, shader, texture and tiling are drawn together as one instanced
// batch, whatever their colours.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/ActiveList.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderIndex.h"
#include "engine/resources/Assets.h"
#include "engine/scene/Component.h"

namespace engine {

class MeshRenderer final : public ComponentOf<MeshRenderer> {
 public:
  MeshRenderer() = default;
  ~MeshRenderer() override {
    RenderIndex::Forget(this);
    ActiveList<MeshRenderer>::Remove(this);
  }

  std::string mesh = "Box";
  bool castShadows = true;

  std::shared_ptr<const Material> sharedMaterial() const { return material_ ? material_ : shared_; }
  // The material in use without touching its reference count (the per-frame path).
  const Material* material() const { return material_ ? material_.get() : shared_.get(); }
  void SetSharedMaterial(std::shared_ptr<const Material> m) {
    shared_ = std::move(m);
    material_.reset();
  }
  // This renderer's own material, copied from the shared one on first use.
  Material& GetMaterial();
  void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }

  void CopySettingsFrom(const MeshRenderer& o) {
    mesh = o.mesh;
    castShadows = o.castShadows;
    shared_ = o.sharedMaterial();
  }

  void OnEnable() override {
    ActiveList<MeshRenderer>::Add(this);
    RenderIndex::Add(this);
  }
  void OnDisable() override {
    RenderIndex::Remove(this);
    ActiveList<MeshRenderer>::Remove(this);
  }

  // World placement cached against the transform's version, for the draw-list builder.
  struct Placement {
    std::uint32_t version = UINT32_MAX;
    MeshKind kind = MeshKind::Box;
    std::string meshName;
    Matrix4 world;
    Bounds bounds;
  };
  const Placement& placement();

 private:
  friend class ActiveList<MeshRenderer>;
  friend class RenderIndex;
  static constexpr std::size_t kNotFiled = static_cast<std::size_t>(-1);
  int indexBand_ = 0;
  std::size_t indexSlot_ = kNotFiled;
  bool indexMoved_ = false;
  std::shared_ptr<const Material> shared_;
  std::shared_ptr<Material> material_;
  Placement placement_;
  std::size_t activeIndex_ = ActiveList<MeshRenderer>::kNone;
};

}  // namespace engine
