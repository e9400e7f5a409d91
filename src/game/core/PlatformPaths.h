// The one table of where the lists and resource packs lie on each platform, read by the
// main manager (the game's pack loader) and by the hot update. This desktop ("Linux")
// follows the Windows row under its own folder name.
#pragma once

#include <optional>
#include <string>

namespace game {

struct PlatformPaths {
  std::string folder;             // the platform's pack folder on the file server, "Linux/"
  std::string readStreamingBase;  // the package's lists
  std::string readStreamingAB;    // the package's packs
  std::string readPersistentAB;   // the installed packs, as the pack loader reads them
  std::string writePersistentAB;  // the installed packs, as files are written
};

// None for a platform without a row.
std::optional<PlatformPaths> PlatformPathsFor(const std::string& platform, const std::string& persistent,
                                              const std::string& streaming);
// The running engine's platform and folders.
std::optional<PlatformPaths> CurrentPlatformPaths();

}  // namespace game
