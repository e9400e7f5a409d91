// The map's groups under which other code may hang scene nodes.
#pragma once

#include <cstdint>

namespace game {

enum class InMapParent : std::int32_t { Broken = 0 };

}  // namespace game
