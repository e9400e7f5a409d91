// Draws a built-in mesh ("Box", "Quad") with a material. The material is shared with the
// template until a caller asks for its own copy with GetMaterial().
#pragma once

#include <memory>
#include <string>

#include "engine/resources/Assets.h"
#include "engine/scene/Component.h"

namespace engine {

class MeshRenderer final : public ComponentOf<MeshRenderer> {
 public:
  MeshRenderer() = default;

  std::string mesh = "Box";
  bool castShadows = true;

  std::shared_ptr<const Material> sharedMaterial() const { return material_ ? material_ : shared_; }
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

 private:
  std::shared_ptr<const Material> shared_;
  std::shared_ptr<Material> material_;
};

}  // namespace engine
