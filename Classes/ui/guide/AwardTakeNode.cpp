#include "ui/guide/AwardTakeNode.h"

#include "core/TextFormat.h"
#include "core/TextUtil.h"

#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/scene/ClippingNode.h"
#include "kelp/scene/DrawNode.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/ui/Label.h"

namespace {

AwardTakeNode* s_ticker = nullptr; // holds one reference while it runs

constexpr const char* kTickerPrefixes[] = {"136", "187", "159", "158", "135", "182"};
constexpr int kTickerWindowZ = 1037;
constexpr int kTickerPlateZ = 1036;
constexpr float kTickerWindowWidth = 200.0f;
constexpr float kTickerWindowHeight = 30.0f;
constexpr int kTickerPointsPerCharacter = 20;
constexpr int kTickerSpeed = 50; // points a second
/// The stage plate's bottom edge below the window's top (the top bar, the
/// stage bar and the stage plate hang above it).
constexpr float kTickerBelowTop = 111.0f;
constexpr float kTickerGap = 3.0f;
/// The line's height in its window; the plate is centred on it.
constexpr float kTickerLineY = 20.0f;
/// How far inside the window's right edge the line starts, so its first
/// letters show at once (from the far right it left an empty plate for 3.6 s).
constexpr float kTickerFirstShown = 48.0f;

} // namespace

AwardTakeNode* AwardTakeNode::create(kelp::Node* parent) {
    if (AwardTakeNode* live = getInstance()) return live;
    if (!parent) return nullptr;
    auto* ticker = new AwardTakeNode();
    if (!ticker->init()) {
        delete ticker;
        return nullptr;
    }
    s_ticker = ticker;
    ticker->AwardTakeNodeInit(parent);
    return s_ticker;
}

AwardTakeNode* AwardTakeNode::getInstance() {
    // A ticker whose battle went away (its window lost its parent) is over.
    if (s_ticker && s_ticker->window && !s_ticker->window->getParent()) s_ticker->ShowEnd();
    return s_ticker;
}

AwardTakeNode::~AwardTakeNode() {
    if (s_ticker == this) s_ticker = nullptr;
}

std::string AwardTakeNode::makeMessage(int prefixDraw, int number) {
    const int i = prefixDraw < 1 ? 0 : (prefixDraw > 6 ? 5 : prefixDraw - 1);
    return formatText("%s%s%s%4d%s", LoadString(311), kTickerPrefixes[i], "XXXX", number, LoadString(312));
}

float AwardTakeNode::scrollDistance(int characters) {
    return static_cast<float>(kTickerPointsPerCharacter * characters + static_cast<int>(kTickerWindowWidth));
}

float AwardTakeNode::scrollSeconds(int characters) {
    return static_cast<float>(static_cast<int>(scrollDistance(characters)) / kTickerSpeed);
}

namespace {

/// The line's height in the window: hung from the top edge just under the
/// stage plate (and the boss's countdown), whatever the window's height:
/// higher up, its line ran through the stage number and over the stage bar.
float tickerLineY() {
    return kelp::Director::getInstance()->getVisibleSize().height - kTickerBelowTop - kTickerGap -
           kTickerWindowHeight / 2;
}

} // namespace

void AwardTakeNode::place() {
    const float lineY = tickerLineY();
    const float W = kelp::Director::getInstance()->getVisibleSize().width;
    if (window) window->setPosition(W / 2 - kTickerWindowWidth / 2, lineY - kTickerLineY);
    if (background) background->setPosition(W / 2, lineY);
}

void AwardTakeNode::AwardTakeNodeInit(kelp::Node* parent) {
    const int prefix = kelp::Random::randomInt(1, 6);
    const int number = kelp::Random::randomInt(1, 9999);
    message = makeMessage(prefix, number);

    label = kelp::Label::createWithSystemFont(message, "DroidSansFallback", 20);
    if (!label) {
        ShowEnd();
        return;
    }
    label->setHorizontalAlignment(kelp::TextHAlignment::LEFT);
    label->setAnchorPoint(kelp::Vec2(0, 0.5f));
    label->setPosition(kTickerWindowWidth - kTickerFirstShown, kTickerLineY);

    kelp::DrawNode* stencil = kelp::DrawNode::create();
    const kelp::Vec2 corners[4] = {kelp::Vec2(0, 0), kelp::Vec2(kTickerWindowWidth, 0),
                                   kelp::Vec2(kTickerWindowWidth, kTickerWindowHeight),
                                   kelp::Vec2(0, kTickerWindowHeight)};
    stencil->drawPolygon(corners, 4, kelp::Color4F(1, 1, 1, 1), 2, kelp::Color4F(1, 1, 1, 1));
    window = kelp::ClippingNode::create(stencil);
    window->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
    window->addChild(label.get());
    parent->addChild(window.get(), kTickerWindowZ);

    background = kelp::Scale9Sprite::createWithSpriteFrameName("kefuBg.png");
    if (background) {
        background->setPreferredSize(kelp::Size(kTickerWindowWidth, kTickerWindowHeight));
        parent->addChild(background.get(), kTickerPlateZ);
    }
    place();
    // It keeps to the top edge when the window changes shape; the listener
    // goes with the window node.
    window->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        kelp::EventListenerCustom::create(kelp::Director::EVENT_VISIBLE_SIZE_CHANGED,
                                          [this](kelp::EventCustom*) { place(); }),
        window.get());

    const int characters = GetUtf8Length(message.c_str());
    label->runAction(kelp::Sequence::create(
        kelp::MoveBy::create(scrollSeconds(characters), kelp::Vec2(-scrollDistance(characters), 0)),
        kelp::CallFunc::create([this] { ShowEnd(); }), nullptr));
}

void AwardTakeNode::ShowEnd() {
    if (label) label->stopAllActions();
    if (window) window->removeFromParent();
    if (background) background->removeFromParent();
    if (s_ticker == this) {
        s_ticker = nullptr;
        // May run inside the label's own action: the pool lets it go after the frame.
        autorelease();
    }
}
