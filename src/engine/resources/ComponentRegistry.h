// Maps the component type names used in template files to factories that build the
// component from its JSON settings. The engine registers its own kinds; the game adds its
// behaviours at start-up.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {

class Resources;

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>(const nlohmann::json& settings, Resources& resources)>;

  static ComponentRegistry& Instance();

  void Register(const std::string& type, Factory factory);
  bool Has(const std::string& type) const;
  // Nullptr for an unknown type.
  std::unique_ptr<Component> Create(const std::string& type, const nlohmann::json& settings, Resources& resources) const;

 private:
  std::map<std::string, Factory> factories_;
};

}  // namespace engine
