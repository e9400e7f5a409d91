#include "engine/render/MeshRenderer.h"

namespace engine {

Material& MeshRenderer::GetMaterial() {
  if (!material_) material_ = shared_ ? std::make_shared<Material>(*shared_) : std::make_shared<Material>();
  return *material_;
}

}  // namespace engine
