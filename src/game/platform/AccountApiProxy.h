// Login through the native SDK. One login is pending at a time: a new one replaces the
// earlier, whose listener then never hears anything. QuAccount is the static way in.
#pragma once

#include <memory>

#include "game/platform/LoginListener.h"

namespace game {

class AccountApiProxy {
 public:
  bool isSupportLogin(int loginType);
  void login(int loginType, std::shared_ptr<LoginListener> listener);
  static bool loginPending();
};

}  // namespace game
