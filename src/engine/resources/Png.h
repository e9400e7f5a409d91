// PNG reading and writing through libpng.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Assets.h"

namespace engine::png {

std::shared_ptr<Texture> Decode(const std::string& bytes, std::string name = {});
std::shared_ptr<Texture> ReadFile(const std::filesystem::path& path);
// Encodes RGBA8 pixels, top row first. Empty on failure.
std::string Encode(const Texture& texture);
bool WriteFile(const Texture& texture, const std::filesystem::path& path);

}  // namespace engine::png
