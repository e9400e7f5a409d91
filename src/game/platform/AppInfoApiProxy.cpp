/*
 * Answers typed property requests by passing them on to the proxy that SdkManager hands out; the
 * caller's default travels along and nothing is cached here.
 */
#include "game/platform/AppInfoApiProxy.h"

#include "game/platform/SdkManager.h"

namespace game {

std::optional<std::string> AppInfoApiProxy::getProperty(const std::string& key,
                                                        std::optional<std::string> defaultValue) {
  // Only the text form needs a buffer size, here 1024; the numeric and boolean getters pass just
  // key and default.
  return SdkManager::sdkApiProxy().getProperty(key, std::move(defaultValue), kTextBuffer);
}
int AppInfoApiProxy::getPropertyInt(const std::string& key, int defaultValue) {
  return SdkManager::sdkApiProxy().getPropertyInt(key, defaultValue);
}
std::int64_t AppInfoApiProxy::getPropertyLong(const std::string& key, std::int64_t defaultValue) {
  return SdkManager::sdkApiProxy().getPropertyLong(key, defaultValue);
}
bool AppInfoApiProxy::getPropertyBool(const std::string& key, bool defaultValue) {
  return SdkManager::sdkApiProxy().getPropertyBool(key, defaultValue);
}

}  // namespace game
