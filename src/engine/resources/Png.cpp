/*
 * Converts between PNG bytes and RGBA8 textures with libpng's simplified API. Decode reads the
 * header, checks the size and only then creates the texture and fills it; ReadFile is the same for
 * a file on disk. Encode goes the other way, and WriteFile passes its result to AtomicFile.
 */
#include "engine/resources/Png.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/store/AtomicFile.h"

namespace engine::png {

namespace {

constexpr png_uint_32 kMaxSide = 8192;
// 16,777,216 pixels: 4096x4096 just fits, while 8192x8192 keeps to the side limit and is still
// refused.
constexpr std::uint64_t kMaxPixels = 16u << 20;

std::shared_ptr<Texture> Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return nullptr;
}

}  // namespace

std::shared_ptr<Texture> Decode(const std::string& bytes, std::string name, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return Fail(error, std::string("not a PNG: ") + image.message);
  if (image.width < 1 || image.height < 1 || image.width > kMaxSide || image.height > kMaxSide ||
      static_cast<std::uint64_t>(image.width) * image.height > kMaxPixels) {
    // Decoding stops here before png_image_finish_read, so what the header read allocated has to
    // be released by hand.
    png_image_free(&image);
    return Fail(error, "size " + std::to_string(image.width) + "x" + std::to_string(image.height) + " is out of range");
  }
  image.format = PNG_FORMAT_RGBA;
  auto t = Texture::Create(static_cast<int>(image.width), static_cast<int>(image.height), std::move(name));
  // A row stride of 0 means tightly packed rows, top row first, which is how rgba is laid out.
  if (!png_image_finish_read(&image, nullptr, t->rgba.data(), 0, nullptr)) {
    const std::string why = image.message;
    png_image_free(&image);
    return Fail(error, "damaged: " + why);
  }
  t->Touch();
  return t;
}

std::shared_ptr<Texture> Placeholder(std::string name) {
  auto t = Texture::Create(1, 1, std::move(name));
  t->Touch();
  return t;
}

// A file that cannot be opened and one that does not decode both give nullptr, with no reason
// passed on. The texture is named after the file, so "a/put.png" becomes "put".
std::shared_ptr<Texture> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream ss;
  ss << in.rdbuf();
  return Decode(ss.str(), path.stem().string());
}

std::string Encode(const Texture& texture) {
  // A texture made by Texture::Later may not have its pixels yet, so they are requested before
  // rgba is read.
  texture.EnsurePixels();
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(texture.width);
  image.height = static_cast<png_uint_32>(texture.height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer, the first call only works out the size needed; the second writes into a buffer
  // of that size and sets size to the bytes really used.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, texture.rgba.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, texture.rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

bool WriteFile(const Texture& texture, const std::filesystem::path& path) {
  const std::string bytes = Encode(texture);
  if (bytes.empty()) return false;
  // A kill while a picture is written must not leave a torn one that later fails to load.
  return AtomicFile::Write(path, bytes);
}

}  // namespace engine::png
