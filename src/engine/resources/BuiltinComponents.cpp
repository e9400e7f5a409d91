#include "engine/resources/BuiltinComponents.h"

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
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

Vector3 ReadVec3(const nlohmann::json& j, const char* key, Vector3 fallback) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() != 3) return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

std::unique_ptr<Component> MakeBoxCollider(const nlohmann::json& j, Resources&) {
  auto c = std::make_unique<BoxCollider>();
  c->center = ReadVec3(j, "center", c->center);
  c->size = ReadVec3(j, "size", c->size);
  c->isTrigger = j.value("isTrigger", true);
  return c;
}

std::unique_ptr<Component> MakeRigidbody(const nlohmann::json& j, Resources&) {
  auto b = std::make_unique<Rigidbody>();
  b->velocity = ReadVec3(j, "velocity", b->velocity);
  return b;
}

std::unique_ptr<Component> MakeAnimator(const nlohmann::json& j, Resources&) {
  auto a = std::make_unique<Animator>();
  if (const auto it = j.find("limbs"); it != j.end() && it->is_array()) {
    for (std::size_t i = 0; i < a->limbPaths.size() && i < it->size(); ++i) a->limbPaths[i] = (*it)[i].get<std::string>();
  }
  a->speed = j.value("speed", 1.0f);
  return a;
}

}  // namespace

void RegisterBuiltinComponents() {
  auto& reg = ComponentRegistry::Instance();
  if (reg.Has("MeshRenderer")) return;
  reg.Register("MeshRenderer", MakeMeshRenderer);
  reg.Register("BoxCollider", MakeBoxCollider);
  reg.Register("Rigidbody", MakeRigidbody);
  reg.Register("Animator", MakeAnimator);
}

}  // namespace engine
