#pragma once
// The skill bar's widgets (SkillBar): per skill slot its button, cooldown
// and running overlays, time plate and label, the rings of skills 2 and 3,
// the gift icons and the snipe layer. All null until the buttons are built;
// pointers are children of the battle layer or its HUD node, not owned here,
// but for the open snipe layer, which the bar holds one reference to.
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

    /// A laser asked for while the last beam is still out: it charges next.
    bool laserPending = false;
    /// The coin rush's looping sound while it plays (-1 = none).
    int coinBoostSoundId = -1;
};
