/*
 * Looks up a request's parameters and headers, decodes the text that parameters come from, and
 * closes the file descriptors that answers hold. Lookups scan their list in order, so the first of
 * several equal names wins. ParseParams splits the raw text before PercentDecode sees each piece,
 * so an escaped separator such as %26 stays part of its value.
 */
#include "app/server/HttpMessage.h"

#include <strings.h>
#include <unistd.h>

namespace server {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool SameName(std::string_view a, std::string_view b) {
  // Equal sizes come first because they bound the comparison: a view need not end in a null.
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

OpenFile& OpenFile::operator=(OpenFile&& o) noexcept {
  if (this != &o) {
    if (fd >= 0) ::close(fd);
    // The source is left with -1, so its destructor closes nothing and the descriptor keeps one
    // owner.
    fd = std::exchange(o.fd, -1);
    size = o.size;
  }
  return *this;
}

OpenFile::~OpenFile() {
  if (fd >= 0) ::close(fd);
}

bool Request::HasParam(std::string_view name) const {
  for (const auto& [k, v] : params) {
    if (k == name) return true;
  }
  return false;
}

std::string Request::Param(std::string_view name) const {
  for (const auto& [k, v] : params) {
    if (k == name) return v;
  }
  return {};
}

std::string Request::Header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (SameName(k, name)) return v;
  }
  return {};
}

bool Request::HasHeader(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (SameName(k, name)) return true;
  }
  return false;
}

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  PercentDecode(text, plusIsSpace, out);
  return out;
}

void PercentDecode(std::string_view text, bool plusIsSpace, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must lie inside the text: "%41" becomes "A", while a trailing "%4" is copied
    // unchanged.
    if (c == '%' && i + 2 < text.size()) {
      const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += plusIsSpace && c == '+' ? ' ' : c;
  }
}

// Appends without clearing, so after a query and then a form body are parsed, Param finds the
// query's value first.
void ParseParams(std::string_view text, std::vector<std::pair<std::string, std::string>>& params) {
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    const std::string_view pair = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    params.emplace_back(PercentDecode(pair.substr(0, eq), true),
                        eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1), true));
  }
}

}  // namespace server
