// What the online clients need from the platform bridge before it is linked in: the toast
// of failed requests and the platform (channel) name that names the leaderboard season.
// The bridge fills the hooks at start-up; until then a toast is logged and the name is empty.
#pragma once

#include <functional>
#include <string>

namespace game {

struct NetworkSeam {
  static inline std::function<void(const std::string&)> showToast;
  static inline std::function<std::string()> platformName;

  static void ShowToast(const std::string& msg);
  static std::string GetPlatformName();
};

}  // namespace game
