// Compiles the analytics table "BuriedPoint" from its text source: one row per line,
// "ID Name" (a line with only an ID gives a row without a name), "#" starts a comment.
// Rows keep the order of the lines; the position is what the game asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace packtool {

struct TableRow {
  std::int32_t id = 0;
  std::optional<std::string> name;
};

// None (and an error text naming the line) when a line does not parse.
std::optional<std::vector<TableRow>> ParseTableSource(const std::string& text, std::string& error);
// The table file: header "GRIDEX", version 2, one row structure per row.
std::string CompileTable(const std::vector<TableRow>& rows, std::int32_t version = 2);

}  // namespace packtool
