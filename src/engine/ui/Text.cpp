/*
 * Turns an alignment name into its enum value by an exact, case-sensitive match.
 */
#include "engine/ui/Text.h"

#include <array>

namespace engine {

TextAnchor TextAnchorFromName(std::string_view name) {
  // The order must match TextAnchor, because the index is cast to it: "LowerLeft" at 6 becomes
  // value 6.
  static constexpr std::array<std::string_view, 9> kNames = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                             "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                             "LowerLeft",  "LowerCenter",  "LowerRight"};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<TextAnchor>(i);
  }
  return TextAnchor::MiddleCenter;
}

}  // namespace engine
