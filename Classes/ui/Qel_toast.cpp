/*
 * Shows short notices over the running scene and keeps those on screen in one static list, oldest
 * first. show() raises the earlier toasts, builds the new one, starts its close timer and slide,
 * and appends it to the list. A toast leaves the list either through its own timer or through
 * destroyAll(), and whichever takes it out also gives up the list's reference.
 */
#include "ui/Qel_toast.h"

#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Scene.h"
#include "kelp/ui/Label.h"

#include <algorithm>
#include <cstring>

std::vector<Qel_toast*> Qel_toast::runningToastList;

void Qel_toast::show(const char* text) {
    if (!text) return;
    show(text, static_cast<int>(std::strlen(text)));
}

void Qel_toast::show(const char* text, int length) {
    if (!text) return;
    kelp::Scene* scene = kelp::Director::getInstance()->getRunningScene();
    if (!scene) return;

    if (!runningToastList.empty()) {
        Qel_toast* newest = runningToastList.back();
        // With the newest at rest at y 28 the gap is 28 + 2 - 28 = 2: it is raised to 30 and
        // slides on to 58, while the new toast ends at 28, which is 30 lower. A gap of zero or
        // less means there is already room, and nobody moves.
        const int gap = static_cast<int>(static_cast<float>(newest->stepHeight + kSpacing) - newest->getPositionY());
        if (gap > 0) {
            for (Qel_toast* toast : runningToastList) {
                toast->setPosition(toast->getPositionX(), toast->getPositionY() + static_cast<float>(gap));
                toast->MoveUp();
            }
        }
    }

    // The creator's reference becomes the running list's reference.
    auto* toast = new Qel_toast();
    if (!toast->init(text, length)) {
        // Plain delete is right here: the toast has not yet been given to the scene or the list.
        delete toast;
        return;
    }
    scene->addChild(toast, kZOrder);
    toast->scheduleOnce(&Qel_toast::closeToastSchedule, kLifeTime);
    toast->MoveUp();
    runningToastList.push_back(toast);
}

void Qel_toast::destroyAll() {
    std::vector<Qel_toast*> toasts;
    // Emptying the shared list first means the loop walks a private copy that no change to
    // runningToastList can disturb.
    toasts.swap(runningToastList);
    for (Qel_toast* toast : toasts) {
        toast->removeFromParentAndCleanup(true);
        toast->release();
    }
}

bool Qel_toast::init(const char* text, int) {
    if (!kelp::Layer::init()) return false;
    const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
    const float barWidth = win.width * 0.5f + 80.0f;
    // The bar hangs from this height by its top edge: in a 960 by 640 view it is 560 wide and
    // spans y 392 to 420 before the slide.
    const float barTop = win.height * 0.5f + 100.0f;

    kelp::Label* label = kelp::Label::createWithSystemFont(text ? text : "", "DroidSansFallback", 16, kelp::Size::ZERO,
                                                           kelp::TextHAlignment::CENTER, kelp::TextVAlignment::TOP);
    if (!label) return false;
    label->setAnchorPoint(kelp::Vec2(0.5f, 0.0f));
    label->setPosition(kelp::Vec2(barWidth * 0.5f, 4.0f));

    kelp::Node* background = kelp::Scale9Sprite::createWithSpriteFrameName("bg_edit.png");
    if (background) {
        background->setContentSize(kelp::Size(barWidth, static_cast<float>(kBarHeight)));
        background->setOpacity(100);
    } else {
        // Without the bar's frame the text is still worth showing where the bar would be.
        kelp::log("Qel_toast: frame bg_edit.png missing, showing the text alone");
        background = kelp::Node::create();
        background->setContentSize(kelp::Size(barWidth, static_cast<float>(kBarHeight)));
    }
    background->setAnchorPoint(kelp::Vec2(0.5f, 1.0f));
    background->setPosition(kelp::Vec2(win.width * 0.5f, barTop));
    background->addChild(label, 1);
    addChild(background, 1, kBackgroundTag);
    stepHeight = kBarHeight;
    return true;
}

void Qel_toast::MoveUp() {
    runAction(kelp::Sequence::create(kelp::MoveBy::create(kSlideTime, kelp::Vec2(0, static_cast<float>(stepHeight))),
                                     kelp::CallFunc::create([this] { MoveEnd(); }), nullptr));
}

void Qel_toast::closeToastSchedule(float) {
    auto it = std::find(runningToastList.begin(), runningToastList.end(), this);
    // A toast no longer listed has had its reference given up already, so it must not be released
    // again.
    if (it == runningToastList.end()) return;
    runningToastList.erase(it);
    removeFromParentAndCleanup(true);
    // Not release(): this runs inside our own timer, which must not outlive us.
    autorelease();
}
