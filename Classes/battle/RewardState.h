#pragma once
// The rewards' state (Rewards): the time stamp's timer, the away time
// measured at the first frame (-1 while none), whether the award was taken,
// its gold button and the award it pays; and the one gift that waits for
// its turn while another pop-up shows.
#include "core/BigNumInfo.h"

#include <string>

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

    /// A gift handed out while another pop-up showed (kind 0: none).
    struct PendingGift {
        int kind = 0;
        std::string text;
        float autoCloseSeconds = 0.0f;
        bool hasCoins = false;
        BigNumInfo coins;
    };
    PendingGift pendingGift;
};
