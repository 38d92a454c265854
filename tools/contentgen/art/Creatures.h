#pragma once
// Painters for the kinds that are not built like a fish: the manta and the
// top-view bosses (crab, octopus, sea dragon, turtle) and the treasure chest.
// Each faces left; top views are symmetric about the travel axis, so the
// game's vertical flip leaves them unchanged.
#include "art/Fish.h"

namespace contentgen::art {

Image paintCreature(const FishSpec& spec, int frame, bool bellyUp);

} // namespace contentgen::art
