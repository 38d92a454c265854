/*
 * Dims the whole visible area and listens for the Back key and for changes of the visible size.
 * Back travels from the keyboard listener through onKeyReleased() and keyBackClicked2() to
 * onKeyBackClicked(), and since these are virtual a dialog can step in at any stage. A touch
 * handed to onTouchBegan() is claimed after the optional call-back has run.
 */
#include "ui/MaskLayer.h"

#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/KeyCode.h"

MaskLayer* MaskLayer::create() {
    auto* layer = new MaskLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool MaskLayer::init() {
    const kelp::Size size = kelp::Director::getInstance()->getVisibleSize();
    if (!initWithColor(kelp::Color4B(0, 0, 0, 150), size.width, size.height)) return false;
    touchBackFunc = nullptr;
    auto* keys = kelp::EventListenerKeyboard::create();
    // The lambda holds a bare this, so the listener is registered on this same layer.
    keys->onKeyReleased = [this](kelp::KeyCode code, kelp::Event* event) { onKeyReleased(code, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        kelp::EventListenerCustom::create(kelp::Director::EVENT_VISIBLE_SIZE_CHANGED,
                                          [this](kelp::EventCustom*) {
                                              // The size is read afresh and the mask resized
                                              // first, so an onWindowResized() override can lay
                                              // out against the new dimensions.
                                              const kelp::Size now = kelp::Director::getInstance()->getVisibleSize();
                                              changeWidthAndHeight(now.width, now.height);
                                              onWindowResized();
                                          }),
        this);
    return true;
}

void MaskLayer::onKeyReleased(kelp::KeyCode code, kelp::Event*) {
    if (code == kelp::KeyCode::KEY_BACK) keyBackClicked2();
}

void MaskLayer::keyBackClicked2() {
    onKeyBackClicked();
    kelp::log("back handle by Mask Layer");
}

void MaskLayer::onKeyBackClicked() { kelp::log("back handle by Mask Layer"); }

bool MaskLayer::onTouchBegan(kelp::Touch*, kelp::Event*) {
    kelp::log("touch handle by Mask Layer");
    // Needs both a function and a parent; the touch is claimed either way.
    if (touchBackFunc && getParent()) touchBackFunc(getParent());
    return true;
}
