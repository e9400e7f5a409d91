/*
 * Sets one address for all four services, dropping trailing slashes because the clients append
 * paths that begin with one.
 */
#include "game/network/NetworkConfig.h"

namespace game {

void NetworkConfig::SetAll(const std::string& url) {
  std::string base = url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  gatewayBase = accountBase = bonusBase = fileServerBase = base;
}

NetworkConfig& NetworkConfig::Current() {
  static NetworkConfig config;
  return config;
}

}  // namespace game
