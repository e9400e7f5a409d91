// Fuzz target of the table reader: any bytes as a "GridexDataBaseBin" table file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "game/resources/BinDataReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error, false);
    return true;
  }();
  (void)quiet;
  const game::BuriedPoint table =
      game::BinDataReader::ParseBuriedPoint(std::string(reinterpret_cast<const char*>(data), size));
  // Every row came from inside the input.
  std::size_t text = 0;
  for (const auto& row : table.BuriedPointTable) text += row.Name.size();
  if (text > size) __builtin_trap();
  return 0;
}
