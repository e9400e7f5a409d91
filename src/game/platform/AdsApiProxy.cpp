/*
 * Sends ad opens and loads to the native library and routes the answers back to whoever asked. The
 * library takes plain function pointers, so each request is stored in a map under a fresh id
 * before the native call, and the id that comes back finds it again. An open stays in its map
 * through shown, clicked and reward events and leaves it on failure or close; a load leaves on its
 * first answer. An answer whose id is not in the map is ignored.
 */
#include "game/platform/AdsApiProxy.h"

#include <map>

#include "game/platform/QusdkLibrary.h"

namespace game {
namespace {

// One open that has not yet failed or closed. adInfo stays null until an event brings a map.
struct OpenAdParam {
  int openAdRequestId = 0;
  std::string appAdPositionName;
  int width = 0;
  int height = 0;
  int openTimeout = 0;
  std::shared_ptr<OpenAdCallback> openAdCallback;
  std::shared_ptr<AdInfoImpl> adInfo;
};

struct LoadAdParam {
  int loadAdRequestId = 0;
  std::string appAdPositionName;
  int width = 0;
  int height = 0;
  int loadCount = 0;
  int loadTimeout = 0;
  AdsApiProxy::LoadFn loadAdFinishCallback;
};

// Touched on the main thread only: answers come through the library's dispatch.
int s_openAdRequestId = 0;
std::map<int, OpenAdParam> s_openAdParamMap;
int s_loadAdRequestId = 0;
std::map<int, LoadAdParam> s_loadAdParamMap;

const QusdkApi& Api() { return QusdkLibrary::Api(); }

// The first event with a map creates the record and later ones repoint that same record, so a
// callback that kept the pointer from an earlier event sees the newer data through it.
void UpdateInfo(OpenAdParam& param, QusdkMap map) {
  if (!map) return;
  if (!param.adInfo) param.adInfo = std::make_shared<AdInfoImpl>();
  param.adInfo->SetMap(map);
}

// Common path of the events that do not end an open: the entry stays in the map for the next
// event. The callback receives a null info if no event has brought a map so far.
template <typename Call>
void OnEvent(int id, QusdkMap map, Call call) {
  const auto it = s_openAdParamMap.find(id);
  if (it == s_openAdParamMap.end()) return;
  UpdateInfo(it->second, map);
  // The callback set is held here so it survives anything the callback does to the map.
  const std::shared_ptr<OpenAdCallback> callback = it->second.openAdCallback;
  const std::shared_ptr<AdInfoImpl> info = it->second.adInfo;
  if (callback) call(*callback, info);
}

void OnShown(int id, QusdkMap map) {
  OnEvent(id, map, [](OpenAdCallback& c, std::shared_ptr<AdInfo> i) { c.onShowSuccess(std::move(i)); });
}
void OnClicked(int id, QusdkMap map) {
  OnEvent(id, map, [](OpenAdCallback& c, std::shared_ptr<AdInfo> i) { c.onClicked(std::move(i)); });
}
void OnReward(int id, QusdkMap map) {
  OnEvent(id, map, [](OpenAdCallback& c, std::shared_ptr<AdInfo> i) { c.onReward(std::move(i)); });
}

// Ends the open. The entry is moved out and erased before the callback runs, so a callback that
// opens another ad or reads pendingOpens finds this one already gone.
void OnFailed(int id, int code, const char* message) {
  const auto it = s_openAdParamMap.find(id);
  if (it == s_openAdParamMap.end()) return;
  OpenAdParam param = std::move(it->second);
  s_openAdParamMap.erase(it);
  // A record kept from an earlier event must not read the map the library now releases.
  if (param.adInfo) param.adInfo->destroy();
  // A null message is replaced by empty text, so the callback need not test for it.
  if (param.openAdCallback) param.openAdCallback->onShowFail(code, message ? message : "");
}

void OnClosed(int id, QusdkMap map) {
  const auto it = s_openAdParamMap.find(id);
  if (it == s_openAdParamMap.end()) return;
  OpenAdParam param = std::move(it->second);
  s_openAdParamMap.erase(it);
  // The order matters: the closing map is taken first, then destroy copies its entries, so the
  // callback gets a record that no longer reads the library's memory.
  UpdateInfo(param, map);
  if (param.adInfo) param.adInfo->destroy();
  if (param.openAdCallback) param.openAdCallback->onAdClosed(param.adInfo);
}

// Ends the load on its first answer; a repeated answer with the same id finds no entry and is
// dropped.
void OnLoaded(int id, int loaded) {
  const auto it = s_loadAdParamMap.find(id);
  if (it == s_loadAdParamMap.end()) return;
  LoadAdParam param = std::move(it->second);
  s_loadAdParamMap.erase(it);
  if (param.loadAdFinishCallback) param.loadAdFinishCallback(loaded);
}

}  // namespace

bool AdsApiProxy::isAdReady(const std::string& position, int width, int height) {
  return Api().Qusdk_Ads_isAdReady && Api().Qusdk_Ads_isAdReady(position.c_str(), width, height) != 0;
}

int AdsApiProxy::getLoadedAdNum(const std::string& position, int width, int height) {
  return Api().Qusdk_Ads_getLoadedAdNum ? Api().Qusdk_Ads_getLoadedAdNum(position.c_str(), width, height) : 0;
}

int AdsApiProxy::openAd(const std::string& position, int width, int height, int openTimeout,
                        std::shared_ptr<OpenAdCallback> callback) {
  if (!Api().Qusdk_Ads_openAd) return 0;
  // Counting up before use makes the first id 1, which keeps 0 free to mean that nothing was sent.
  const int id = ++s_openAdRequestId;
  // Stored before the native call, because an answer can only be delivered once its id is in the
  // map.
  s_openAdParamMap[id] = OpenAdParam{id, position, width, height, openTimeout, std::move(callback), nullptr};
  Api().Qusdk_Ads_openAd(id, position.c_str(), width, height, openTimeout, &OnShown, &OnFailed, &OnClosed,
                         &OnClicked, &OnReward);
  return id;
}

// Shares the id counter, the map and the five handlers with openAd. The percentages go straight to
// the library and are not kept in the entry.
int AdsApiProxy::openExpressAd(const std::string& position, int width, int height, int percentWidth,
                               int percentHeight, int percentLeft, int percentTop, int openTimeout,
                               std::shared_ptr<OpenAdCallback> callback) {
  if (!Api().Qusdk_Ads_openExpressAd) return 0;
  const int id = ++s_openAdRequestId;
  s_openAdParamMap[id] = OpenAdParam{id, position, width, height, openTimeout, std::move(callback), nullptr};
  Api().Qusdk_Ads_openExpressAd(id, position.c_str(), width, height, percentWidth, percentHeight, percentLeft,
                                percentTop, openTimeout, &OnShown, &OnFailed, &OnClosed, &OnClicked,
                                &OnReward);
  return id;
}

// Works by position, not by an open's id, and leaves the map alone: an entry goes only when the
// library reports a close or a failure.
void AdsApiProxy::closeAd(const std::string& position) {
  if (Api().Qusdk_Ads_closeAd) Api().Qusdk_Ads_closeAd(position.c_str());
}

void AdsApiProxy::setAutoLoadAd(const std::string& position, int width, int height, int retainCount) {
  if (Api().Qusdk_Ads_setAutoLoadAd) Api().Qusdk_Ads_setAutoLoadAd(position.c_str(), width, height, retainCount);
}

int AdsApiProxy::loadAd(const std::string& position, int width, int height, int loadCount, int loadTimeout,
                        LoadFn callback) {
  if (!Api().Qusdk_Ads_loadAd) return 0;
  // Loads count separately from opens, so load 1 and open 1 can be pending together; each handler
  // searches only its own map.
  const int id = ++s_loadAdRequestId;
  s_loadAdParamMap[id] = LoadAdParam{id, position, width, height, loadCount, loadTimeout, std::move(callback)};
  Api().Qusdk_Ads_loadAd(id, position.c_str(), width, height, loadCount, loadTimeout, &OnLoaded);
  return id;
}

std::size_t AdsApiProxy::pendingOpens() { return s_openAdParamMap.size(); }
std::size_t AdsApiProxy::pendingLoads() { return s_loadAdParamMap.size(); }

}  // namespace game
