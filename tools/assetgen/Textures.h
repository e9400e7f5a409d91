// The generated images: the four sky stages (five faces each, drawn from a function of
// the view direction so faces meet without seams) and the tileable surface textures.
#pragma once

#include <filesystem>

namespace assetgen {

// Writes SkyBox/<A|B|C|D>/<Front|Back|Left|Right|Down>.png under root; false on a failed write.
bool WriteSky(const std::filesystem::path& root);
// Writes Textures/<Brick|Concrete|Wood|Grass|GlassWindows>.png.
bool WriteSurfaces(const std::filesystem::path& root);

}  // namespace assetgen
