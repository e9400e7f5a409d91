// A world file may not reach the interface above it.
#include "game/ui/UIManager.h"

void ProbeTips() { game::UIManager::Instance().ShowTips("probe"); }
