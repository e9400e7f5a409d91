/*
 * Picks an unused name beside a file for setting it aside; the caller does the rename.
 */
#include "engine/store/DamagedFile.h"

#include <chrono>
#include <string>

namespace engine {

std::filesystem::path DamagedAsideName(const std::filesystem::path& file) {
  const auto stamp =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::filesystem::path aside = file;
  aside += ".damaged-" + std::to_string(stamp);
  // If "a.db.damaged-100" exists, "a.db.damaged-100-1" is tried, then "-2".
  for (int n = 1; std::filesystem::exists(aside); ++n) {
    aside = file;
    aside += ".damaged-" + std::to_string(stamp) + "-" + std::to_string(n);
  }
  return aside;
}

}  // namespace engine
