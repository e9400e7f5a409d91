/*
 * Turns log priorities and request parameter values into text, with the type held by a value
 * choosing its spelling.
 */
#include "game/platform/SdkTypes.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace game {

std::string_view LogPriorityName(LogPriority priority) {
  switch (priority) {
    case LogPriority::Verbose: return "Verbose";
    case LogPriority::Debug: return "Debug";
    case LogPriority::Info: return "Info";
    case LogPriority::Warn: return "Warn";
    case LogPriority::Error: return "Error";
    case LogPriority::Assert: return "Assert";
  }
  // Reached when an integer outside 2 to 7 was cast to the enum.
  return "Unknown";
}

std::string SdkValueText(const SdkValue& value) {
  struct Visitor {
    // Unset gives the same text as an empty string, so telling them apart needs the variant
    // itself.
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t n) const { return std::to_string(n); }
    std::string operator()(double d) const {
      char buffer[32];
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
      // This libc++ has no floating-point to_chars: the shortest %g that reads back the same.
      for (int precision = 1; precision <= 17; ++precision) {
        // 0.25 gives 0.2 at one digit, which reads back differently, then 0.25 at two; 17 digits
        // suffice for any double.
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, d);
        if (std::strtod(buffer, nullptr) == d) break;
      }
      return buffer;
#else
      // to_chars writes no terminating zero, so the end pointer sets the length.
      const auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
      return std::string(buffer, r.ptr);
#endif
    }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace game
