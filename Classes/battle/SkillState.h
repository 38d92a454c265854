#pragma once
// The battle skills' widgets (GameLayerSkills.cpp): per skill slot its
// button, cooldown and running overlays, time plate and label, the rings of
// skills 2 and 3, the gift icons and the snipe layer. All null until the
// skills are built; pointers are children of the layer, not owned here.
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
};
