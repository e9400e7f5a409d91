#include "engine/resources/BuiltinComponents.h"

#include <nlohmann/json.hpp>

#include "engine/render/MeshRenderer.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/Resources.h"

namespace engine {
namespace {

Color ReadColor(const nlohmann::json& j, Color fallback) {
  if (!j.is_array() || j.size() < 3) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

std::unique_ptr<Component> MakeMeshRenderer(const nlohmann::json& j, Resources& resources) {
  auto r = std::make_unique<MeshRenderer>();
  r->mesh = j.value("mesh", "Box");
  r->castShadows = j.value("castShadows", true);
  std::shared_ptr<const Material> base;
  if (j.contains("material")) base = resources.LoadMaterial(j["material"].get<std::string>());
  if (j.contains("color") || j.contains("texture") || !base) {
    // Inline settings make one material per template entry, shared by its instances.
    auto m = base ? std::make_shared<Material>(*base) : std::make_shared<Material>();
    if (j.contains("color")) m->color = ReadColor(j["color"], m->color);
    if (j.contains("texture")) m->mainTexture = resources.LoadTexture(j["texture"].get<std::string>());
    if (j.contains("shader")) m->shader = j["shader"].get<std::string>();
    base = m;
  }
  r->SetSharedMaterial(std::move(base));
  return r;
}

}  // namespace

void RegisterBuiltinComponents() {
  auto& reg = ComponentRegistry::Instance();
  if (reg.Has("MeshRenderer")) return;
  reg.Register("MeshRenderer", MakeMeshRenderer);
}

}  // namespace engine
