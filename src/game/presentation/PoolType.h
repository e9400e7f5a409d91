// The nine kinds of pooled scene objects; a kind's template is "Pool/" + its name.
#pragma once

#include <cstdint>
#include <string>

namespace game {

enum class PoolType : std::int32_t {
  Box = 0,
  DisasterIcon = 1,
  MessageItemA = 2,
  MessageItemB = 3,
  MessageItemC = 4,
  MessageItemD = 5,
  RankingItem = 6,
  ClientModel = 7,
  FlyMoney = 8,
};

const char* PoolTypeName(PoolType t);

}  // namespace game
