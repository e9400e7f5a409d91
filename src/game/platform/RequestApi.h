// One call of the native server request service: sent once under a fresh id, answered once.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "game/platform/SdkTypes.h"

namespace game {

using RequestApiCallback = std::function<void(int errorCode, const std::string& errorMessage,
                                              const std::string& response)>;

struct RequestApi {
  std::string apiPath;
  SdkParams requestParams;
  int timeout = 0;
  RequestApiCallback requestApiCallback;
  bool isRequest = false;
};

}  // namespace game
