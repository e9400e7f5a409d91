// The log sink of the online clients and the login flow: it discards what it is given.
#pragma once

#include <string_view>

namespace game {

struct LogMag {
  static void Log(std::string_view) {}
};

}  // namespace game
