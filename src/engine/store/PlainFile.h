// Files the game writes must be plain files of their own: a symbolic link would send the
// writes elsewhere, and a FIFO or device would block the open or swallow the data.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Nothing when the path is missing or a regular file; otherwise what it is instead
// ("a symbolic link", "a FIFO", ...).
std::optional<std::string> NotAPlainFile(const std::filesystem::path& file);

}  // namespace engine
