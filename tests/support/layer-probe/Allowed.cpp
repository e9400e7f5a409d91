// A world file may use the hub and the data service below it.
#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"

int ProbeLevel() { return game::MainManager::Instance().GetLevel(); }
