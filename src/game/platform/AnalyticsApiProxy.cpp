/*
 * Forwards sign-in, level, purchase and custom event reports to the native analytics functions.
 * Each method first checks that its function is present in the library's table and does nothing
 * otherwise, so callers can report without testing for the SDK. Nothing is stored or returned
 * here. Text is passed as C strings that point into the arguments, so those pointers are good only
 * while the call lasts.
 */
#include "game/platform/AnalyticsApiProxy.h"

#include "game/platform/CMap.h"
#include "game/platform/QusdkLibrary.h"

namespace game {
namespace {
const QusdkApi& Api() { return QusdkLibrary::Api(); }
}  // namespace

// An absent provider goes down as a null pointer, which keeps it distinct from a provider whose
// name is empty.
void AnalyticsApiProxy::profileSignIn(const std::optional<std::string>& provider, const std::string& uid) {
  if (Api().Qusdk_Analytics_profileSignIn) {
    Api().Qusdk_Analytics_profileSignIn(provider ? provider->c_str() : nullptr, uid.c_str());
  }
}
void AnalyticsApiProxy::profileSignOff() {
  if (Api().Qusdk_Analytics_profileSignOff) Api().Qusdk_Analytics_profileSignOff();
}
void AnalyticsApiProxy::setPlayerLevel(int level) {
  if (Api().Qusdk_Analytics_setPlayerLevel) Api().Qusdk_Analytics_setPlayerLevel(level);
}
void AnalyticsApiProxy::payBuyCoin(double money, int coin, int payType) {
  if (Api().Qusdk_Analytics_payBuyCoin) Api().Qusdk_Analytics_payBuyCoin(money, coin, payType);
}
void AnalyticsApiProxy::payBuyGoods(double money, const std::string& goodsId, int goodsNum, double goodsPrice,
                                    int payType) {
  if (Api().Qusdk_Analytics_payBuyGoods) {
    Api().Qusdk_Analytics_payBuyGoods(money, goodsId.c_str(), goodsNum, goodsPrice, payType);
  }
}
void AnalyticsApiProxy::buyGoods(const std::string& goodsId, int goodsNum, double goodsPrice) {
  if (Api().Qusdk_Analytics_buyGoods) Api().Qusdk_Analytics_buyGoods(goodsId.c_str(), goodsNum, goodsPrice);
}
void AnalyticsApiProxy::useGoods(const std::string& goodsId, int goodsNum, double goodsPrice) {
  if (Api().Qusdk_Analytics_useGoods) Api().Qusdk_Analytics_useGoods(goodsId.c_str(), goodsNum, goodsPrice);
}
void AnalyticsApiProxy::bonusCoin(int coin, int trigger) {
  if (Api().Qusdk_Analytics_bonusCoin) Api().Qusdk_Analytics_bonusCoin(coin, trigger);
}
void AnalyticsApiProxy::bonusGoods(const std::string& goodsId, int goodsNum, double goodsPrice, int trigger) {
  if (Api().Qusdk_Analytics_bonusGoods) {
    Api().Qusdk_Analytics_bonusGoods(goodsId.c_str(), goodsNum, goodsPrice, trigger);
  }
}
void AnalyticsApiProxy::startLevel(const std::string& level) {
  if (Api().Qusdk_Analytics_startLevel) Api().Qusdk_Analytics_startLevel(level.c_str());
}
void AnalyticsApiProxy::finishLevel(const std::string& level, const std::string& score) {
  if (Api().Qusdk_Analytics_finishLevel) Api().Qusdk_Analytics_finishLevel(level.c_str(), score.c_str());
}
void AnalyticsApiProxy::failLevel(const std::string& level, const std::string& score) {
  if (Api().Qusdk_Analytics_failLevel) Api().Qusdk_Analytics_failLevel(level.c_str(), score.c_str());
}

void AnalyticsApiProxy::setEvent(const std::string& eventId, const std::optional<StringMap>& params) {
  if (!Api().Qusdk_Analytics_setEvent) return;
  // Absent params become a null map, while a present but empty set still goes through the creation
  // of a native map.
  if (!params) return Api().Qusdk_Analytics_setEvent(eventId.c_str(), nullptr);
  // This map is made for one report and owned here; it has to outlive the native call that reads
  // its handle.
  CMap map = CMap::FromStrings(*params);
  Api().Qusdk_Analytics_setEvent(eventId.c_str(), map.handle());
  // Releases the native map at once; the destructor that runs next sees the destroyed flag and
  // does nothing.
  map.destroy();
}

}  // namespace game
