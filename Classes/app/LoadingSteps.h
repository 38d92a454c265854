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

/// Whether step `step` loads only what the battle needs and the title does
/// not: the sound effects, the battle's own atlases and armature exports. A
/// browser fetches those after the title shows (kelp/platform/LateContent.h),
/// so its loading scene leaves these steps to the title.
bool isBattleContentStep(int step);

/// The steps the loading scene left for later, in order (deferLoadingStep);
/// taking them empties the list.
void deferLoadingStep(int step);
std::vector<int> takeDeferredLoadingSteps();

/// The core tables the battle cannot run without (fish kinds, fish paths,
/// physics shapes) that loaded nothing, by file name in loading order; step 0
/// starts the list afresh.
const std::vector<std::string>& damagedCoreTables();
