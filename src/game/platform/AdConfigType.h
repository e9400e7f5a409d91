// The advertisement occasions. An occasion's name is the key under which the host keeps
// the remote plan for it; each has the default plan its callers pass.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

enum class AdConfigType : std::int32_t {
  accelerate = 0,
  build = 1,
  reward = 2,
  redeem = 3,
  open_message = 4,
  open_reward = 5,
  open_rank = 6,
  on_hook = 7,
};

// The declared name: "accelerate", "build", ...; empty for a value outside the list.
std::string EnumToStr(AdConfigType type);
std::optional<AdConfigType> AdConfigTypeFromName(std::string_view name);
// "2+100" for the reward occasions, "0+100" for the opening ones.
std::string DefaultAdPlan(AdConfigType type);

}  // namespace game
