/*
 * Holds texture pixels, either made at once or decoded on first use, and looks up a material's
 * named settings. A texture from Later carries its size and a decoder but no pixels until
 * EnsurePixels runs; Fill, SetPixel and GetPixel call it before they touch the buffer.
 */
#include "engine/resources/Assets.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {
namespace {
// Adding 0.5 rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128. Values outside 0 to 1 are
// clamped first.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

std::shared_ptr<Texture> Texture::Create(int width, int height, std::string name) {
  auto t = std::make_shared<Texture>();
  t->name = std::move(name);
  t->width = width;
  t->height = height;
  // Every byte is 255, so a new texture is opaque white.
  t->rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
  return t;
}

std::shared_ptr<Texture> Texture::Later(int width, int height, std::string name,
                                        std::function<bool(std::vector<std::uint8_t>&)> decode) {
  auto t = std::make_shared<Texture>();
  t->name = std::move(name);
  t->width = width;
  t->height = height;
  t->pending_ = std::move(decode);
  return t;
}

void Texture::EnsurePixels() const {
  if (!pending_) return;
  const auto decode = std::move(pending_);
  // Cleared before decoding, so the decoder runs once: a call from inside it returns at once, and
  // a failure is not tried again.
  pending_ = nullptr;
  // The pixels are what the texture stands for, not part of its identity: filling them in
  // on a const texture is still reading it.
  auto& px = const_cast<std::vector<std::uint8_t>&>(rgba);
  px.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  if (!decode(px)) {
    // Wipes whatever a failed decoder had already written.
    px.assign(px.size(), 0);
    Log::Warning("texture " + name + " cannot be decoded; drawn transparent");
  }
  ++const_cast<Texture*>(this)->revision;
}

void Texture::Fill(Color c) {
  // Decoding must come first, or a picture still pending would later overwrite the fill.
  EnsurePixels();
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    rgba[i] = ToByte(c.r);
    rgba[i + 1] = ToByte(c.g);
    rgba[i + 2] = ToByte(c.b);
    rgba[i + 3] = ToByte(c.a);
  }
  Touch();
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  EnsurePixels();
  // Rows follow each other with four bytes a pixel: at width 4, pixel (1, 2) starts at (2 * 4 + 1)
  // * 4 = 36.
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  rgba[i] = ToByte(c.r);
  rgba[i + 1] = ToByte(c.g);
  rgba[i + 2] = ToByte(c.b);
  rgba[i + 3] = ToByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  EnsurePixels();
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

float Material::GetFloat(const std::string& key, float fallback) const {
  const auto it = floats.find(key);
  return it == floats.end() ? fallback : it->second;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& key) const {
  if (key == "_MainTex") return mainTexture;
  const auto it = textures.find(key);
  return it == textures.end() ? nullptr : it->second;
}

}  // namespace engine
