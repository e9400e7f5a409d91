/*
 * Keeps one process-wide map from type name to factory; Create finds the name and lets the stored
 * factory build the component.
 */
#include "engine/resources/ComponentRegistry.h"

#include <nlohmann/json.hpp>

namespace engine {

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Register(const std::string& type, Factory factory) {
  // Registering a name again replaces its earlier factory, so the last registration wins.
  factories_[type] = std::move(factory);
}

bool ComponentRegistry::Has(const std::string& type) const { return factories_.count(type) > 0; }

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& type, const nlohmann::json& settings,
                                                     Resources& resources) const {
  const auto it = factories_.find(type);
  if (it == factories_.end()) return nullptr;
  return it->second(settings, resources);
}

}  // namespace engine
