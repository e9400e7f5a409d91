#include "app/server/StaticFiles.h"

#include <algorithm>
#include <system_error>

namespace server {

namespace fs = std::filesystem;

StaticFiles::StaticFiles(const fs::path& root) {
  std::error_code ec;
  fs::path real = fs::canonical(root, ec);
  if (!ec && fs::is_directory(real, ec)) root_ = std::move(real);
}

std::optional<fs::path> StaticFiles::Resolve(const std::string& requestPath) const {
  if (root_.empty() || requestPath.empty() || requestPath.front() != '/') return std::nullopt;
  if (requestPath.find('\0') != std::string::npos || requestPath.find('\\') != std::string::npos) return std::nullopt;
  std::string relative = requestPath.substr(1);
  if (relative.empty() || relative.back() == '/') relative += "index.html";
  const fs::path rel(relative);
  for (const fs::path& part : rel) {
    if (part == "..") return std::nullopt;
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
