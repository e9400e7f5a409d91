/*
 * Computes MD5 digests through libmd or OpenSSL, chosen at build time by SKYPERCH_MD5_LIBMD; both
 * branches give the same 16 raw bytes. The two public hex functions pass their own digit table to
 * one shared helper, which hashes the data and spells out the result.
 */
#include "engine/core/Md5.h"

#include <cassert>

#ifdef SKYPERCH_MD5_LIBMD
#include <md5.h>
#else
#include <openssl/evp.h>
#endif

namespace engine {

#ifdef SKYPERCH_MD5_LIBMD
std::array<std::uint8_t, 16> Md5(std::string_view data) {
  std::array<std::uint8_t, 16> out{};
  MD5_CTX ctx;
  MD5Init(&ctx);
  MD5Update(&ctx, reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  MD5Final(out.data(), &ctx);
  return out;
}
#else
std::array<std::uint8_t, 16> Md5(std::string_view data) {
  std::array<std::uint8_t, 16> out{};
  unsigned int size = 0;
  // MD5 is always in OpenSSL's default provider; a failure here is a broken installation.
  [[maybe_unused]] const int ok = EVP_Digest(data.data(), data.size(), out.data(), &size, EVP_md5(), nullptr);
  assert(ok == 1 && size == out.size());
  return out;
}
#endif

namespace {
std::string Hex(std::string_view data, const char* digits) {
  std::string s;
  for (const std::uint8_t b : Md5(data)) {
    // The high half goes first, so byte 0x3F becomes '3' then 'F' with the upper-case table.
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}
}  // namespace

std::string Md5HexUpper(std::string_view data) { return Hex(data, "0123456789ABCDEF"); }

std::string Md5HexLower(std::string_view data) { return Hex(data, "0123456789abcdef"); }

}  // namespace engine
