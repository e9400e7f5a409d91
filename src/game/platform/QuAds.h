// Static way in to the native SDK's advertisements (see AdsApiProxy).
#pragma once

#include "game/platform/SdkManager.h"

namespace game {

// Holds no state: each call fetches the advertisement proxy from SdkManager and passes its
// arguments on. The shorter overloads fill in defaults and end in the longest form, so a change to
// forwarding belongs there.
class QuAds {
 public:
  // Width and height may be left out here and become 0; the loaded-count query below requires
  // both.
  static bool isAdReady(const std::string& position, int width = 0, int height = 0) {
    return SdkManager::adsApiProxy().isAdReady(position, width, height);
  }
  static int getLoadedAdNum(const std::string& position, int width, int height) {
    return SdkManager::adsApiProxy().getLoadedAdNum(position, width, height);
  }
  // Passes a null callback, so the caller learns of the outcome through the returned int alone.
  static int openAd(const std::string& position) { return openAd(position, 0, 0, 0, nullptr); }
  // The single int is the timeout, not a width; the size goes on as 0 by 0.
  static int openAd(const std::string& position, int openTimeout, std::shared_ptr<OpenAdCallback> callback) {
    return openAd(position, 0, 0, openTimeout, std::move(callback));
  }
  static int openAd(const std::string& position, int width, int height, int openTimeout,
                    std::shared_ptr<OpenAdCallback> callback) {
    return SdkManager::adsApiProxy().openAd(position, width, height, openTimeout, std::move(callback));
  }
  // Seven arguments select this form, nine the one below. The order is width, height, left, top,
  // whereas QuGame::OpenAdExpress starts with top and left; since all are ints, a mix-up compiles.
  static int openExpressAd(const std::string& position, int percentWidth, int percentHeight, int percentLeft,
                           int percentTop, int openTimeout, std::shared_ptr<OpenAdCallback> callback) {
    return openExpressAd(position, 0, 0, percentWidth, percentHeight, percentLeft, percentTop, openTimeout,
                         std::move(callback));
  }
  // The plain sizes come before the percentages, and both sets are passed on unchanged.
  static int openExpressAd(const std::string& position, int width, int height, int percentWidth,
                           int percentHeight, int percentLeft, int percentTop, int openTimeout,
                           std::shared_ptr<OpenAdCallback> callback) {
    return SdkManager::adsApiProxy().openExpressAd(position, width, height, percentWidth, percentHeight,
                                                   percentLeft, percentTop, openTimeout, std::move(callback));
  }
  static void closeAd(const std::string& position) { SdkManager::adsApiProxy().closeAd(position); }
  static void setAutoLoadAd(const std::string& position, int width, int height, int retainCount) {
    SdkManager::adsApiProxy().setAutoLoadAd(position, width, height, retainCount);
  }
  // Count and timeout are neighbouring ints, in that order.
  static int loadAd(const std::string& position, int width, int height, int loadCount, int loadTimeout,
                    AdsApiProxy::LoadFn callback) {
    return SdkManager::adsApiProxy().loadAd(position, width, height, loadCount, loadTimeout, std::move(callback));
  }
};

}  // namespace game
