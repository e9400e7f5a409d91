// The UI icons, drawn from signed-distance shapes with smooth edges: coin, star, gear,
// trophy, envelope, stairs, rocket, camera, cross, lock, note, speaker, worker, hammer,
// film, ten floors, and the disaster pictures in their three uses.
#pragma once

#include <filesystem>

namespace uigen {

// Writes UI/<Name>.png and Panel/Disaster/<A|B|C|D><1|2|3>.png under root.
bool WriteIcons(const std::filesystem::path& root);

}  // namespace uigen
