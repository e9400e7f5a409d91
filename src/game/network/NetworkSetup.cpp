/*
 * Binds the gateway login hook to a lambda that looks the client up at call time, so it holds no
 * pointer to an instance a reset drops.
 */
#include "game/network/NetworkSetup.h"

#include "game/core/GameSeams.h"
#include "game/network/MiniGameSingleton.h"
#include "game/network/UserInfoSingleton.h"
#include "game/network/WeChatSingleton.h"

namespace game {

void FillNetworkSeams(GameSeams& seams) {
  seams.beginGatewayLogin = [] { MiniGameSingleton::Instance().BeginNetwordLogin(); };
}

void ResetNetworkSingletons() {
  MiniGameSingleton::ResetInstance();
  UserInfoSingleton::ResetInstance();
  WeChatSingleton::ResetInstance();
}

}  // namespace game
