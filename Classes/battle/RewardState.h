#pragma once
// The rewards' state (Rewards): the time stamp's timer, the away time
// measured at the first frame (-1 while none), whether the award was taken,
// its gold button and the award it pays.
#include "core/BigNumInfo.h"

class VoButton;
namespace kelp {
class Node;
} // namespace kelp

struct RewardState {
    float offlineCheckTimer = 0.0f;
    int awaySeconds = -1;
    bool awardTaken = false;
    VoButton* timeAwardButton = nullptr;  ///< child of the layer
    kelp::Node* timeAwardLight = nullptr; ///< its glow, while the award waits
    /// The award the offline-award dialog pays; set when it opens.
    BigNumInfo offlineAward;
};
