// The file server's tree: a request path names a regular file inside the folder after every
// link in it is resolved, or nothing. Paths with a NUL byte, "..", or a resolved target
// outside the folder (a symbolic link out of it) are refused.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/server/HttpMessage.h"

namespace server {

class StaticFiles {
 public:
  explicit StaticFiles(const std::filesystem::path& root);
  ~StaticFiles();
  StaticFiles(const StaticFiles&) = delete;
  StaticFiles& operator=(const StaticFiles&) = delete;

  // False when the folder does not exist.
  bool ok() const { return !root_.empty(); }
  // The real path of the file a decoded request path names; a folder path ("/" or ending
  // in "/") names its "index.html". With opened, the file is left open there for reading
  // when the check could open it (a path without links), so it is not looked up again.
  std::optional<std::filesystem::path> Resolve(const std::string& requestPath, OpenFile* opened = nullptr) const;
  // A content type by file extension.
  static const char* ContentType(const std::filesystem::path& file);

 private:
  std::filesystem::path root_;  // canonical
  // The folder opened, so a path without links is checked in one look from it.
  int rootFd_ = -1;
};

}  // namespace server
