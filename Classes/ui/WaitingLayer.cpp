/*
 * Holds input back behind a dimmed screen while a loading animation loops. create() runs init(),
 * which makes the dimming colour, then the picture and its animation, then the key and touch
 * listeners. Both listeners forward to virtual handlers, so a subclass can change the response
 * without registering its own. Nothing here ends the wait: the code that adds the layer has to
 * remove it.
 */
#include "ui/WaitingLayer.h"

#include "media/ResourceCache.h"

#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/KeyCode.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrame.h"
#include "kelp/textures/Texture2D.h"

#include <cstdio>

namespace {
constexpr int kFrameCount = 12;
constexpr float kFrameDelay = 0.1f;
} // namespace

WaitingLayer* WaitingLayer::create() {
    auto* layer = new WaitingLayer();
    // The layer is handed to the autorelease pool on success, so the caller must add it to a
    // parent or retain it. A failed init() is deleted here.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool WaitingLayer::init() {
    const kelp::Size size = kelp::Director::getInstance()->getVisibleSize();
    if (!initWithColor(kelp::Color4B(0, 0, 0, 150), size.width, size.height)) return false;
    initResource();
    initGUI();
    auto* keys = kelp::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](kelp::KeyCode code, kelp::Event* event) { onKeyReleased(code, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    // A busy screen must not let taps through to the screen that is busy.
    auto* touches = kelp::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](kelp::Touch* touch, kelp::Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
    return true;
}

void WaitingLayer::initGUI() {
    ResourceCache* resources = ResourceCache::sharedReourceCache();
    sprite_ = resources->getSpriteByFilename("Images/Waiting/Loading_01.png");
    // Without the first picture there is no sprite to animate, but init() still succeeds and the
    // layer blocks touches.
    if (!sprite_) return;
    sprite_->setPosition(kelp::Vec2(400, 240));
    addChild(sprite_);

    std::vector<kelp::SpriteFrame*> frames;
    for (int i = 1; i <= kFrameCount; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Images/Waiting/Loading_%02d.png", i);
        kelp::Texture2D* texture = resources->getImageByFilename(name);
        // A missing picture is left out of the loop: with 11 of 12 found, one round takes 1.1 s
        // instead of 1.2 s.
        if (!texture) continue;
        const kelp::Rect whole(0, 0, texture->getContentSize().width, texture->getContentSize().height);
        frames.push_back(kelp::SpriteFrame::createWithTexture(texture, whole));
    }
    if (frames.empty()) return;
    kelp::Animation* animation = kelp::Animation::createWithSpriteFrames(frames, kFrameDelay);
    sprite_->runAction(kelp::RepeatForever::create(kelp::Animate::create(animation)));
}

void WaitingLayer::onKeyReleased(kelp::KeyCode code, kelp::Event*) {
    if (code == kelp::KeyCode::KEY_BACK) keyBackClicked2();
}

void WaitingLayer::keyBackClicked2() { kelp::log("back handle by Waiting Layer"); }

bool WaitingLayer::onTouchBegan(kelp::Touch*, kelp::Event*) {
    kelp::log("touch handle by Waiting Layer");
    // True claims the touch, and with the swallowing set in init() that stops it here.
    return true;
}
