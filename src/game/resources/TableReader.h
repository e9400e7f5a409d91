// Reads the designer tables' binary form: the "GRIDEX" header, then tagged values (32-bit
// integers, texts and nested structures), all little-endian. BinDataReader walks a table
// with it; every read is checked against the end of the enclosing structure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

class TableReader {
 public:
  static constexpr std::int32_t kVersion = 2;
  static constexpr const char* kMagic = "GRIDEX";

  explicit TableReader(std::string bytes);

  // The magic text and the version; false when either is wrong or missing.
  bool ReadHeader();
  // The next tag of the current structure, none at its end (fewer than 4 bytes left).
  std::optional<std::uint32_t> NextTag();
  std::optional<std::int32_t> ReadInt();
  std::optional<std::string> ReadText();
  // Enters a structure value: later reads stop at its end. False when it would run past
  // the enclosing end.
  bool BeginStruct();
  // Leaves the structure, skipping what was not read of it.
  void EndStruct();

  // Set once a value ran past the end of its structure; reading stops there.
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

 private:
  std::optional<std::uint32_t> ReadU32();
  std::size_t End() const { return ends_.empty() ? bytes_.size() : ends_.back(); }
  void Fail();

  std::string bytes_;
  std::size_t pos_ = 0;
  std::vector<std::size_t> ends_;
  bool failed_ = false;
  std::string error_;
};

}  // namespace game
