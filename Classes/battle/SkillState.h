#pragma once
// The battle skills' widgets (GameLayerSkills.cpp): per skill slot its
// button, cooldown and running overlays, time plate and label, the rings of
// skills 2 and 3, the gift icons and the snipe layer. All null until the
// skills are built; pointers are children of the layer, not owned here, but
// for the open snipe layer, which the battle holds one reference to.
#include <set>

class b2Body;
namespace kelp {
class MenuItem;
class ProgressTimer;
class Sprite;
} // namespace kelp
class SnipeLayer;
class VoLableTTF;

struct SkillState {
    static constexpr int kSlots = 4;

    kelp::MenuItem* skillButtons[kSlots] = {nullptr, nullptr, nullptr, nullptr};
    kelp::ProgressTimer* cdOverlays[kSlots] = {nullptr, nullptr, nullptr, nullptr};
    kelp::ProgressTimer* continueOverlays[kSlots] = {nullptr, nullptr, nullptr, nullptr};
    kelp::Sprite* timeBackgrounds[kSlots] = {nullptr, nullptr, nullptr, nullptr};
    VoLableTTF* timeLabels[kSlots] = {nullptr, nullptr, nullptr, nullptr};
    kelp::Sprite* skill2Ring = nullptr;
    kelp::Sprite* skill3Ring = nullptr;
    kelp::Sprite* laserGiftIcon = nullptr;
    kelp::Sprite* snipeGiftIcon = nullptr;
    SnipeLayer* snipeLayer = nullptr;

    /// Bodies touching the laser's beam before this frame's world step, and
    /// those it has hit in the step: each is hit once per entry.
    std::set<const b2Body*> laserInside;
    /// A laser asked for while the last beam is still out: it charges next.
    bool laserPending = false;
    /// The coin rush's looping sound while it plays (-1 = none).
    int coinBoostSoundId = -1;
};
