/*
 * Loads a list of banned words and tests whether a text contains one. Entries and tested texts
 * both go through Normalise, so a plain substring search ignores spacing and ASCII case.
 */
#include "app/server/WordList.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace server {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Normalise(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    if (IsSpace(c)) continue;
    // Other bytes pass unchanged, so UTF-8 letters stay whole.
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

}  // namespace

WordList::WordList(std::string_view listText) {
  std::size_t start = 0;
  while (start <= listText.size()) {
    std::size_t end = listText.find('\n', start);
    if (end == std::string_view::npos) end = listText.size();
    const std::string_view line = listText.substr(start, end - start);
    start = end + 1;
    // Tested before normalising: an indented "--" line counts as an entry.
    if (line.empty() || line.rfind("--", 0) == 0) continue;
    std::string word = Normalise(line);
    // An empty entry would match every text, and a line holding only "\r" normalises to one.
    if (!word.empty()) words_.push_back(std::move(word));
  }
  // Sorted because unique drops only neighbouring duplicates.
  std::sort(words_.begin(), words_.end());
  words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
}

WordList WordList::FromFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // An unreadable file gives an empty list, which matches nothing.
  if (!in) return WordList();
  std::ostringstream ss;
  ss << in.rdbuf();
  return WordList(ss.str());
}

bool WordList::Contains(std::string_view text) const {
  const std::string t = Normalise(text);
  if (t.empty()) return false;
  return std::any_of(words_.begin(), words_.end(),
                     [&](const std::string& w) { return t.find(w) != std::string::npos; });
}

}  // namespace server
