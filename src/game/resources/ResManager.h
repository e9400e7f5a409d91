// Fetches raw bytes of text resources (tables, lists) by resource path for the readers
// that parse them.
#pragma once

#include <optional>
#include <string>

namespace game {

class ResManager {
 public:
  // The bytes of the text resource at the path, or none when there is no such resource.
  static std::optional<std::string> LoadDataConfig(const std::string& path);
};

}  // namespace game
