/*
 * Turns the text source into rows and the rows into the binary table. ParseTableSource stops at
 * the first bad line; CompileTable writes a header followed by tagged, length-prefixed rows
 * through the two Put helpers, whose integers are little-endian whatever the build machine.
 */
#include "TableCompiler.h"

#include <sstream>

#include "game/resources/BuriedPoint.h"

namespace packtool {
namespace {

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, const std::string& text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

}  // namespace

std::optional<std::vector<TableRow>> ParseTableSource(const std::string& text, std::string& error) {
  std::vector<TableRow> rows;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The comment is cut before the split, so a line with nothing else ends up without an ID and
    // is skipped.
    if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string id;
    if (!(fields >> id)) continue;
    TableRow row;
    try {
      std::size_t used = 0;
      const long v = std::stol(id, &used);
      // Rejects trailing characters such as "12x" (used is 2, the size 3) and numbers outside 32
      // bits; the handler below reports both.
      if (used != id.size() || v < INT32_MIN || v > INT32_MAX) throw std::out_of_range(id);
      row.id = static_cast<std::int32_t>(v);
    } catch (const std::exception&) {
      error = "line " + std::to_string(number) + ": the ID is not a number: " + id;
      return std::nullopt;
    }
    std::string name;
    if (fields >> name) row.name = name;
    std::string extra;
    if (fields >> extra) {
      error = "line " + std::to_string(number) + ": a name has no spaces";
      return std::nullopt;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string CompileTable(const std::vector<TableRow>& rows, std::int32_t version) {
  std::string out;
  PutText(out, "GRIDEX");
  PutU32(out, static_cast<std::uint32_t>(version));
  for (const TableRow& r : rows) {
    // The body is built apart because its length goes before it: ID 7 named "ab" takes 4 + 4 + 4 +
    // 4 + 2 = 18 bytes.
    std::string body;
    PutU32(body, game::kTagBuriedPointId);
    PutU32(body, static_cast<std::uint32_t>(r.id));
    if (r.name) {
      PutU32(body, game::kTagBuriedPointName);
      PutText(body, *r.name);
    }
    PutU32(out, game::kTagBuriedPointRow);
    PutText(out, body);
  }
  return out;
}

}  // namespace packtool
