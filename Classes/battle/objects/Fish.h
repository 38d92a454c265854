#pragma once
// The ordinary fish: a sprite from the layer's atlases that plays its swim
// animation and runs its path, both wrapped in speed actions so the status can
// hurry or slow it without restarting either.
//
// Art orientation: swim frames face left and are drawn belly up. The sprite is
// rotated to the heading (180 while swimming right), which turns the belly
// down, and flipped vertically while the heading is within 90 degrees of 0
// (swimming left), which turns it down there too.
#include "battle/objects/BaseFish.h"
#include "kelp/base/Ref.h"

namespace kelp {
class Sprite;
class Speed;
} // namespace kelp

class Fish : public BaseFish {
public:
    /// Action tags on the fish sprite.
    static constexpr int TAG_PATH = 1;
    static constexpr int TAG_SWIM = 2;

    /// Title-screen fish: frames "%d_S_N_S_%02d.png", three of them.
    Fish(kelp::Layer* layer, FishInfo* info, FishPath* path, float offsetX, float offsetY);
    /// Shoal fish: display type = kind.
    Fish(kelp::Layer* layer, FishInfo* info, FishPath* path, float offsetX, float offsetY, int value);
    /// Display type 11 makes a gold-coin fish (with its turning ring).
    Fish(kelp::Layer* layer, FishInfo* info, FishPath* path, float offsetX, float offsetY, int value, int displayType);
    /// Fish groups pass groupFish = true: half the speed factor.
    Fish(kelp::Layer* layer, FishInfo* info, FishPath* path, float offsetX, float offsetY, int value, int displayType,
         bool groupFish);
    ~Fish() override;

    /// Whether a fish of this kind can be built: the kind exists and its first
    /// (swim) animation has frames. Spawners check this, log and skip.
    static bool canCreate(const FishInfo* info);

    void gameObjectUpdate(float dt) override;
    void setFishStatus(FishStatus status) override;
    /// Moves the fish `pathSeconds` along its path at once, turned the way it
    /// swims there; before its body is made (a shoal that starts in view).
    void swimAhead(float pathSeconds);
    void playCatchAnimation() override;
    kelp::Vec2 getPosition() const override;
    float getHeight() const override;
    void onCatchAnimationEnd() override;

    kelp::Sprite* getSprite() const { return m_sprite.get(); }
    kelp::Sprite* getRing() const { return m_ring.get(); }
    kelp::Speed* getSwimSpeedAction() const { return m_swimSpeed.get(); }
    kelp::Speed* getPathSpeedAction() const { return m_pathSpeed.get(); }
    bool isTitleFish() const { return m_titleFish; }
    float getSpeedFactor() const { return m_speedFactor; }

    /// Path speed for a status (the kind's speed enters while swimming).
    float pathSpeedFor(FishStatus status) const;
    /// Swim-animation speed for a status.
    float swimSpeedFor(FishStatus status) const;

private:
    void build(int displayType, bool groupFish, bool titleFish);
    /// The flip and rotation rule of the heading.
    void applyHeading();

    kelp::RefPtr<kelp::Sprite> m_sprite;
    kelp::RefPtr<kelp::Sprite> m_ring;
    kelp::RefPtr<kelp::Speed> m_swimSpeed;
    kelp::RefPtr<kelp::Speed> m_pathSpeed;
    kelp::RefPtr<kelp::Speed> m_pathSpeed2; ///< always none for an ordinary fish
    bool m_titleFish = false;
    float m_baseAnimSpeed = 0.9f;
    float m_speedFactor = 2.0f;
};
