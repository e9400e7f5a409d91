// Where a stored file that cannot be read is kept aside: beside it, named
// "<name>.damaged-<seconds>" (with "-<n>" when that name is taken). Nothing is deleted.
#pragma once

#include <filesystem>

namespace engine {

std::filesystem::path DamagedAsideName(const std::filesystem::path& file);

}  // namespace engine
