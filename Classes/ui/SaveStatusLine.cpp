/*
 * Keeps a one-line warning in step with the progress store. attachTo builds the node through
 * create and init and hangs it on a parent; init lays out the text and its strip, then starts a
 * repeating timer. Each tick runs refresh, which shows or hides both pieces, so the node stays
 * attached and ticking while nothing is visible.
 */
#include "ui/SaveStatusLine.h"

#include "progress/ProgressStore.h"

#include "kelp/app/Director.h"
#include "kelp/scene/DrawNode.h"
#include "kelp/ui/Label.h"

namespace {
constexpr int kTag = 0x5a7e;
}

SaveStatusLine* SaveStatusLine::create() {
    auto* line = new SaveStatusLine();
    if (!line->init()) {
        delete line;
        return nullptr;
    }
    line->autorelease();
    return line;
}

void SaveStatusLine::attachTo(kelp::Node* parent) {
    // The tag marks a parent that already has a line, so a repeated call adds no second one.
    if (!parent || parent->getChildByTag(kTag)) return;
    if (SaveStatusLine* line = create()) parent->addChild(line, kZOrder, kTag);
}

bool SaveStatusLine::init() {
    if (!kelp::Node::init()) return false;
    label_ = kelp::Label::createWithSystemFont(kText, "DroidSansFallback", 16, kelp::Size::ZERO,
                                               kelp::TextHAlignment::CENTER, kelp::TextVAlignment::BOTTOM);
    if (!label_) return false;
    // The foot of the visible area, over everything, in every window shape.
    const kelp::Director* director = kelp::Director::getInstance();
    const kelp::Vec2 origin = director->getVisibleOrigin();
    const kelp::Size visible = director->getVisibleSize();
    label_->setAnchorPoint(kelp::Vec2(0.5f, 0.0f));
    label_->setPosition(kelp::Vec2(origin.x + visible.width * 0.5f, origin.y + 6.0f));
    label_->setColor(kelp::Color3B(255, 220, 90));
    // A dark strip behind it keeps it readable over the sea and the menus.
    strip_ = kelp::DrawNode::create();
    const float w = label_->getContentSize().width + 24.0f;
    const float h = label_->getContentSize().height + 6.0f;
    const kelp::Vec2 at = label_->getPosition();
    // With the origin at 0, a 500 x 20 label stands on y = 6 and its strip is 524 x 26, from y = 3
    // to 29.
    strip_->drawSolidRect(kelp::Vec2(at.x - w * 0.5f, at.y - 3.0f), kelp::Vec2(at.x + w * 0.5f, at.y - 3.0f + h),
                          kelp::Color4F(0.0f, 0.0f, 0.0f, 0.6f));
    addChild(strip_);
    addChild(label_);
    // Asked once before the timer's first tick, or a healthy save would still show the warning for
    // half a second.
    refresh();
    schedule(&SaveStatusLine::refresh, kCheckInterval);
    return true;
}

bool SaveStatusLine::isShowing() const { return label_ && label_->isVisible(); }

void SaveStatusLine::refresh(float) {
    const bool show = !ProgressStore::get().writesReachTheFile();
    if (label_) label_->setVisible(show);
    if (strip_) strip_->setVisible(show);
}
