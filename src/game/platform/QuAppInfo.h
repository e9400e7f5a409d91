// Static way in to the device and package properties of the native SDK.
#pragma once

#include "game/platform/SdkManager.h"

namespace game {

// Reads properties by string key through the SDK's app-info proxy. The named getters fix the key
// and the default, so callers need not spell the keys themselves; the keys do not follow one
// naming style and must stay exactly as written.
class QuAppInfo {
 public:
  // Without a default the caller passes on nullopt, which keeps a missing default apart from an
  // empty string.
  static std::optional<std::string> getProperty(const std::string& key,
                                                std::optional<std::string> defaultValue = std::nullopt) {
    return SdkManager::appInfoApiProxy().getProperty(key, std::move(defaultValue));
  }
  // The typed getters require a default, as their plain return types cannot express absence.
  static int getPropertyInt(const std::string& key, int defaultValue) {
    return SdkManager::appInfoApiProxy().getPropertyInt(key, defaultValue);
  }
  static std::int64_t getPropertyLong(const std::string& key, std::int64_t defaultValue) {
    return SdkManager::appInfoApiProxy().getPropertyLong(key, defaultValue);
  }
  static bool getPropertyBool(const std::string& key, bool defaultValue) {
    return SdkManager::appInfoApiProxy().getPropertyBool(key, defaultValue);
  }
  // Both flags default to false, so debug behaviour needs a property that says so.
  static bool isDebug() { return getPropertyBool("debug", false); }
  static bool isDevelopmentDevice() { return getPropertyBool("isDevelopmentDevice", false); }
  // This key and the next use an underscore, unlike osVersion or packageName below.
  static std::optional<std::string> getDeviceUserId() { return getProperty("device_userId"); }
  static std::optional<std::string> getDeviceId() { return getProperty("device_id"); }
  static std::optional<std::string> getModel() { return getProperty("model"); }
  static std::optional<std::string> getOSVersion() { return getProperty("osVersion"); }
  static std::optional<std::string> getPackageName() { return getProperty("packageName"); }
  static std::optional<std::string> getAppName() { return getProperty("appName"); }
  static std::optional<std::string> getVersionName() { return getProperty("versionName"); }
  // Returned as text, not as a number; a caller that compares versions must convert it.
  static std::optional<std::string> getVersionCode() { return getProperty("versionCode"); }
  static std::optional<std::string> getAppId() { return getProperty("appId"); }
  // The key is projectId, without the App prefix of the method name.
  static std::optional<std::string> getAppProjectId() { return getProperty("projectId"); }
  static std::optional<std::string> getAppChannelId() { return getProperty("channelId"); }
};

}  // namespace game
