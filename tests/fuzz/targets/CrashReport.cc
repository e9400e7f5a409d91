// The crash reporter's text steps: a log or exception message (first byte: its priority)
// split into type, reason and stack trace, and a raw stack trace cleaned for the report.
#include <optional>
#include <string>

#include "FuzzTargets.h"
#include "game/platform/CrashManager.h"

namespace fuzz {

int CrashReport(const std::uint8_t* data, std::size_t size) {
  Quiet();
  if (size == 0) return 0;
  const auto priority = static_cast<game::LogPriority>(2 + data[0] % 6);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // A NUL byte separates the message from its stack trace, when there is one.
  const std::size_t cut = text.find('\0');
  const std::optional<std::string> trace =
      cut == std::string::npos ? std::nullopt : std::optional<std::string>(text.substr(cut + 1));
  game::CrashManager::ParseMessage(priority, text.substr(0, cut), trace);
  game::CrashManager::CleanStackTrace(text);
  return 0;
}

}  // namespace fuzz
