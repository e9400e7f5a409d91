// Where the core reaches the platform facade and the online gateway before those
// subsystems are linked in: each hook logs and does nothing until it is filled at start-up.
#pragma once

#include <functional>
#include <string>

namespace game {

struct PlatformSeam {
  using ShowAdFn = std::function<void(const std::string& occasion, std::function<void()> reward,
                                      const std::string& defaultPlan)>;
  static inline ShowAdFn showAd;
  static inline std::function<void()> beginGatewayLogin;

  static void ShowAd(const std::string& occasion, std::function<void()> reward, const std::string& defaultPlan);
  static void BeginGatewayLogin();
};

}  // namespace game
