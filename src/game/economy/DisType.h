// The disaster kinds, in schedule order.
#pragma once

#include <cstdint>

namespace game {

enum class DisType : std::int32_t { A = 0, B = 1, C = 2, D = 3 };

inline const char* DisTypeName(DisType t) {
  switch (t) {
    case DisType::A: return "A";
    case DisType::B: return "B";
    case DisType::C: return "C";
    case DisType::D: return "D";
  }
  return "A";
}

}  // namespace game
