// Replaces a file as a whole: the bytes go to a temporary file beside it, are flushed to
// the disk and renamed over the old one, so a kill leaves either the old or the new file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace game {

class AtomicFile {
 public:
  // Creates the folder when missing. False (and an error text) when it cannot write.
  static bool Write(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);
};

}  // namespace game
