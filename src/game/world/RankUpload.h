// The leaderboard upload after a finished floor. The gateway client fills the hook at
// start-up; until then the floor's upload only writes its log line.
#pragma once

#include <cstdint>
#include <functional>

#include "game/core/SingleLevelHandle.h"

namespace game {

struct RankUpload {
  // Mode and score (the current prosperity); the client adds its own season.
  static inline std::function<void(GamePattern mode, std::int32_t score)> hook;
};

}  // namespace game
