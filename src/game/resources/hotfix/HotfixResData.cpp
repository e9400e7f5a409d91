/*
 * Turns the bytes of version and list files into records and writes lists back. Reading goes
 * through DecodeListText and then a parser; ResListFile puts back the mark that DecodeListText
 * cuts off. Parsing is all or nothing, so one malformed entry rejects the whole list. Names are
 * not judged while parsing: IsSafePackName has to be asked before one is used as a file name.
 */
#include "game/resources/hotfix/HotfixResData.h"

#include <nlohmann/json.hpp>

namespace game::hotfix {

std::string DecodeListText(const std::string& bytes) {
  // The mark is dropped by position, whether it is there or not.
  return bytes.size() < 3 ? std::string() : bytes.substr(3);
}

std::string Trim(const std::string& text) {
  const char* ws = " \t\r\n\f\v";
  const std::size_t b = text.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  const std::size_t e = text.find_last_not_of(ws);
  return text.substr(b, e - b + 1);
}

std::optional<HotfixProInfo> ParseProInfo(const std::string& text) {
  // The false turns off exceptions: broken JSON gives a discarded value, which fails the object
  // test below.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  const auto it = j.find("Version");
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  const auto v = it->get<std::int64_t>();
  // Checked at 64 bits before narrowing, so 2147483648 is refused instead of wrapping to a
  // negative version.
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return HotfixProInfo{static_cast<std::int32_t>(v)};
}

std::optional<std::vector<HotfixResData>> ParseResList(const std::string& text) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_array()) return std::nullopt;
  std::vector<HotfixResData> list;
  for (const auto& e : j) {
    if (e.is_null()) continue;
    if (!e.is_object()) return std::nullopt;
    HotfixResData d;
    if (const auto n = e.find("Name"); n != e.end() && !n->is_null()) {
      if (!n->is_string()) return std::nullopt;
      d.Name = n->get<std::string>();
    }
    if (const auto m = e.find("Md5"); m != e.end() && !m->is_null()) {
      if (!m->is_string()) return std::nullopt;
      d.Md5 = m->get<std::string>();
    }
    // Unlike Name and Md5, a null Size is not treated as absent; it rejects the list.
    if (const auto s = e.find("Size"); s != e.end()) {
      if (!s->is_number_integer()) return std::nullopt;
      const auto v = s->get<std::int64_t>();
      if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
      d.Size = static_cast<std::int32_t>(v);
    }
    list.push_back(std::move(d));
  }
  return list;
}

std::string ResListJson(const std::vector<HotfixResData>& list) {
  // The ordered type keeps Name, Md5, Size in this order; plain json would sort the keys.
  nlohmann::ordered_json j = nlohmann::ordered_json::array();
  for (const HotfixResData& d : list) {
    nlohmann::ordered_json e = nlohmann::ordered_json::object();
    e["Name"] = d.Name;
    e["Md5"] = d.Md5;
    e["Size"] = d.Size;
    j.push_back(std::move(e));
  }
  // Writes one line without indentation, and replaces invalid UTF-8 in a name where the default
  // handler would throw.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string ResListFile(const std::vector<HotfixResData>& list) {
  return std::string(kByteOrderMark) + ResListJson(list);
}

bool IsSafePackName(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('\0') != std::string::npos) return false;
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
  // Matches anywhere, so "a..b" is refused too.
  if (name.find("..") != std::string::npos) return false;
  if (name.find(':') != std::string::npos) return false;  // "C:" and alternate streams
  return true;
}

}  // namespace game::hotfix
