// The generated sounds: short effects under Audio/Sound and a calm looping background
// track at Audio/BGM/BGM, as 16-bit mono WAV files.
#pragma once

#include <filesystem>

namespace assetgen {

bool WriteSounds(const std::filesystem::path& root);

}  // namespace assetgen
