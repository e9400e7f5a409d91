// The hot-update module's base for its manager: the game's one service mechanism
// (Singleton, created on first access, Init under the store's lock).
#pragma once

#include "game/core/Singleton.h"

namespace game::hotfix {

template <typename T>
using HotfixSingleton = Singleton<T>;

}  // namespace game::hotfix
