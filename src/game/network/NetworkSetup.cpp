/*
 * Connects the gateway login hook and resets three clients. The hook looks the instance up when it
 * runs, so it stays usable after a reset.
 */
#include "game/network/NetworkSetup.h"

#include "game/core/PlatformSeam.h"
#include "game/network/MiniGameSingleton.h"
#include "game/network/UserInfoSingleton.h"
#include "game/network/WeChatSingleton.h"

namespace game {

void InstallNetworkHooks() {
  PlatformSeam::beginGatewayLogin = [] { MiniGameSingleton::Instance().BeginNetwordLogin(); };
}

void ResetNetworkSingletons() {
  MiniGameSingleton::ResetInstance();
  UserInfoSingleton::ResetInstance();
  WeChatSingleton::ResetInstance();
}

}  // namespace game
