/*
 * Pausing is kept in two places, the director's pause and a tagged child of the running scene;
 * show() sets both and goOn() clears both. No pointer to the notice is stored: getCurrent() finds
 * it by tag. Its texts hang on one content node, so place() can centre and scale them together, at
 * init and on each resize.
 */
#include "ui/PausedLayer.h"

#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/input/Event.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/KeyCode.h"
#include "kelp/scene/Scene.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/ui/Label.h"

#include <algorithm>

namespace {

constexpr float kDesignHeight = 540.0f;

} // namespace

PausedLayer* PausedLayer::getCurrent() {
    kelp::Scene* scene = kelp::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<PausedLayer*>(scene->getChildByTag(kTag)) : nullptr;
}

void PausedLayer::show() {
    kelp::Director* director = kelp::Director::getInstance();
    director->pause();
    kelp::Scene* scene = director->getRunningScene();
    // The director is already paused here, so the tick is held even without a scene, and a second
    // call adds no second notice.
    if (!scene || getCurrent()) return;
    auto* layer = new PausedLayer();
    if (!layer->init()) {
        delete layer;
        return;
    }
    layer->autorelease();
    scene->addChild(layer, kZ, kTag);
    kelp::log("paused");
}

void PausedLayer::goOn() {
    if (PausedLayer* layer = getCurrent()) layer->removeFromParentAndCleanup(true);
    // Runs even when no notice was found, because show() can pause without adding one.
    kelp::Director::getInstance()->resume();
}

bool PausedLayer::init() {
    if (!MaskLayer::init()) return false;
    auto* touches = kelp::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    // Claiming the touch is what brings its end to the handler below.
    touches->onTouchBegan = [](kelp::Touch*, kelp::Event*) { return true; };
    // Goes on when the tap ends, so the lifting finger reaches nothing beneath.
    touches->onTouchEnded = [](kelp::Touch*, kelp::Event*) { goOn(); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    content = kelp::Node::create();
    addChild(content);
    // Before the loading steps have put the art in place (the logo screen),
    // the same words in the system font.
    auto piece = [this](const char* frame, const char* words, float size, float y) {
        kelp::Node* n = nullptr;
        if (kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame))
            n = kelp::Sprite::createWithSpriteFrameName(frame);
        else
            n = kelp::Label::createWithSystemFont(words, "DroidSansFallback", size);
        if (!n) return;
        // Offsets are from the content node's origin, which place() puts mid-window.
        n->setPosition(0, y);
        content->addChild(n);
    };
    piece("paused.png", "PAUSED", 56, 30);
    piece("goon.png", "Tap to go on", 28, -60);
    place();
    return true;
}

void PausedLayer::place() {
    const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
    content->setPosition(win.width / 2, win.height / 2);
    // Only ever shrinks: a window 270 high gives 0.5, one 1080 high stays at 1.
    content->setScale(std::min(1.0f, win.height / kDesignHeight));
}

void PausedLayer::onWindowResized() { place(); }

void PausedLayer::onKeyReleased(kelp::KeyCode code, kelp::Event* event) {
    if (code != kelp::KeyCode::KEY_BACK) return;
    if (event) event->stopPropagation();
    goOn();
}
