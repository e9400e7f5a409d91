// Device and package properties of the native SDK; QuAppInfo is the static way in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace game {

class AppInfoApiProxy {
 public:
  static constexpr int kTextBuffer = 1024;

  std::optional<std::string> getProperty(const std::string& key,
                                         std::optional<std::string> defaultValue = std::nullopt);
  int getPropertyInt(const std::string& key, int defaultValue);
  std::int64_t getPropertyLong(const std::string& key, std::int64_t defaultValue);
  bool getPropertyBool(const std::string& key, bool defaultValue);
};

}  // namespace game
