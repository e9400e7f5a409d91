// The game's configuration file ($XDG_CONFIG_HOME/skyperch/config.json): server addresses,
// the desktop host's settings, the scrambling key and the bonus signing phrase. A missing
// file is written with the defaults (atomically) so a player can find and edit it.
#pragma once

#include <filesystem>
#include <string>

#include "game/platform/PlatformConfig.h"

namespace app {

struct GameConfig {
  game::PlatformConfig platform;
  std::string fontPath;  // empty: the CJK font fontconfig finds
};

std::filesystem::path DefaultConfigPath();
// Reads the file into the game's settings (network addresses, key, phrase) and returns the
// rest. A file that does not parse is kept aside ("<name>.damaged-<seconds>"), reported, and
// a fresh one with the defaults takes its place.
GameConfig LoadConfig(const std::filesystem::path& file);

// Page addresses left empty open the game's own pages on the file server
// (fileServerBase + "/pages/…"), so every page button opens something.
void FillDefaultPages(game::PlatformConfig& platform, const std::string& fileServerBase);

}  // namespace app
