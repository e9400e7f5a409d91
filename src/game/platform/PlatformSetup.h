// Start-up and shut-down of the platform bridge on this desktop: the desktop host behind
// the Android bridge, and the native SDK binding.
#pragma once

#include <memory>

#include "game/platform/DesktopHost.h"
#include "game/platform/PlatformConfig.h"

namespace game {

class PlatformSetup {
 public:
  // Main thread, with the engine running: makes the desktop host and starts the bridge over
  // it (which registers with QuGame). The facade's seams are filled apart (QuGame::FillSeams).
  static std::shared_ptr<DesktopHost> InstallDesktopHost(const PlatformConfig& config);
  // Main thread: points the binding at the configured library and starts it (dispatcher,
  // crash reporter, library).
  static void InstallNativeSdk(const PlatformConfig& config);
  // Before the engine goes: drops the bridge, which stops the host's thread.
  static void Shutdown();
};

}  // namespace game
