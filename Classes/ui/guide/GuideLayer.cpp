#include "ui/guide/GuideLayer.h"

#include "media/SoundManager.h"
#include "ui/BattleUi.h"
#include "ui/MenuHelper.h"
#include "ui/VoLableTTF.h"

#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/Touch.h"
#include "kelp/scene/ClippingNode.h"
#include "kelp/scene/DrawNode.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrame.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/ui/Menu.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr const char* kGuideAtlas = "Images/Game/Guide.plist";
constexpr int kGuideDesignWidth = 960;
constexpr int kGuideDesignHeight = 540;
constexpr int kGuideStencilPoints = 100;
constexpr int kGuideOkZ = 1078;
constexpr float kGuideBubbleGap = 10.0f;    // between the bubble and a spotlight
constexpr float kGuideBubbleTopGap = 50.0f; // the counters' strip at the top
// The mascot (132 x 104) sits under the bubble, right of its middle (the
// bubble spans 329 to 702 and 207 to 391), off its edge; room is kept to 787.
const kelp::Vec2 kGuideMascotAt(600, 153);
constexpr float kGuideGroupRight = 787.0f;
constexpr float kGuideGroupBottom = 101.0f;                // the mascot's lowest point
const kelp::Vec2 kGuideGroupPivot(329, kGuideGroupBottom); // the group's lower left
constexpr float kGuideBottomGap = 4.0f;
// The bubble's text: dark blue on the white bubble (the light blue it had read
// poorly), drawn above the pointing hand.
const kelp::Color3B kGuideTextColour(22, 74, 122);
constexpr int kGuideBubbleZ = 4;
constexpr float kGuideRingScale = 1.2f; // the outer ring, pulsing by as much again
constexpr float kGuideRingPulse = 1.2f;

// Holds no reference. create() sets it, and close() or the destructor clears it if it still points
// at that guide.
GuideLayer* s_currentGuide = nullptr;
int s_liveGuides = 0; // guide layers alive; the atlas is loaded while there is one

// One zero side is enough to mean no spotlight: 80 x 0 draws no disc, rings or hand.
bool guideHasSpotlight(const kelp::Rect& r) { return r.size.width != 0.0f && r.size.height != 0.0f; }

} // namespace

GuideLayer* GuideLayer::create(bool isModal, const kelp::Rect& focusRect, const std::string& text,
                               bool designCoordinates) {
    return create(isModal, focusRect, text, designCoordinates, false, 0);
}

GuideLayer* GuideLayer::create(bool isModal, const kelp::Rect& focusRect, const std::string& text,
                               bool designCoordinates, bool hasOkButton) {
    return create(isModal, focusRect, text, designCoordinates, hasOkButton, 0);
}

GuideLayer* GuideLayer::create(bool isModal, const kelp::Rect& focusRect, const std::string& text,
                               bool designCoordinates, bool hasOkButton, int guideKey, BattleUi* battle) {
    auto* layer = new GuideLayer();
    layer->battleUi = battle;
    if (!layer->init(isModal, focusRect, text, designCoordinates, hasOkButton, guideKey)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    // Set only after init() succeeded, so a failed guide leaves the earlier one current. A new
    // guide takes over the pointer without closing the old one.
    s_currentGuide = layer;
    return layer;
}

bool GuideLayer::init(bool modal, const kelp::Rect& rect, const std::string& text, bool designCoordinates) {
    return init(modal, rect, text, designCoordinates, false, 0);
}

bool GuideLayer::init(bool modal, const kelp::Rect& rect, const std::string& text, bool designCoordinates,
                      bool okButton) {
    return init(modal, rect, text, designCoordinates, okButton, 0);
}

bool GuideLayer::init(bool modal, const kelp::Rect& rect, const std::string& bubbleText, bool designCoordinates,
                      bool okButton, int key) {
    kelp::log("GuideLayer init");
    text = bubbleText;
    isModal = modal;
    focusRect = rect;
    hasOkButton = okButton;
    guideKey = key;
    if (!kelp::Layer::init()) return false;

    auto* touches = kelp::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](kelp::Touch* t, kelp::Event* e) { return onTouchBegan(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    if (s_liveGuides++ == 0) kelp::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kGuideAtlas);

    designCoords = designCoordinates;
    contentNode = kelp::Node::create();
    addChild(contentNode, 1);
    placeContentNode();
    initUI(focusRect, text);
    // Laid out at once for the new window, and again in the next frame, when
    // the screens beneath have followed it too (the spotlight's control may
    // have moved).
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        kelp::EventListenerCustom::create(kelp::Director::EVENT_VISIBLE_SIZE_CHANGED,
                                          [this](kelp::EventCustom*) {
                                              relayout();
                                              scheduleOnce([this](float) { relayout(); }, 0.0f, "GuideLayer.relayout");
                                          }),
        this);
    return true;
}

void GuideLayer::placeContentNode() {
    if (!designCoords) return;
    const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
    contentNode->setPosition(win.width - kGuideDesignWidth, win.height - kGuideDesignHeight);
}

void GuideLayer::setFocusSource(FocusSource source) {
    focusSource = std::move(source);
    if (!focusSource) {
        unschedule("GuideLayer.follow");
        return;
    }
    schedule(
        [this](float) {
            if (focusSource && focusSource() != focusRect) relayout();
        },
        "GuideLayer.follow");
}

kelp::Rect GuideLayer::spotOn(const kelp::Node& control, bool designCoordinates) {
    // The control's box at rest: a pressed button's bounce (its own scale)
    // would set the step following it frame by frame.
    const kelp::Size& size = control.getContentSize();
    const kelp::Vec2 corner = control.getPosition() - kelp::Vec2(control.getAnchorPoint().x * size.width,
                                                                 control.getAnchorPoint().y * size.height);
    const kelp::Node* parent = control.getParent();
    const kelp::Rect local(corner.x, corner.y, size.width, size.height);
    const kelp::Rect box = parent ? parent->getNodeToWorldTransform().apply(local) : local;
    kelp::Vec2 centre(box.getMidX(), box.getMidY());
    if (designCoordinates) {
        const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
        centre -= kelp::Vec2(win.width - kGuideDesignWidth, win.height - kGuideDesignHeight);
    }
    return kelp::Rect(centre.x, centre.y, box.size.width, box.size.height);
}

void GuideLayer::relayout() {
    if (!contentNode) return;
    if (focusSource) focusRect = focusSource();
    contentNode->removeAllChildren();
    bubbleNode = nullptr;
    hand = nullptr;
    placeContentNode();
    initUI(focusRect, text);
}

GuideLayer::~GuideLayer() {
    if (s_currentGuide == this) s_currentGuide = nullptr;
    // Only layers that got as far as loading the atlas count.
    if (contentNode && --s_liveGuides == 0)
        kelp::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kGuideAtlas);
}

kelp::Vec2 GuideLayer::bubbleOffset(const kelp::Rect& spot, bool designCoordinates, const kelp::Size& win,
                                    float clearance) {
    kelp::Vec2 at;
    // A step over the battle keeps its bubble in the middle of a tall or
    // wide window, under the counters at the top.
    if (!designCoordinates)
        at.y = std::min((win.height - kGuideDesignHeight) / 2, win.height - kGuideBubbleTopGap - 391);
    // A screen's step follows the top edge: in a window lower than the
    // design the mascot under the bubble would fall past the bottom.
    if (designCoordinates) at.y = std::max(at.y, kGuideDesignHeight - win.height + kGuideBottomGap - kGuideGroupBottom);
    if (!guideHasSpotlight(spot)) return at;
    // Never over the spotlight: slide right of it while there is room.
    const kelp::Rect bubble(329 + at.x, 207 + at.y, 373, 184);
    const float halfW = std::max(spot.size.width / 2, clearance) + kGuideBubbleGap;
    const float halfH = std::max(spot.size.height / 2, clearance) + kGuideBubbleGap;
    const kelp::Rect box(spot.origin.x - halfW, spot.origin.y - halfH, 2 * halfW, 2 * halfH);
    const float shift = box.getMaxX() - bubble.getMinX();
    if (bubble.intersectsRect(box) && kGuideGroupRight + at.x + shift <= win.width) at.x += shift;
    return at;
}

void GuideLayer::initUI(const kelp::Rect& rect, const std::string& text) {
    kelp::log("init GuideLayer finish");
    // The rings pulse out past the lit disc; the bubble keeps clear of them.
    float ringRadius = 0;
    if (kelp::SpriteFrame* ring = kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName("circle.png")) {
        ringRadius = ring->getOriginalSize().width / 2 * kGuideRingScale * kGuideRingPulse;
    }
    bubbleNode = kelp::Node::create();
    const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
    // A screen's step in a window lower than the design shrinks with the
    // screen (about the group's lower left corner), so the bubble keeps off
    // the hand above it while the mascot stays on screen.
    const float scale = designCoords ? std::min(1.0f, win.height / kGuideDesignHeight) : 1.0f;
    bubbleNode->setScale(scale);
    bubbleNode->setPosition(bubbleOffset(rect, designCoords, win, ringRadius) + kGuideGroupPivot * (1.0f - scale));
    contentNode->addChild(bubbleNode, kGuideBubbleZ);
    if (!text.empty()) {
        if (kelp::Scale9Sprite* bubble =
                kelp::Scale9Sprite::createWithSpriteFrameName("dialogBg.png", kelp::Rect(20, 42, 10, 20))) {
            bubble->setPreferredSize(kelp::Size(373, 184));
            bubble->setAnchorPoint(kelp::Vec2(0, 0));
            bubble->setPosition(329, 207);
            bubbleNode->addChild(bubble, 0);
        }
        if (kelp::Sprite* mascot = kelp::Sprite::createWithSpriteFrameName("fish.png")) {
            mascot->setPosition(kGuideMascotAt);
            bubbleNode->addChild(mascot, 0);
        }
        if (VoLableTTF* label = VoLableTTF::create(text.c_str(), "Arial", 20)) {
            label->setAnchorPoint(kelp::Vec2(0, 1));
            label->setPosition(360, 372);
            label->setTextColor(kGuideTextColour);
            label->setDimensions(300, 98);
            label->setAlignment(kelp::TextHAlignment::LEFT, kelp::TextVAlignment::TOP);
            bubbleNode->addChild(label, 3);
        }
    }

    if (guideHasSpotlight(rect)) {
        const kelp::Vec2 centre = rect.origin;
        const float radius = std::max(rect.size.width, rect.size.height) * 0.5f;
        std::vector<kelp::Vec2> disc;
        disc.reserve(kGuideStencilPoints);
        for (int i = 0; i < kGuideStencilPoints; ++i) {
            const float a = static_cast<float>(i) * 2.0f * static_cast<float>(M_PI) / kGuideStencilPoints;
            disc.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
        }
        kelp::DrawNode* stencil = kelp::DrawNode::create();
        stencil->drawSolidPoly(disc.data(), kGuideStencilPoints, kelp::Color4F(1, 1, 1, 1));
        kelp::ClippingNode* clip = kelp::ClippingNode::create(stencil);
        clip->setInverted(true);
        // The dimming covers the window wherever the content node sits.
        kelp::LayerColor* dim = kelp::LayerColor::create(kelp::Color4B(0, 0, 0, 100));
        dim->setPosition(-contentNode->getPosition());
        clip->addChild(dim);
        contentNode->addChild(clip);

        struct Ring {
            float scale;
            float pulse;
        };
        for (const Ring r : {Ring{kGuideRingScale, kGuideRingPulse}, Ring{1.0f, 1.1f}}) {
            kelp::Sprite* ring = kelp::Sprite::createWithSpriteFrameName("circle.png");
            if (!ring) continue;
            ring->setPosition(centre);
            ring->setScale(r.scale);
            kelp::ScaleBy* grow = kelp::ScaleBy::create(1.0f, r.pulse);
            ring->runAction(kelp::RepeatForever::create(kelp::Sequence::create(grow, grow->reverse(), nullptr)));
            contentNode->addChild(ring, 2);
        }

        hand = kelp::Sprite::createWithSpriteFrameName("handle.png");
        if (hand) {
            hand->setPosition(centre);
            hand->setAnchorPoint(kelp::Vec2(0, 1));
            hand->setRotation(handRotationOnScreen(contentNode->getPosition() + centre,
                                                   kelp::Director::getInstance()->getVisibleSize(),
                                                   hand->getContentSize()));
            contentNode->addChild(hand, 3);
        }
    }

    if (hasOkButton) {
        kelp::Sprite* image = kelp::Sprite::createWithSpriteFrameName("ok.png");
        if (kelp::MenuItemSprite* ok =
                image ? createMenuSprite(image, [this](kelp::Ref* s) { OnOkBtn(s); }) : nullptr) {
            ok->setAnchorPoint(kelp::Vec2(0.5f, 0));
            ok->setPosition(522, 227);
            kelp::Menu* menu = kelp::Menu::create(ok, nullptr);
            menu->setPosition(0, 0);
            bubbleNode->addChild(menu, kGuideOkZ);
        } else {
            // Without its button the step could never be closed.
            kelp::log("GuideLayer: no OK button image; the first touch closes the step");
            hasOkButton = false;
        }
    }
}

// Picks the turn by window quarter, so that the hand extends towards the middle sideways: right
// from a spot in the left half, left from one in the right half. A spot exactly on a centre line
// counts as left or upper. In a 960 x 540 window (700, 100) gives 180 and (200, 400) gives -90.
float GuideLayer::handRotation(const kelp::Vec2& spot, const kelp::Size& win) {
    const float cx = win.width / 2;
    const float cy = win.height / 2;
    if (spot.x > cx) return spot.y < cy ? 180.0f : 90.0f;
    return spot.y >= cy ? -90.0f : 0.0f;
}

float GuideLayer::handRotationOnScreen(const kelp::Vec2& spot, const kelp::Size& win, const kelp::Size& hand) {
    // The hand hangs from its fingertip (its top left corner): unturned it
    // reaches down by its height, -90 up by its width, 90 down by its
    // width, 180 up by its height.
    const float r = handRotation(spot, win);
    // Each swap flips the hand between up and down and keeps its sideways direction. For a hand
    // 100 x 120 at (200, 470) in a window 540 high, -90 would reach 570, so it becomes 0. The new
    // turn is not checked again, so a window too low for both still cuts the hand off.
    if (r == -90.0f && spot.y + hand.width > win.height) return 0.0f;
    if (r == 180.0f && spot.y + hand.height > win.height) return 90.0f;
    if (r == 0.0f && spot.y - hand.height < 0.0f) return -90.0f;
    if (r == 90.0f && spot.y - hand.width < 0.0f) return 180.0f;
    return r;
}

void GuideLayer::hide() {
    // Closes the current guide; an older one that was replaced as current stays up.
    if (s_currentGuide) s_currentGuide->close();
}

// Counts live layers rather than testing the pointer, so it can stay true after close() until the
// layer is destroyed.
bool GuideLayer::isInGuiding() { return s_liveGuides > 0; }

GuideLayer* GuideLayer::getCurrent() { return s_currentGuide; }

void GuideLayer::close() {
    // A newer guide may have become current meanwhile; its pointer must survive the closing of
    // this one.
    if (s_currentGuide == this) s_currentGuide = nullptr;
    // May drop the last reference, so callers must not touch the layer's members afterwards.
    removeFromParentAndCleanup(true);
}

void GuideLayer::OnOkBtn(kelp::Ref* /*sender*/) {
    // The battle is told first, while guideKey can still be read; after close() the layer may be
    // gone.
    if (battleUi) battleUi->GuideEnd(guideKey);
    close();
}

void GuideLayer::clickHandle(kelp::Ref* /*sender*/) {
    SoundManager::sharedSoundManager()->playEffect("Sound/ogg/click.ogg", false);
}

kelp::Vec2 GuideLayer::getSpotlightCentre() const {
    // In window coordinates, like the touch it is compared with: a design centre of (480, 270) in
    // a 1136 x 640 window gives (656, 370).
    return (contentNode ? contentNode->getPosition() : kelp::Vec2::ZERO) + focusRect.origin;
}

bool GuideLayer::isInsideSpotlight(const kelp::Vec2& t) const {
    const kelp::Vec2 c = getSpotlightCentre();
    const float hw = focusRect.size.width / 2;
    const float hh = focusRect.size.height / 2;
    // The edges count as inside.
    return c.x - hw <= t.x && t.x <= c.x + hw && c.y - hh <= t.y && t.y <= c.y + hh;
}

bool GuideLayer::onTouchBegan(kelp::Touch* touch, kelp::Event* /*event*/) {
    // A step with neither spotlight width nor OK button closes on the first touch, modal or not,
    // and uses that touch up.
    if (focusRect.size.width == 0.0f && !hasOkButton) {
        close();
        return true;
    }
    // False leaves the touch to the screen below, so a guide that is not modal does not block
    // play.
    if (!isModal) return false;
    // Outside the spotlight the touch is claimed and goes nowhere, which confines the player to
    // the lit control.
    if (!isInsideSpotlight(touch->getLocation())) return true;
    // For these keys the same touch closes the step and, through the false below, still reaches
    // the control under the spotlight. With other keys the guide stays until something else closes
    // it.
    if (guideKey == kKeyCloseOnTouch1 || guideKey == kKeyGods || guideKey == kKeyCloseOnTouch2) close();
    return false;
}
