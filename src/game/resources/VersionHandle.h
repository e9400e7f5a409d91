// Writes a package's "Version.txt" (producing side): the first line becomes the JSON of a
// ProInfo, the file is written as UTF-8 behind the byte-order mark.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "game/resources/ResData.h"

namespace game {

class VersionHandle {
 public:
  // Into the streaming root of the running engine.
  static bool SaveVersion(std::int32_t version, const std::string& packageName);
  // Into a given package root (the pack tool's output folder).
  static bool SaveVersion(const std::filesystem::path& root, std::int32_t version, const std::string& packageName);
  // {"proName": ..., "Version": ...}, members in that order.
  static std::string ProInfoJson(const ProInfo& info);
};

}  // namespace game
