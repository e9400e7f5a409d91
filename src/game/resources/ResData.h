// The producing side's records of the hot-update lists: what the pack tool writes into
// "Version.txt" (ProInfo) and "ResInfoJson.txt" (ResData, Size in bytes).
#pragma once

#include <cstdint>
#include <string>

namespace game {

struct ProInfo {
  std::string proName;
  std::int32_t Version = 0;
};

struct ResData {
  std::string Name;
  std::string Md5;
  std::int32_t Size = 0;
};

}  // namespace game
