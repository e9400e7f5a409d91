/*
 * Hashes a byte string, or a whole file by reading it into memory in binary mode and hashing that
 * copy.
 */
#include "game/resources/MD5Manager.h"

#include <fstream>
#include <sstream>

#include "engine/core/Md5.h"

namespace game {

std::string MD5Manager::BuildMd5(std::string_view bytes) { return engine::Md5HexLower(bytes); }

std::optional<std::string> MD5Manager::BuildFileMd5(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return BuildMd5(ss.str());
}

}  // namespace game
