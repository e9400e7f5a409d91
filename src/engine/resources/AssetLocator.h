// Finds the shipped data folder (the one holding Resources/ and StreamingAssets/) and the
// program's private libraries from where the running program stands, so an installed tree
// works under any prefix and the build tree works as it is. No absolute path is built in:
// only the install layout's relative steps from the program folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AssetLocator {
 public:
  // The folder of the running program (from /proc/self/exe), or empty.
  static std::filesystem::path ProgramDir();

  // Where to look, in order: $SKYPERCH_ASSETS alone when it is set; else the data folder
  // beside the program (../share/skyperch in an installed tree, the same in the build tree),
  // then skyperch/ in each folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
  static std::vector<std::filesystem::path> Candidates();

  // The first candidate that is a readable data folder; otherwise nothing and, in `error`,
  // one line naming what was looked at.
  static std::optional<std::filesystem::path> Find(std::string* error = nullptr);

  // Find(), or an empty path when nothing is found (callers that check later).
  static std::filesystem::path FindOrEmpty();

  // Whether `dir` holds readable Resources/ and StreamingAssets/ folders; `why` says what is
  // missing.
  static bool IsDataFolder(const std::filesystem::path& dir, std::string* why = nullptr);

  // Where a private library of the program may be: beside the program, then the install
  // layout's library folder relative to it.
  static std::vector<std::filesystem::path> LibraryCandidates(const std::string& file);
};

}  // namespace engine
