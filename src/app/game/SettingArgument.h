// One stored value given on a command line or in a page address (KEY=VALUE, KEY=s:TEXT for a
// text), read the same way by the desktop program and the browser page.
#pragma once

#include <optional>
#include <string>

#include "game/session/GameSession.h"

namespace app {

// The value, or none with a one-line error that names the option it came with.
std::optional<game::StoredSetting> ParseStoredSetting(const std::string& keyValue, const std::string& option,
                                                      std::string& error);

}  // namespace app
