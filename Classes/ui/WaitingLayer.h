#pragma once
// The busy indicator: a dimming layer with a looping 12-frame animation
// ("Images/Waiting/Loading_01.png" .. "_12.png", 0.1 s each). It claims
// every touch and answers Back with a log line only.
#include "kelp/scene/Layer.h"

namespace kelp {
class Event;
class Sprite;
class Touch;
enum class KeyCode;
} // namespace kelp

class WaitingLayer : public kelp::LayerColor {
public:
    static WaitingLayer* create();
    bool init() override;

    /// Logs "back handle by Waiting Layer".
    virtual void keyBackClicked2();
    virtual void onKeyReleased(kelp::KeyCode code, kelp::Event* event);
    /// Logs "touch handle by Waiting Layer" and claims the touch.
    virtual bool onTouchBegan(kelp::Touch* touch, kelp::Event* event);

    /// The animated picture (null when its first image is missing).
    kelp::Sprite* getSprite() const { return sprite_; }

protected:
    void initResource() {}
    void initGUI();

    kelp::Sprite* sprite_ = nullptr; // child
};
