// The analytics event table "BuriedPoint": one row per event the platform facade sends by
// position. Rows keep the file's order; the position, not the ID, is what callers ask for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct BuriedPointTableDefine {
  std::int32_t ID = 0;
  std::string Name = "NoData";
};

struct BuriedPoint {
  std::vector<BuriedPointTableDefine> BuriedPointTable;
  std::string TableLogger;  // kept for the table tool's shape; nothing writes it
};

// Tags of the table file.
inline constexpr std::uint32_t kTagBuriedPointRow = 0xA0000;
inline constexpr std::uint32_t kTagBuriedPointId = 0x10000;
inline constexpr std::uint32_t kTagBuriedPointName = 0x60001;

}  // namespace game
