/*
 * Splits an argument at its first '=' and reads the value as text or as a whole int, so KEY=s:a=b
 * keeps "a=b".
 */
#include "SettingArgument.h"

#include <charconv>

namespace app {
namespace {

// from_chars stops at the first character it cannot use, so the end check is what rejects "12x". A
// leading '+' or blank and a number beyond int fail too.
bool ParseWhole(const std::string& s, int& out) {
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && ptr == s.data() + s.size() && !s.empty();
}

}  // namespace

std::optional<game::StoredSetting> ParseStoredSetting(const std::string& v, const std::string& option,
                                                      std::string& error) {
  const std::size_t eq = v.find('=');
  if (eq == std::string::npos || eq == 0) {
    error = option + " wants KEY=VALUE, not '" + v + "'";
    return std::nullopt;
  }
  game::StoredSetting s;
  s.key = v.substr(0, eq);
  const std::string rest = v.substr(eq + 1);
  // The prefix decides the type: "s:12" is the text "12", while "12" is a number.
  if (rest.rfind("s:", 0) == 0) {
    s.isText = true;
    s.text = rest.substr(2);
  } else if (!ParseWhole(rest, s.number)) {
    error = option + " " + s.key + " wants an integer or s:TEXT, not '" + rest + "'";
    return std::nullopt;
  }
  return s;
}

}  // namespace app
