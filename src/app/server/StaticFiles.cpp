#include "app/server/StaticFiles.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

namespace server {

namespace fs = std::filesystem;

StaticFiles::StaticFiles(const fs::path& root) {
  std::error_code ec;
  fs::path real = fs::canonical(root, ec);
  if (!ec && fs::is_directory(real, ec)) root_ = std::move(real);
  if (!root_.empty()) rootFd_ = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

StaticFiles::~StaticFiles() {
  if (rootFd_ >= 0) ::close(rootFd_);
}

namespace {

// Whether rel names a regular file below the folder with no link on the way, looked at in
// one call that the kernel keeps inside the folder; nullopt when that cannot be told so (a
// link on the way, or a kernel without the call). With opened, a regular file is left open
// there for reading (without waiting, should it be a pipe).
std::optional<bool> PlainFileBelow(int rootFd, const std::string& rel, OpenFile* opened) {
  if (rootFd < 0) return std::nullopt;
  open_how how{};
  how.flags = opened ? O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC : O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, rootFd, rel.c_str(), &how, sizeof how);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return std::nullopt;
  }
  OpenFile file(static_cast<int>(fd), 0);
  struct stat st {};
  const bool plain = ::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode);
  if (plain && opened) *opened = OpenFile(std::exchange(file.fd, -1), static_cast<std::uint64_t>(st.st_size));
  return plain;
}

}  // namespace

std::optional<fs::path> StaticFiles::Resolve(const std::string& requestPath, OpenFile* opened) const {
  if (root_.empty() || requestPath.empty() || requestPath.front() != '/') return std::nullopt;
  if (requestPath.find('\0') != std::string::npos || requestPath.find('\\') != std::string::npos) return std::nullopt;
  std::string relative = requestPath.substr(1);
  if (relative.empty() || relative.back() == '/') relative += "index.html";
  // Never "..". A part that is "." or empty (a doubled slash) makes the path one to
  // normalise; without one, the folder and the path together are normal already.
  bool normal = true;
  for (std::size_t at = 0; at <= relative.size();) {
    const std::size_t end = std::min(relative.find('/', at), relative.size());
    const std::string_view part(relative.data() + at, end - at);
    if (part == "..") return std::nullopt;
    if (part.empty() || part == ".") normal = false;
    at = end + 1;
  }
  const fs::path rel(relative);
  // Most paths hold no link: then the path as asked is the real one.
  if (const std::optional<bool> plain = PlainFileBelow(rootFd_, relative, opened)) {
    if (!*plain) return std::nullopt;
    return normal ? root_ / rel : (root_ / rel).lexically_normal();
  }
  std::error_code ec;
  const fs::path real = fs::canonical(root_ / rel, ec);
  if (ec) return std::nullopt;
  // Inside the folder: the folder's parts are a prefix of the real path's.
  const auto [r, p] = std::mismatch(root_.begin(), root_.end(), real.begin(), real.end());
  if (r != root_.end() || p == real.end()) return std::nullopt;
  if (!fs::is_regular_file(fs::symlink_status(real, ec))) return std::nullopt;
  return real;
}

const char* StaticFiles::ContentType(const fs::path& file) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".txt", "text/plain;charset=utf-8"},
      {".json", "application/json;charset=utf-8"},
      {".html", "text/html;charset=utf-8"},
      {".png", "image/png"},
      {".wav", "audio/wav"},
      {".zip", "application/zip"},
      {".wasm", "application/wasm"},
      {".js", "text/javascript;charset=utf-8"},
      {".css", "text/css;charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".data", "application/octet-stream"},
  };
  const std::string ext = file.extension().string();
  for (const auto& [e, type] : kTypes) {
    if (ext == e) return type;
  }
  return "application/octet-stream";
}

}  // namespace server
