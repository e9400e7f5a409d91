// Static way in to the native SDK's analytics (see AnalyticsApiProxy).
#pragma once

#include "game/platform/SdkManager.h"

namespace game {

// Forwards each event to the analytics proxy without checking or changing values, so ranges and
// identifiers are the caller's responsibility. The overloads differ just in whether an optional
// part is passed as absent.
class QuAnalytics {
 public:
  // Sends the provider as nullopt, which stays distinct from an empty provider string.
  static void profileSignIn(const std::string& uid) { a().profileSignIn(std::nullopt, uid); }
  // The provider comes first here, so adding a second argument to the short form shifts the uid to
  // the second place.
  static void profileSignIn(const std::string& provider, const std::string& uid) { a().profileSignIn(provider, uid); }
  static void profileSignOff() { a().profileSignOff(); }
  static void setPlayerLevel(int level) { a().setPlayerLevel(level); }
  static void payBuyCoin(double money, int coin, int payType) { a().payBuyCoin(money, coin, payType); }
  static void payBuyGoods(double money, const std::string& goodsId, int goodsNum, double goodsPrice, int payType) {
    a().payBuyGoods(money, goodsId, goodsNum, goodsPrice, payType);
  }
  static void buyGoods(const std::string& goodsId, int goodsNum, double goodsPrice) {
    a().buyGoods(goodsId, goodsNum, goodsPrice);
  }
  static void useGoods(const std::string& goodsId, int goodsNum, double goodsPrice) {
    a().useGoods(goodsId, goodsNum, goodsPrice);
  }
  static void bonusCoin(int coin, int trigger) { a().bonusCoin(coin, trigger); }
  static void bonusGoods(const std::string& goodsId, int goodsNum, double goodsPrice, int trigger) {
    a().bonusGoods(goodsId, goodsNum, goodsPrice, trigger);
  }
  static void startLevel(const std::string& level) { a().startLevel(level); }
  static void finishLevel(const std::string& level, const std::string& score) { a().finishLevel(level, score); }
  static void failLevel(const std::string& level, const std::string& score) { a().failLevel(level, score); }
  // No parameters at all is sent as nullopt; the overload below sends a map even when it is empty.
  static void setEvent(const std::string& eventId) { a().setEvent(eventId, std::nullopt); }
  static void setEvent(const std::string& eventId, const StringMap& params) { a().setEvent(eventId, params); }

 private:
  // Looked up on every call, so no reference to the proxy is stored in this class.
  static AnalyticsApiProxy& a() { return SdkManager::analyticsApiProxy(); }
};

}  // namespace game
