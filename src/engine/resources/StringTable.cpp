/*
 * Parses a tab-separated text table in one pass and answers lookups by key and column. Parse
 * cleans each line, takes the first one that is neither empty nor a comment as the header, and
 * checks every later row against it; the first error drops the whole table. Column turns a header
 * name into the index that Get expects.
 */
#include "engine/resources/StringTable.h"

namespace engine {
namespace {

// Yields at least one cell, and empty cells count: "a", two tabs and "b" make three, and a
// trailing tab adds an empty last one. The views point into the caller's text.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> cells;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return cells;
}

std::string Unescape(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  for (std::size_t i = 0; i < cell.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (cell[i] != '\\' || i + 1 == cell.size()) {
      out.push_back(cell[i]);
      continue;
    }
    // The escaped character is consumed here, so two backslashes followed by n give one backslash
    // and the letter n, not a line break.
    const char c = cell[++i];
    if (c == 'n') {
      out.push_back('\n');
    } else if (c == 't') {
      out.push_back('\t');
    } else if (c == '\\') {
      out.push_back('\\');
    } else {
      // Unknown escapes keep their backslash, so the text passes through unchanged.
      out.push_back('\\');
      out.push_back(c);
    }
  }
  return out;
}

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

}  // namespace

std::optional<StringTable> StringTable::Parse(std::string_view text, std::string* error) {
  StringTable table;
  bool header = false;
  std::size_t start = 0;
  int lineNo = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(start, nl - start);
    // For a last line without a line break this moves past the end of the text, which ends the
    // loop.
    start = nl + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A UTF-8 byte order mark would otherwise become part of the first cell, and the header test
    // for "key" would fail.
    if (lineNo == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> cells = SplitTabs(line);
    const std::string where = "line " + std::to_string(lineNo);
    if (!header) {
      if (cells.size() < 2 || cells[0] != "key") {
        Fail(error, where + ": the header must name \"key\" and at least one column");
        return std::nullopt;
      }
      for (std::size_t i = 1; i < cells.size(); ++i) table.columns_.emplace_back(cells[i]);
      header = true;
      continue;
    }
    if (cells.size() != table.columns_.size() + 1) {
      Fail(error, where + ": " + std::to_string(cells.size()) + " cells, the header has " +
                      std::to_string(table.columns_.size() + 1));
      return std::nullopt;
    }
    // Keys and header names are taken literally; only the text cells are unescaped.
    const std::string key(cells[0]);
    if (key.empty()) {
      Fail(error, where + ": empty key");
      return std::nullopt;
    }
    if (table.rows_.count(key)) {
      Fail(error, where + ": key " + key + " is repeated");
      return std::nullopt;
    }
    std::vector<std::string> row;
    // Cell 1 becomes row[0], so a row has the same indexes as columns_.
    for (std::size_t i = 1; i < cells.size(); ++i) row.push_back(Unescape(cells[i]));
    table.rows_.emplace(key, std::move(row));
    table.keys_.push_back(key);
  }
  if (!header) {
    Fail(error, "no header line");
    return std::nullopt;
  }
  return table;
}

int StringTable::Column(std::string_view name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i] == name) return static_cast<int>(i);
  }
  return -1;
}

const std::string* StringTable::Get(std::string_view key, int column) const {
  const auto it = rows_.find(key);
  // Rejecting negative columns lets the -1 from Column be passed straight in.
  if (it == rows_.end() || column < 0 || static_cast<std::size_t>(column) >= it->second.size()) return nullptr;
  return &it->second[static_cast<std::size_t>(column)];
}

}  // namespace engine
