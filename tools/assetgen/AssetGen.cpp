// Generates the game's textures and sounds: the four sky stages, the surface textures,
// the sky and atmosphere materials, the sound effects and the background track.
// Usage: skyperch_assetgen <assets/Resources>
#include <cstdio>
#include <fstream>

#include "Sounds.h"
#include "Textures.h"

namespace {

bool WriteText(const std::filesystem::path& file, const char* text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file);
  out << text;
  return static_cast<bool>(out);
}

// The sky starts on stages A and B; the game swaps the sets as the builder climbs.
constexpr const char* kSkyMaterial = R"({
  "shader": "Skybox/Blended",
  "textures": {
    "_FrontTex": "SkyBox/A/Front", "_BackTex": "SkyBox/A/Back", "_LeftTex": "SkyBox/A/Left",
    "_RightTex": "SkyBox/A/Right", "_DownTex": "SkyBox/A/Down",
    "_FrontTex2": "SkyBox/B/Front", "_BackTex2": "SkyBox/B/Back", "_LeftTex2": "SkyBox/B/Left",
    "_RightTex2": "SkyBox/B/Right", "_DownTex2": "SkyBox/B/Down"
  },
  "floats": { "_Blend": 0 }
}
)";

constexpr const char* kAtmosphereMaterial = R"({
  "shader": "Atmosphere",
  "color": [0.55, 0.75, 1.0, 0.55],
  "floats": { "_FresnelPow": 1.3, "_FresnelPow2": 5 }
}
)";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <assets/Resources>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  bool ok = assetgen::WriteSky(root);
  ok &= assetgen::WriteSurfaces(root);
  ok &= WriteText(root / "SkyBox" / "SkyBox.mat", kSkyMaterial);
  ok &= WriteText(root / "SkyBox" / "Aerosphere.mat", kAtmosphereMaterial);
  ok &= assetgen::WriteSounds(root);
  if (!ok) {
    std::fprintf(stderr, "some assets could not be written under %s\n", root.c_str());
    return 1;
  }
  std::printf("assets written under %s\n", root.c_str());
  return 0;
}
