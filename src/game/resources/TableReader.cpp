/*
 * Moves one cursor, pos_, through the bytes, bounded by the innermost end on the ends_ stack. The
 * first overrun sets failed_, after which ReadU32 yields nothing and the caller's loops run out.
 * ReadHeader comes first, then each tag tells the caller which read must follow.
 */
#include "game/resources/TableReader.h"

#include <cstring>

namespace game {

TableReader::TableReader(std::string bytes) : bytes_(std::move(bytes)) {}

void TableReader::Fail() {
  failed_ = true;
  error_ = "Out of struct bound";
}

std::optional<std::uint32_t> TableReader::ReadU32() {
  if (failed_) return std::nullopt;
  // pos_ stays at or below End(), so this unsigned subtraction cannot wrap.
  if (End() - pos_ < 4) {
    Fail();
    return std::nullopt;
  }
  std::uint32_t v = 0;
  // Goes from the last byte to the first, so 02 00 00 00 gives 2.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes_[pos_ + static_cast<std::size_t>(i)]);
  pos_ += 4;
  return v;
}

bool TableReader::ReadHeader() {
  const auto length = ReadInt();
  if (!length || *length != static_cast<std::int32_t>(std::strlen(kMagic))) return false;
  if (End() - pos_ < static_cast<std::size_t>(*length)) {
    Fail();
    return false;
  }
  const bool magicOk = bytes_.compare(pos_, static_cast<std::size_t>(*length), kMagic) == 0;
  pos_ += static_cast<std::size_t>(*length);
  const auto version = ReadInt();
  return magicOk && version && *version == kVersion;
}

std::optional<std::uint32_t> TableReader::NextTag() {
  // Running out of bytes is a normal end here; ReadU32 alone would record it as a failure.
  if (failed_ || End() - pos_ < 4) return std::nullopt;
  return ReadU32();
}

std::optional<std::int32_t> TableReader::ReadInt() {
  const auto v = ReadU32();
  if (!v) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

std::optional<std::string> TableReader::ReadText() {
  const auto length = ReadU32();
  if (!length) return std::nullopt;
  if (End() - pos_ < *length) {
    Fail();
    return std::nullopt;
  }
  std::string text = bytes_.substr(pos_, *length);
  pos_ += *length;
  return text;
}

bool TableReader::BeginStruct() {
  const auto length = ReadU32();
  if (!length) return false;
  if (End() - pos_ < *length) {
    Fail();
    return false;
  }
  ends_.push_back(pos_ + *length);
  return true;
}

void TableReader::EndStruct() {
  if (ends_.empty()) return;
  if (!failed_) pos_ = ends_.back();
  ends_.pop_back();
}

}  // namespace game
