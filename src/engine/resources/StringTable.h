// A table of texts by key in tab-separated form: a header line naming the columns ("key"
// first, then one column per language), then one line per key. Lines starting with "#"
// and empty lines are skipped; "\n", "\t" and "\\" in a cell stand for a line break, a tab
// and a backslash. The game's text table and the panel generator read it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class StringTable {
 public:
  // Nothing (and the reason) for a missing header, a row with the wrong number of cells,
  // an empty or a repeated key.
  static std::optional<StringTable> Parse(std::string_view text, std::string* error = nullptr);

  // The index of a language column by its header name, or -1.
  int Column(std::string_view name) const;
  // The cell of a key in a column, or nullptr.
  const std::string* Get(std::string_view key, int column) const;
  const std::vector<std::string>& columns() const { return columns_; }
  // The keys in file order.
  const std::vector<std::string>& keys() const { return keys_; }

 private:
  std::vector<std::string> columns_;  // without "key"
  std::vector<std::string> keys_;
  std::map<std::string, std::vector<std::string>, std::less<>> rows_;
};

}  // namespace engine
