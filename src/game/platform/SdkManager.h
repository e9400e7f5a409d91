// Holds the five proxies of the native SDK, each made on first use and kept for the
// process, and runs the binding's start.
#pragma once

#include "game/platform/AccountApiProxy.h"
#include "game/platform/AdsApiProxy.h"
#include "game/platform/AnalyticsApiProxy.h"
#include "game/platform/AppInfoApiProxy.h"
#include "game/platform/SdkApiProxy.h"

namespace game {

class SdkManager {
 public:
  // Main thread: the dispatcher, then the crash reporter, then the library.
  static void init();
  static SdkApiProxy& sdkApiProxy();
  static AppInfoApiProxy& appInfoApiProxy();
  static AdsApiProxy& adsApiProxy();
  static AccountApiProxy& accountApiProxy();
  static AnalyticsApiProxy& analyticsApiProxy();
};

}  // namespace game
