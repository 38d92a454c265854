#pragma once
// The game's name as the engine uses it: the window title, the save folder
// ($XDG_DATA_HOME/deepshot), the installed content (PREFIX/share/deepshot)
// and the environment variables (DEEPSHOT_DATA_DIR, DEEPSHOT_RESOURCES,
// DEEPSHOT_AUDIO). Every program of the game calls useGameProduct() first.
#include "kelp/base/Product.h"

kelp::Product gameProduct();
void useGameProduct();
