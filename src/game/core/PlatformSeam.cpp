/*
 * Passes advertisement requests and the gateway login to the installed hooks; without a hook it
 * only logs, and ShowAd then drops the reward without calling it.
 */
#include "game/core/PlatformSeam.h"

#include "engine/core/Log.h"

namespace game {

void PlatformSeam::ShowAd(const std::string& occasion, std::function<void()> reward, const std::string& defaultPlan) {
  if (showAd) {
    showAd(occasion, std::move(reward), defaultPlan);
    return;
  }
  engine::Log::Info("advertisement " + occasion + " requested; no platform facade installed");
}

void PlatformSeam::BeginGatewayLogin() {
  if (beginGatewayLogin) {
    beginGatewayLogin();
    return;
  }
  engine::Log::Info("gateway login skipped; no gateway client installed");
}

}  // namespace game
