// Loaded resources other than templates: textures, materials, sound clips and raw files.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

// RGBA8 pixels, top row first. A texture may also be a render target that the renderer
// draws into; `revision` grows whenever the pixels change, so uploads know when to refresh.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint64_t revision = 0;
  bool isRenderTarget = false;

  static std::shared_ptr<Texture> Create(int width, int height, std::string name = {});
  // A texture whose pixels stay encoded until something reads them: a picture loaded from
  // a file is decoded when first drawn (or read), so a run that draws nothing never pays.
  // decode fills the pixels (width x height x 4) and says whether it could.
  static std::shared_ptr<Texture> Later(int width, int height, std::string name,
                                        std::function<bool(std::vector<std::uint8_t>&)> decode);
  // Leaves the pixels to be filled in when next read (a render target read back from the
  // GPU only when someone reads it); replaces any fill still pending.
  void PixelsLater(std::function<bool(std::vector<std::uint8_t>&)> fill) { pending_ = std::move(fill); }
  // Decodes pending pixels; call before reading rgba directly (the members below do).
  void EnsurePixels() const;
  bool pixelsPending() const { return static_cast<bool>(pending_); }
  void Fill(Color c);
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  void Touch() { ++revision; }

 private:
  mutable std::function<bool(std::vector<std::uint8_t>&)> pending_;
};

// Shader settings of a surface: colour, main texture with tiling, and named slots
// (the sky's "_Blend", the atmosphere's "_FresnelPow").
struct Material {
  std::string name;
  std::string shader = "Lit";
  Color color = Color::White();
  std::shared_ptr<Texture> mainTexture;
  Vector2 mainTextureScale{1, 1};
  Vector2 mainTextureOffset{0, 0};
  std::map<std::string, float> floats;
  std::map<std::string, std::shared_ptr<Texture>> textures;
  std::map<std::string, Color> colors;

  float GetFloat(const std::string& key, float fallback = 0) const;
  void SetFloat(const std::string& key, float value) { floats[key] = value; }
  std::shared_ptr<Texture> GetTexture(const std::string& key) const;
  void SetTexture(const std::string& key, std::shared_ptr<Texture> t) { textures[key] = std::move(t); }
};

// Mono or stereo 16-bit samples.
struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  int channels = 1;
  std::vector<std::int16_t> samples;
  float length() const {
    return samples.empty() ? 0.0f
                           : static_cast<float>(samples.size()) / static_cast<float>(sampleRate * channels);
  }
};

// A file shipped as-is (texts, tables, JSON).
struct TextAsset {
  std::string name;
  std::string bytes;
};

}  // namespace engine
