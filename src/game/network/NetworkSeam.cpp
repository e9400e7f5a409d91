/*
 * Tests the bridge's hooks on each call, so one installed later takes effect from the next call.
 */
#include "game/network/NetworkSeam.h"

#include "engine/core/Log.h"

namespace game {

void NetworkSeam::ShowToast(const std::string& msg) {
  if (showToast) {
    showToast(msg);
    return;
  }
  engine::Log::Info("toast: " + msg);
}

std::string NetworkSeam::GetPlatformName() { return platformName ? platformName() : std::string(); }

}  // namespace game
