// Small types shared by the native SDK binding: the library name, the log priorities it
// speaks and the screen-inset record.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace game {

struct SdkConstance {
  static constexpr std::string_view QUSDK_LIB = "qusdk";
};

// The Android log priorities.
enum class LogPriority : std::int32_t { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6, Assert = 7 };

std::string_view LogPriorityName(LogPriority priority);

// Safe-area insets of the screen.
struct Rect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

// A parameter value handed to the native request service; an empty value is skipped.
using SdkValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
using SdkParams = std::map<std::string, SdkValue>;
using StringMap = std::map<std::string, std::string>;

// The text form in which a parameter value crosses into native code.
std::string SdkValueText(const SdkValue& value);

}  // namespace game
