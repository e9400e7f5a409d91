// Loaded resources other than templates: textures, materials, sound clips and raw files.
#pragma once

#include <cstdint>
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
  void Fill(Color c);
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  void Touch() { ++revision; }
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
