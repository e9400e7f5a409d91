// The game's own stored files, which a player may edit or a crash may cut short:
// "msgData.json" (the event messages) and "config.json".
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzTargets.h"
#include "app/game/Config.h"
#include "game/economy/JsonDataManager.h"

namespace fuzz {

int MsgData(const std::uint8_t* data, std::size_t size) {
  Quiet();
  const nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, false);
  if (j.is_discarded()) return 0;
  const auto record = game::JsonMsgData::FromJson(j);
  if (!record) return 0;
  // A record read back is saved and read again unchanged.
  const auto again = game::JsonMsgData::FromJson(nlohmann::json::parse(record->ToJsonText()));
  if (!again || again->ToJsonText() != record->ToJsonText()) __builtin_trap();
  return 0;
}

int Config(const std::uint8_t* data, std::size_t size) {
  Quiet();
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("skyperch_fuzz_config_" + std::to_string(::getpid()) + ".json");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  app::LoadConfig(file);
  return 0;
}

}  // namespace fuzz
