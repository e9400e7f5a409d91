// Static way in to login through the native SDK (see AccountApiProxy).
#pragma once

#include "game/platform/SdkManager.h"

namespace game {

class QuAccount {
 public:
  static bool isSupportLogin(int loginType) { return SdkManager::accountApiProxy().isSupportLogin(loginType); }
  static void login(int loginType, std::shared_ptr<LoginListener> listener) {
    SdkManager::accountApiProxy().login(loginType, std::move(listener));
  }
};

}  // namespace game
