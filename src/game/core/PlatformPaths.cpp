/*
 * Joins a platform name and two base folders into the paths for reading and writing packs, without
 * touching the disk; CurrentPlatformPaths supplies the running engine's values.
 */
#include "game/core/PlatformPaths.h"

#include "engine/core/Engine.h"

namespace game {

std::optional<PlatformPaths> PlatformPathsFor(const std::string& platform, const std::string& persistent,
                                              const std::string& streaming) {
  const std::string folder = platform + "/";
  PlatformPaths p;
  p.folder = folder;
  p.writePersistentAB = persistent + "/" + folder;
  if (platform == "Windows" || platform == "Linux") {
    p.readStreamingBase = streaming + "/";
    p.readPersistentAB = persistent + "/" + folder;
  } else if (platform == "Android") {
    p.readStreamingBase = streaming + "/";
    p.readPersistentAB = "file:///" + persistent + "/" + folder;
  } else if (platform == "IOS" || platform == "OSX") {
    p.readStreamingBase = "file://" + streaming + "/";
    p.readPersistentAB = "file://" + persistent + "/" + folder;
  } else {
    return std::nullopt;
  }
  p.readStreamingAB = p.readStreamingBase + folder;
  return p;
}

std::optional<PlatformPaths> CurrentPlatformPaths() {
  const engine::Application& app = engine::Engine::Get().app();
  return PlatformPathsFor(app.platform, app.persistentDataPath.string(), app.streamingAssetsPath.string());
}

}  // namespace game
