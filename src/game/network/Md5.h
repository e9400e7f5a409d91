// MD5 digest of a byte string, for the bonus payout signature (not for anything that needs
// a secure hash).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

std::array<std::uint8_t, 16> Md5(std::string_view data);
// The 16 bytes as 32 upper-case hexadecimal digits.
std::string Md5HexUpper(std::string_view data);

}  // namespace game
