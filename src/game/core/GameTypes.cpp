#include "game/core/GameTypes.h"
