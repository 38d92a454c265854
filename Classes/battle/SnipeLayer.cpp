/*
 * Drives the scope from one clock: UpdateCircle adds up the frame time and picks the phase from
 * it, while the crosshair runs its own chain of actions. The two meet in the follow phase, where
 * the crosshair's position is copied to the stencil and the strike point. The chain is timed to
 * fit: 1.0 s settling, 0.3 s out, 0.3 s back and 0.1 s onto the boss add up to 1.7 s, just when
 * the following stops. A change to one duration must be checked against the others.
 */
#include "battle/SnipeLayer.h"

#include "core/TextUtil.h"
#include "ui/VoLableTTF.h"

#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/scene/ClippingNode.h"
#include "kelp/scene/DrawNode.h"
#include "kelp/scene/Sprite.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// 100 steps of 0.06283186 make 6.283186, one full turn; another kCircleVertices needs another
// step, or the polygon is no longer an even circle.
constexpr float kVertexStep = 0.06283186f; ///< radians between the circle's vertices
constexpr uint8_t kShadeOpacity = 250;
constexpr float kCrosshairStartScale = 1.6f;
constexpr float kSettleSeconds = 1.0f;
constexpr float kShiftSeconds = 0.3f;
constexpr float kShift = 100.0f;
constexpr float kOntoBossSeconds = 0.1f;
constexpr float kLineFromTop = 16.0f;

} // namespace

SnipeLayer* SnipeLayer::create(Battle* battle) {
    auto* layer = new SnipeLayer();
    layer->m_battle = battle;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SnipeLayer::init() {
    if (!kelp::Layer::init()) return false;
    kelp::log("SnipeLayer init");
    m_timer = 0.0f;

    auto* listener = kelp::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Claiming the touch makes the swallowing take effect; returning false would leave it to the
    // battle below.
    listener->onTouchBegan = [](kelp::Touch*, kelp::Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    m_container = kelp::Node::create();
    addChild(m_container, 1);
    initUI();
    return true;
}

void SnipeLayer::initUI() {
    const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
    const kelp::Vec2 c(win.width / 2, win.height / 2);

    m_stencil = kelp::DrawNode::create();
    m_stencil->setPosition(c);
    drawCircle(kStartRadius);
    m_clip = kelp::ClippingNode::create(m_stencil);
    // Inverted, so the shade is drawn outside the stencil's circle and the battle shows through
    // inside it.
    m_clip->setInverted(true);
    m_clip->addChild(kelp::LayerColor::create(kelp::Color4B(0, 0, 0, kShadeOpacity)));
    m_container->addChild(m_clip, 1);

    // Remains the strike point when there is no crosshair, or when a long frame skips the follow
    // phase.
    m_strikePoint = c;
    m_crosshair = kelp::Sprite::createWithSpriteFrameName("juji1.png");
    if (m_crosshair) {
        m_crosshair->setPosition(c);
        m_crosshair->setScale(kCrosshairStartScale);
        m_container->addChild(m_crosshair, 2);
        // Each axis draws -1, 0 or 1, so it shifts 100 points either way or not at all; two zeros
        // leave the crosshair in place.
        const kelp::Vec2 shift(static_cast<float>(kelp::Random::randomInt(-1, 1)) * kShift,
                               static_cast<float>(kelp::Random::randomInt(-1, 1)) * kShift);
        auto* move = kelp::MoveBy::create(kShiftSeconds, shift);
        m_crosshair->runAction(kelp::Sequence::create(kelp::ScaleTo::create(kSettleSeconds, 1.0f), move,
                                                      move->reverse(), kelp::CallFunc::create([this] { MoveEnd(); }),
                                                      nullptr));
    } else {
        kelp::log("SnipeLayer: no crosshair frame juji1.png");
    }
    // A word on the dark screen: what the scope is and that it strikes by
    // itself ("Snipe Strike: Hits every fish on screen").
    const std::string line = std::string(LoadString(29)) + ": " + LoadString(30);
    m_line = VoLableTTF::create(line.c_str(), "Arial", 18);
    if (m_line) {
        m_line->setPosition(kelp::Vec2(c.x, win.height - kLineFromTop));
        m_container->addChild(m_line, 3);
    }
    schedule([this](float dt) { UpdateCircle(dt); }, "circle");
}

void SnipeLayer::drawCircle(float radius) {
    m_radius = radius;
    std::vector<kelp::Vec2> verts(kCircleVertices);
    for (int k = 0; k < kCircleVertices; ++k) {
        const float a = static_cast<float>(k) * kVertexStep;
        verts[k] = kelp::Vec2(radius * std::cos(a), radius * std::sin(a));
    }
    const kelp::Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    // Without the clear, the earlier and larger circles would stay in the stencil and the hole
    // would not shrink.
    m_stencil->clear();
    m_stencil->drawPolygon(verts.data(), kCircleVertices, green, 0.0f, green);
}

// Runs about 1.6 s in and asks for the boss once: the move goes to where it is at that moment and
// does not track it afterwards.
void SnipeLayer::MoveEnd() {
    if (!m_crosshair) return;
    m_crosshair->stopAllActions();
    kelp::Vec2 boss;
    if (m_battle && m_battle->getSnipeTarget(&boss))
        m_crosshair->runAction(kelp::MoveTo::create(kOntoBossSeconds, boss));
}

void SnipeLayer::UpdateCircle(float dt) {
    if (m_closed) return;
    m_timer += dt;
    if (m_timer <= kShrinkEnd) {
        // At 0.5 s this gives 240 - 45 - 7 = 188; the inset counts from the first frame on.
        drawCircle(kStartRadius - kShrinkPerSecond * m_timer - kRadiusInset);
    } else if (m_timer <= kFollowEnd) {
        if (m_crosshair) {
            m_strikePoint = m_crosshair->getPosition();
            m_stencil->setPosition(m_strikePoint);
        }
    }
    // Once; a frame long enough to jump past the close still strikes first.
    if (!m_struck && m_timer > kFollowEnd) {
        m_struck = true;
        if (m_battle) m_battle->ShowSnipeEffect(m_strikePoint);
    }
    if (m_timer >= kCloseAt) close();
}

void SnipeLayer::forgetBattle() { m_battle = nullptr; }

void SnipeLayer::close() {
    if (m_closed) return;
    m_closed = true;
    unschedule("circle");
    // Comes last because it can drop a reference to this layer; no member is touched after it.
    removeFromParent();
}
