// Connects the resource services to the hooks other subsystems expose: the text effect's
// pack loader (the start-up loader, through HotFixManager) and the platform facade's
// analytics table look-up (BinDataReader). The executable calls it once at start-up.
#pragma once

namespace game {

void InstallResourceHooks();
// Empties the hooks again (tests).
void RemoveResourceHooks();

}  // namespace game
