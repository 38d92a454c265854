/*
 * Builds the game's product record afresh on request and hands it to the engine.
 */
#include "app/GameProduct.h"

kelp::Product gameProduct() { return kelp::Product{"deepshot", "Deepshot", "DEEPSHOT"}; }

void useGameProduct() { kelp::setProduct(gameProduct()); }
