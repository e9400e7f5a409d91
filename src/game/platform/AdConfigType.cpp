/*
 * Translates the advertisement occasions to and from their names by searching one table, and picks
 * the default plan text from an occasion's number.
 */
#include "game/platform/AdConfigType.h"

#include <array>
#include <utility>

namespace game {
namespace {

constexpr std::array<std::pair<AdConfigType, std::string_view>, 8> kNames{{
    {AdConfigType::accelerate, "accelerate"},
    {AdConfigType::build, "build"},
    {AdConfigType::reward, "reward"},
    {AdConfigType::redeem, "redeem"},
    {AdConfigType::open_message, "open_message"},
    {AdConfigType::open_reward, "open_reward"},
    {AdConfigType::open_rank, "open_rank"},
    {AdConfigType::on_hook, "on_hook"},
}};

}  // namespace

std::string EnumToStr(AdConfigType type) {
  for (const auto& [value, name] : kNames) {
    if (value == type) return std::string(name);
  }
  return {};
}

// The match is exact and case-sensitive; an unknown name gives no value, not a fallback occasion.
std::optional<AdConfigType> AdConfigTypeFromName(std::string_view name) {
  for (const auto& [value, n] : kNames) {
    if (n == name) return value;
  }
  return std::nullopt;
}

std::string DefaultAdPlan(AdConfigType type) {
  // The split rests on the enum's order: redeem (3) still gets "2+100" and open_message (4) gets
  // "0+100", so the number given to a new occasion decides its plan.
  return static_cast<std::int32_t>(type) <= static_cast<std::int32_t>(AdConfigType::redeem) ? "2+100" : "0+100";
}

}  // namespace game
