/*
 * Gives screens shared behaviour: a delayed Back key, a modal touch answer, and child slots for a
 * waiting layer, a modal layer and a pop window. A slot's content is found by tag, so a slot
 * counts as shown exactly while a child with its tag exists. Back travels from onKeyReleased()
 * through keyBackClicked2() to onKeyBackClicked(), which only logs here.
 */
#include "ui/BaseLayer.h"

#include "ui/WaitingLayer.h"

#include "core/TextUtil.h"
#include "media/SoundManager.h"

#include "kelp/base/Log.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/KeyCode.h"

BaseLayer* BaseLayer::create() {
    auto* layer = new BaseLayer();
    if (layer->init()) {
        // Only a layer that passed init() goes to the autorelease pool; a failed one is deleted
        // directly, and doing both would free it twice.
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool BaseLayer::init() {
    if (!kelp::Layer::init()) return false;
    auto* keys = kelp::EventListenerKeyboard::create();
    // The lambda holds a raw this, so the listener must not outlive the layer.
    keys->onKeyReleased = [this](kelp::KeyCode code, kelp::Event* event) { onKeyReleased(code, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    backKeyEnabled = false;
    modal = false;
    okTarget = nullptr;
    okSelector = nullptr;
    waitingTarget = nullptr;
    waitingSelector = nullptr;
    // Back is ignored until this timer fires and sets backKeyEnabled.
    schedule(&BaseLayer::_enableBackKeyTimer, kBackKeyDelay);
    return true;
}

void BaseLayer::_enableBackKeyTimer(float) {
    unschedule(&BaseLayer::_enableBackKeyTimer);
    backKeyEnabled = true;
}

void BaseLayer::onKeyReleased(kelp::KeyCode code, kelp::Event*) {
    // The delay gates subclasses that take Back in keyBackClicked2 as well.
    if (code == kelp::KeyCode::KEY_BACK && backKeyEnabled) keyBackClicked2();
}

void BaseLayer::keyBackClicked2() {
    // Tested again because this method can also be called without passing through onKeyReleased().
    if (backKeyEnabled) onKeyBackClicked();
}

void BaseLayer::onKeyBackClicked() { kelp::log("back handle by Base Layer"); }

bool BaseLayer::onTouchBegan(kelp::Touch*, kelp::Event*) { return modal; }

void BaseLayer::showWaiting(int, kelp::Ref* target, Selector selector) {
    // Clearing the slot first leaves one waiting layer after repeated calls. The target and
    // selector are stored even when WaitingLayer::create() gives null.
    removeChildByTag(kWaitingTag, true);
    if (WaitingLayer* waiting = WaitingLayer::create()) addChild(waiting, kSlotZOrder, kWaitingTag);
    waitingTarget = target;
    waitingSelector = selector;
}

void BaseLayer::hideWaiting() { removeChildByTag(kWaitingTag, true); }
bool BaseLayer::isShowWaiting() const { return getChildByTag(kWaitingTag) != nullptr; }

void BaseLayer::showModalLayer(kelp::Node* layer) {
    // Runs for a null layer too, so passing null just empties the slot.
    removeChildByTag(kModalTag, true);
    if (layer) addChild(layer, kSlotZOrder, kModalTag);
}

void BaseLayer::hideModalLayer() { removeChildByTag(kModalTag, true); }
bool BaseLayer::isShowModalLayer() const { return getChildByTag(kModalTag) != nullptr; }

void BaseLayer::showPopWindow(const char*, PopWindowStyle, kelp::Ref*, Selector) {}

void BaseLayer::hidePopWindow() { removeChildByTag(kPopWindowTag, true); }
bool BaseLayer::isShowPopWindow() const { return getChildByTag(kPopWindowTag) != nullptr; }

void BaseLayer::onPopWindowOkClick(kelp::Ref*) {
    SoundManager::sharedSoundManager()->playEffect("Sound/ogg/click.ogg", false);
    // Closed before the callback runs, so a window the callback opens is not removed here. The
    // callback gets this layer as its argument, not the clicked item.
    hidePopWindow();
    if (okTarget && okSelector) (okTarget->*okSelector)(this);
}

void BaseLayer::onPopWindowCancelClick(kelp::Ref*) {
    SoundManager::sharedSoundManager()->playEffect("Sound/ogg/click.ogg", false);
    hidePopWindow();
}

void BaseLayer::exitGame() {
    // This also drops a Back timer that has not fired yet, which leaves Back disabled.
    unscheduleAllCallbacks();
    ReleaseString();
}

void BaseLayer::addInputNode(kelp::TextFieldTTF* field) {
    if (field) inputNodes.push_back(field);
}

void BaseLayer::clearInputNode() { inputNodes.clear(); }

kelp::Rect BaseLayer::getNodeRect(kelp::Node* node) {
    if (!node) return kelp::Rect();
    const kelp::Size& size = node->getContentSize();
    // The origin is 0,0, so the rectangle is in the node's own space: convert a point to node
    // space before testing it.
    return kelp::Rect(0, 0, size.width, size.height);
}
