// The host application as the Android bridge sees it: methods called by name with boxed
// arguments, and the two listener proxies through which it answers. An Android build
// implements it over the Java bridge; this desktop build has DesktopHost. The host may
// answer through the proxies on a thread of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "game/platform/ListenerAdapter.h"
#include "game/platform/LoginAdapter.h"

namespace game {

using HostValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, std::string,
                               std::shared_ptr<ListenerAdapter>, std::shared_ptr<LoginAdapter>>;

class AndroidHost {
 public:
  virtual ~AndroidHost() = default;
  // Calls the host method of that name; methods without a result return an empty value.
  virtual HostValue Call(const std::string& method, const std::vector<HostValue>& args) = 0;
};

}  // namespace game
