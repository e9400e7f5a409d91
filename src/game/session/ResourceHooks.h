// Connects the resource services to the seams other subsystems read: the text effect's
// pack loader (the start-up loader, through HotFixManager) and the platform facade's
// analytics table look-up (BinDataReader). The session fills them before it installs its seams.
#pragma once

namespace game {

struct GameSeams;

void FillResourceSeams(GameSeams& seams);

}  // namespace game
