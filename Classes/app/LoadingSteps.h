#pragma once
// The forty loading steps the loading scene runs one per frame (steps 0 to
// 39): the shared atlases, the data tables, the physics shapes, the effect
// preloads, the particle definitions and the armature exports, cut into
// pieces of roughly equal cost so the logo keeps moving while they load.
// Steps never fail: missing files are logged by their loaders.
#include <string>
#include <vector>

constexpr int kLoadingStepCount = 40;

/// Runs step `step` (0..39); other numbers do nothing.
void runLoadingStep(int step);

/// The core tables the battle cannot run without (fish kinds, fish paths,
/// physics shapes) that loaded nothing, by file name in loading order; step 0
/// starts the list afresh.
const std::vector<std::string>& damagedCoreTables();
