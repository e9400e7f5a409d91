// The server's bad-word list, read from the same "badword.txt" format the game downloads:
// one entry per line, "--" comments and blank lines skipped, white space inside an entry
// removed. A text is refused when, without its white space, it contains an entry, ignoring
// the case of ASCII letters.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class WordList {
 public:
  WordList() = default;
  explicit WordList(std::string_view listText);
  static WordList FromFile(const std::filesystem::path& file);

  bool Contains(std::string_view text) const;
  std::size_t size() const { return words_.size(); }

 private:
  std::vector<std::string> words_;  // lower case, no white space
};

}  // namespace server
