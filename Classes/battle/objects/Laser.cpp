/*
 * Carries one laser from its charge effect to the destroy flag. isCasterUpdate steps the inherited
 * m_state by the clock of getDuringTime, while onTouch takes it out of waiting through ShowLaser,
 * which gives the beam sprite, the cannon and the Box2D body the same angle. m_nextTime holds the
 * deadline of the current state. The removing helpers null their pointers, so the update and the
 * destructor can both call them.
 */
#include "battle/objects/Laser.h"

#include "SpriteCache/SpriteCache.h"
#include "battle/objects/Cannon.h"
#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "kelp/effects/Armature.h"
#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/scene/Sprite.h"
#include "battle/objects/PhysicsBody.h"
#include "media/SoundManager.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr int32_t kStateNew = 0;
constexpr int32_t kStateWaiting = -1;
constexpr int32_t kStateFired = 3;
constexpr int32_t kStateBeam = 4;
constexpr int32_t kStateEnding = 5;

/// The body outlives the beam's picture by this much, and the object its body.
constexpr float kTail = 0.1f;
constexpr int kChargeZ = 10;
constexpr int kBeamFrames = 4;
constexpr float kBeamFrameSeconds = 0.1f;
constexpr float kBeamScaleY = 1.5f;
const kelp::Vec2 kChargeAnchor(0.5f, 0.36f);

} // namespace

Laser::Laser(kelp::Layer* layer, bool caster, int32_t skillId, float duration, float width, Cannon* cannon,
             b2World* world)
    : BaseSkill(layer, OBJECT_LASER, SKILL_TYPE_LASER, caster, skillId), m_cannon(cannon), m_world(world),
      m_duration(duration), m_width(width) {}

Laser::~Laser() {
    destroyBody();
    removeCharge();
    if (m_beam) {
        m_beam->stopAllActions();
        m_beam->removeFromParent();
        m_beam->release();
        m_beam = nullptr;
    }
}

// The slope's angle from the horizontal is turned into one from the vertical, and its sign picks
// the side. From (480, 10), a target at (580, 110) gives m = 45 and the result 45, to the right;
// (380, 110) gives m = -45 and the result -45, to the left.
float Laser::beamRotation(const kelp::Vec2& b, const kelp::Vec2& t) {
    // Straight above the base the quotient is infinite and atan gives 90.
    const float m = static_cast<float>(std::atan((t.y - b.y) / (t.x - b.x)) * 180.0 / M_PI);
    return m >= 0.0f ? 90.0f - m : -90.0f - m;
}

// A touch that comes before the waiting state is dropped, not kept for later. The caster's laser
// returns true even when the touch does not fire it, as at y = 59.
bool Laser::onTouch(const kelp::Vec2& point) {
    if (m_caster && m_state == kStateWaiting && m_shotsLeft > 0 && point.y >= kLowestTouch) ShowLaser(point);
    return m_caster;
}

void Laser::ShowLaser(const kelp::Vec2& target) {
    kelp::Sprite* cannonSprite = m_cannon ? m_cannon->getSprite() : nullptr;
    const float baseX = cannonSprite ? cannonSprite->getPositionX() : 480.0f;
    const kelp::Vec2 base(baseX, kBeamBaseY);
    const float r = beamRotation(base, target);

    if (m_layer && !m_beam) {
        m_beam = SpriteCache::sharedSpriteCache()->getSpriteByTagAndName(static_cast<int>(m_layer->getID()),
                                                                         "caster16.png", base);
        if (m_beam) m_beam->retain();
    }
    if (m_beam) {
        m_beam->setAnchorPoint(kelp::Vec2(0.5f, 0.0f));
        m_beam->setScaleY(kBeamScaleY);
        m_beam->setRotation(r);
        const SpriteFrameArray* frames = SpriteCache::sharedSpriteCache()->getSpriteArrayByTagAndName(
            static_cast<int>(m_layer->getID()), "caster1%d.png", kBeamFrames);
        if (frames && !frames->empty()) {
            m_beam->runAction(kelp::RepeatForever::create(
                kelp::Animate::create(kelp::Animation::createWithSpriteFrames(frames->frames(), kBeamFrameSeconds))));
        }
        m_beam->runAction(kelp::Sequence::create(kelp::DelayTime::create(m_duration), kelp::Hide::create(), nullptr));
    } else {
        kelp::log("laser has no beam sprite caster16.png");
    }
    // The cannon points along the beam until it next turns for a shot.
    if (cannonSprite) cannonSprite->setRotation(r);

    if (m_world && !m_body && !m_world->IsLocked()) {
        const float ratio = PhysicsBody::ptmRatio();
        b2BodyDef def;
        def.type = b2_staticBody;
        // On the beam's axis, so what the player sees struck is what is hit.
        def.position.Set(base.x / ratio, base.y / ratio);
        // Sprites turn clockwise in degrees, Box2D counter-clockwise in radians: 90 becomes about
        // -1.57.
        def.angle = static_cast<float>(-r * M_PI / 180.0);
        // The cast to the base comes first, so the stored address is right for a reader that takes
        // it as a BaseGameObject.
        def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<BaseGameObject*>(this));
        m_body = m_world->CreateBody(&def);
        b2PolygonShape box;
        // SetAsBox takes half sizes and centres the box on the base: a width of 60 reaches 30
        // points to either side, and the body runs 800 points behind the base as well as ahead.
        box.SetAsBox(m_width / 2.0f / ratio, kBodyHalfLength / ratio);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.friction = 0.2f;
        fixture.density = 0.0f;
        fixture.restitution = 0.0f;
        fixture.isSensor = false;
        fixture.filter.categoryBits = 0x0001;
        fixture.filter.maskBits = 0xFFFF;
        // Fixtures that share a negative group never collide with each other, whatever their masks
        // say.
        fixture.filter.groupIndex = -2;
        m_body->CreateFixture(&fixture);
    }
    // Counted even when no sprite or body could be made, so the states still run on to the end.
    m_shotsLeft -= 1;
    m_state = kStateFired;
}

void Laser::isCasterUpdate(float /*dt*/) {
    const float e = getDuringTime();
    switch (m_state) {
    case kStateNew:
        if (e > m_nextTime) {
            m_state = kStateWaiting;
            m_nextTime = -1.0f;
            showCharge();
        }
        break;
    case kStateFired:
        m_state = kStateBeam;
        // With a duration of 2 and e at 5 this is 7.1: the body goes in the first update past 7.1,
        // and the destroy flag follows in a later one past 7.2.
        m_nextTime = e + m_duration + kTail;
        SoundManager::sharedSoundManager()->playEffect("Sound/ogg/cancer.ogg", false);
        break;
    case kStateBeam:
        if (e > m_nextTime) {
            destroyBody();
            removeCharge();
            m_state = kStateEnding;
            // Added to the old deadline, not to e, so a late frame does not lengthen the ending.
            m_nextTime += kTail;
        }
        break;
    case kStateEnding:
        if (e > m_nextTime) setDestory();
        break;
    default: break; // waiting for the firing touch
    }
}

void Laser::showCharge() {
    if (!m_layer || m_charge) return;
    kelp::ArmatureDataManager::getInstance()->addArmatureFileInfo("Images/Scene/GameLayer/middle-10.png",
                                                                  "Images/Scene/GameLayer/middle-10.plist",
                                                                  "Images/Scene/GameLayer/middle-1.ExportJson");
    m_charge = kelp::Armature::create("middle-1");
    if (!m_charge) return; // logged; the laser still fires without its effect
    m_charge->retain();
    m_charge->getAnimation()->playWithIndex(0, -1, 1);
    kelp::Sprite* cannonSprite = m_cannon ? m_cannon->getSprite() : nullptr;
    if (cannonSprite) m_charge->setPosition(cannonSprite->getPosition());
    m_charge->setAnchorPoint(kChargeAnchor);
    m_layer->addChild(m_charge, kChargeZ);
}

// The armature leaves its parent before the reference taken in showCharge is released, so it is
// still alive during the removal.
void Laser::removeCharge() {
    if (!m_charge) return;
    m_charge->removeFromParent();
    m_charge->release();
    m_charge = nullptr;
}

void Laser::destroyBody() {
    if (!m_body) return;
    if (m_world && !m_world->IsLocked()) {
        m_world->DestroyBody(m_body);
    } else if (m_world) {
        // Inside the step the body cannot go; it must at least stop naming us.
        m_body->GetUserData().pointer = 0;
    }
    m_body = nullptr;
}
