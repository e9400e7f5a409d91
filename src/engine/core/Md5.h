// MD5 digest of a byte string (OpenSSL's): the bonus payout signature and the hot-update lists' pack
// digests use it (nothing that needs a secure hash).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

std::array<std::uint8_t, 16> Md5(std::string_view data);
// The 16 bytes as 32 upper-case hexadecimal digits.
std::string Md5HexUpper(std::string_view data);
// The 16 bytes as 32 lower-case hexadecimal digits.
std::string Md5HexLower(std::string_view data);

}  // namespace engine
