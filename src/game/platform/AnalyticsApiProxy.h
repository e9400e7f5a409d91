// The native SDK's player and economy analytics; QuAnalytics is the static way in.
#pragma once

#include <optional>
#include <string>

#include "game/platform/SdkTypes.h"

namespace game {

// Holds no state, so one instance serves as well as another and this side sets no order of calls.
// No method returns a result, so a caller cannot tell a delivered report from one dropped for want
// of its native function. Only provider and params may be absent.
class AnalyticsApiProxy {
 public:
  void profileSignIn(const std::optional<std::string>& provider, const std::string& uid);
  void profileSignOff();
  void setPlayerLevel(int level);
  void payBuyCoin(double money, int coin, int payType);
  void payBuyGoods(double money, const std::string& goodsId, int goodsNum, double goodsPrice, int payType);
  void buyGoods(const std::string& goodsId, int goodsNum, double goodsPrice);
  void useGoods(const std::string& goodsId, int goodsNum, double goodsPrice);
  void bonusCoin(int coin, int trigger);
  void bonusGoods(const std::string& goodsId, int goodsNum, double goodsPrice, int trigger);
  void startLevel(const std::string& level);
  void finishLevel(const std::string& level, const std::string& score);
  void failLevel(const std::string& level, const std::string& score);
  void setEvent(const std::string& eventId, const std::optional<StringMap>& params);
};

}  // namespace game
