#pragma once
// The phone-credit fish: a banknote showing its value instead of an animated
// fish. It never turns (kind 20 keeps heading 0), nets do not hurt it, and it
// is won only through the phone-credit rule of BaseFish::DealHuaFeiFish.
#include "battle/objects/BaseFish.h"
#include "kelp/base/Ref.h"

namespace kelp {
class Node;
class Sprite;
class Speed;
class LabelAtlas;
} // namespace kelp

class HuaFeiFish : public BaseFish {
public:
    static constexpr int TAG_PATH = 1;

    HuaFeiFish(kelp::Layer* layer, FishInfo* info, FishPath* path, float offsetX, float offsetY, int value, int stage,
               int creditValue);
    ~HuaFeiFish() override;

    void gameObjectUpdate(float dt) override;
    /// Path speed only: 10, kind speed x 0.5, 4 and 1 for statuses 0 to 3.
    void setFishStatus(FishStatus status) override;
    void playCatchAnimation() override;
    kelp::Vec2 getPosition() const override;
    float getHeight() const override { return 100.0f; }
    void onCatchAnimationEnd() override;

    kelp::Node* getContainer() const { return m_container.get(); }
    kelp::Sprite* getImage() const { return m_image; }
    kelp::LabelAtlas* getValueLabel() const { return m_label; }
    kelp::Speed* getPathSpeedAction() const { return m_pathSpeed.get(); }
    float pathSpeedFor(FishStatus status) const;

private:
    void build();

    kelp::Sprite* m_image = nullptr; ///< child of the container
    kelp::RefPtr<kelp::Speed> m_pathSpeed;
    kelp::LabelAtlas* m_label = nullptr;  ///< child of the container
    kelp::RefPtr<kelp::Node> m_container; ///< child of the layer; the path runs on it
};
