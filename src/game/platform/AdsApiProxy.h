// The native SDK's advertisement positions: readiness, loading and opening, each open and
// load under an id of its own whose answers come back through the library's main-thread
// dispatch. QuAds is the static way in.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/platform/OpenAdCallback.h"

namespace game {

class AdsApiProxy {
 public:
  using LoadFn = std::function<void(int loadedCount)>;

  bool isAdReady(const std::string& position, int width, int height);
  int getLoadedAdNum(const std::string& position, int width, int height);
  // Returns the open's id (0 when nothing was sent).
  int openAd(const std::string& position, int width, int height, int openTimeout,
             std::shared_ptr<OpenAdCallback> callback);
  int openExpressAd(const std::string& position, int width, int height, int percentWidth,
                    int percentHeight, int percentLeft, int percentTop, int openTimeout,
                    std::shared_ptr<OpenAdCallback> callback);
  void closeAd(const std::string& position);
  void setAutoLoadAd(const std::string& position, int width, int height, int retainCount);
  int loadAd(const std::string& position, int width, int height, int loadCount, int loadTimeout,
             LoadFn callback);

  static std::size_t pendingOpens();
  static std::size_t pendingLoads();
};

}  // namespace game
