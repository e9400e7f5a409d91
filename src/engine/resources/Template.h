// A template (prefab): a detached tree of prototype objects parsed once from its file and
// cloned into the scene by Instantiate.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/GameObject.h"

namespace engine {

class Resources;

class Template {
 public:
  Template(std::string path, std::unique_ptr<GameObject> root);

  const std::string& path() const { return path_; }
  const GameObject& root() const { return *root_; }

  // Parses the JSON form. Unknown component types are skipped with a log line; a nested
  // "template" entry pulls in another template by path.
  static std::shared_ptr<const Template> Parse(const std::string& path, const nlohmann::json& doc, Resources& resources,
                                               std::string* error);

 private:
  std::string path_;
  std::unique_ptr<GameObject> root_;
};

}  // namespace engine
