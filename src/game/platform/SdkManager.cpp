/*
 * Starts the SDK layer in order and holds the one shared instance of each proxy, built when first
 * asked for.
 */
#include "game/platform/SdkManager.h"

#include "game/platform/CrashManager.h"
#include "game/platform/MainThreadDispatcher.h"

namespace game {

void SdkManager::init() {
  MainThreadDispatcher::init();
  CrashManager::init();
  // Comes last, since starting the native library may at once ask for main-thread work.
  sdkApiProxy().init();
}

SdkApiProxy& SdkManager::sdkApiProxy() {
  static SdkApiProxy proxy;
  return proxy;
}
AppInfoApiProxy& SdkManager::appInfoApiProxy() {
  static AppInfoApiProxy proxy;
  return proxy;
}
AdsApiProxy& SdkManager::adsApiProxy() {
  static AdsApiProxy proxy;
  return proxy;
}
AccountApiProxy& SdkManager::accountApiProxy() {
  static AccountApiProxy proxy;
  return proxy;
}
AnalyticsApiProxy& SdkManager::analyticsApiProxy() {
  static AnalyticsApiProxy proxy;
  return proxy;
}

}  // namespace game
