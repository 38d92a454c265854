#pragma once
// The offline and timed rewards' state (GameLayerRewards.cpp): the time
// stamp's timer, the away time measured at the first frame (-1 while none),
// whether the award was taken, its gold button and the award it pays.
#include "core/BigNumInfo.h"

class VoButton;

struct RewardState {
    float offlineCheckTimer = 0.0f;
    int awaySeconds = -1;
    bool awardTaken = false;
    bool offlineGuideShown = false;
    VoButton* timeAwardButton = nullptr; ///< child of the layer
    /// The award the offline-award dialog pays; set when it opens.
    BigNumInfo offlineAward;
};
