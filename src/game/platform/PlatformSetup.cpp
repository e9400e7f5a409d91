/*
 * Builds the desktop host and its bridge, starts the native SDK binding, and undoes both
 * registrations before the engine goes.
 */
#include "game/platform/PlatformSetup.h"

#include "game/platform/AndroidManager.h"
#include "game/platform/CrashManager.h"
#include "game/platform/QuGame.h"
#include "game/platform/QuSdk.h"
#include "game/platform/QusdkLibrary.h"

namespace game {

std::shared_ptr<DesktopHost> PlatformSetup::InstallDesktopHost(const PlatformConfig& config) {
  auto host = std::make_shared<DesktopHost>(config);
  // The manager is only a temporary here; its registration with QuGame is what keeps it alive.
  std::make_shared<AndroidManager>()->Start(host);
  return host;
}

void PlatformSetup::InstallNativeSdk(const PlatformConfig& config) {
  if (!config.qusdkPath.empty()) QusdkLibrary::SetPath(config.qusdkPath);
  QuSdk::init();
}

void PlatformSetup::Shutdown() {
  QuGame::SetMono(nullptr);
  CrashManager::unregisterNimboExceptionHandler();
}

}  // namespace game
