// MD5 digests as the hot-update lists write them: 32 lowercase hexadecimal digits. The pack
// tool fills the lists with it; the hot update checks what it downloads against them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace game {

class MD5Manager {
 public:
  // The digest of a file's bytes, none when the file cannot be read.
  static std::optional<std::string> BuildFileMd5(const std::filesystem::path& file);
  static std::string BuildMd5(std::string_view bytes);
};

}  // namespace game
