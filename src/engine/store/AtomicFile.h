// Whole-file replacement that survives a kill or a power cut: the bytes go to a temporary
// file beside the target, are flushed to disk and renamed over it, and the folder is
// synced so the rename itself lasts. A reader finds the old file or the new one, never a
// torn mix. Every file the game writes goes through here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
 public:
  // The temporary a write of file uses (file + ".tmp").
  static std::filesystem::path TempOf(const std::filesystem::path& file);

  // Creates the folder when missing, writes bytes through the temporary, flushes and
  // renames. On failure the old file is untouched, no temporary is left, error (if given)
  // says why, and false comes back.
  static bool Write(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);

  // Puts a finished temporary (written by the caller, e.g. a streamed download) in place of
  // file: flushes it, renames it and syncs the folder. The temporary is removed on failure.
  static bool Commit(const std::filesystem::path& temp, const std::filesystem::path& file, std::string* error = nullptr);

  // Makes a rename or removal in folder durable; a folder that cannot be opened only
  // loses that.
  static void SyncFolder(const std::filesystem::path& folder);
};

}  // namespace engine
