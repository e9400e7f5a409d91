// The records of the hot-update lists as the start-up reads them, and the list files'
// text form: UTF-8 behind a three-byte mark that the reader drops unseen, then JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::hotfix {

// One resource pack of "ResInfoJson.txt". Size is in bytes.
struct HotfixResData {
  std::string Name;
  std::string Md5;
  std::int32_t Size = 0;
  bool operator==(const HotfixResData&) const = default;
};

// "Version.txt".
struct HotfixProInfo {
  std::int32_t Version = 0;
};

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The text of a list file: its bytes from the fourth on. Fewer than three bytes read as
// empty.
std::string DecodeListText(const std::string& bytes);
// Leading and trailing white space dropped.
std::string Trim(const std::string& text);
// None when the text is not a JSON object with an integer "Version".
std::optional<HotfixProInfo> ParseProInfo(const std::string& text);
// None when the text is not a JSON array of objects with text "Name", "Md5" and integer
// "Size" (absent members keep their defaults; null entries are skipped).
std::optional<std::vector<HotfixResData>> ParseResList(const std::string& text);
// The file form of a list, mark included.
std::string ResListFile(const std::vector<HotfixResData>& list);
// The JSON text of a list, no mark.
std::string ResListJson(const std::vector<HotfixResData>& list);
// Whether a pack name from a list may become a file name: not empty, no path separator,
// no "..", no drive and no NUL.
bool IsSafePackName(const std::string& name);

}  // namespace game::hotfix
