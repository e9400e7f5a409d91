// PNG reading and writing through libpng.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Assets.h"

namespace engine::png {

// Nullptr for anything but a sound PNG of at most 8192 pixels a side and 16 M pixels in all
// (checked before the pixels are allocated); `error`, when given, says what is wrong.
std::shared_ptr<Texture> Decode(const std::string& bytes, std::string name = {}, std::string* error = nullptr);
// What stands in for a damaged picture: one white pixel.
std::shared_ptr<Texture> Placeholder(std::string name = {});
std::shared_ptr<Texture> ReadFile(const std::filesystem::path& path);
// Encodes RGBA8 pixels, top row first. Empty on failure.
std::string Encode(const Texture& texture);
bool WriteFile(const Texture& texture, const std::filesystem::path& path);

}  // namespace engine::png
