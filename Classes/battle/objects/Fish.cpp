/*
 * Builds a fish's sprite, optional ring and two speed-wrapped actions, then drives them from
 * status changes, updates and the catch. Each constructor ends in build, which starts the swim
 * animation and the path on the sprite and leaves the fish swimming. From then on the path moves
 * the sprite, each update copies the heading and position onto sprite and ring, and a status
 * change only alters action speeds. A failed build raises the destroy flag and can leave the
 * sprite null, so the other methods check for it.
 */
#include "battle/objects/Fish.h"

#include "SpriteCache/SpriteCache.h"
#include "battle/objects/PathAction.h"
#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "core/TextFormat.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "media/SoundManager.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"

#include <algorithm>
#include <string>

namespace {

// Display type that adds the turning ring. It does not choose the artwork: frame names are built
// from the kind, so kind 3 with display type 11 shows kind 3 frames over a ring.
constexpr int kGoldCoinDisplay = 11;

} // namespace

Fish::Fish(kelp::Layer* layer, FishInfo* info, FishPath* path, float offsetX, float offsetY)
    : BaseFish(layer, info, path, offsetX, offsetY, 0) {
    build(getFishKind(), false, true);
}

Fish::Fish(kelp::Layer* layer, FishInfo* info, FishPath* path, float offsetX, float offsetY, int value)
    : BaseFish(layer, info, path, offsetX, offsetY, value) {
    build(getFishKind(), false, false);
}

Fish::Fish(kelp::Layer* layer, FishInfo* info, FishPath* path, float offsetX, float offsetY, int value, int displayType)
    : BaseFish(layer, info, path, offsetX, offsetY, value) {
    build(displayType, false, false);
}

Fish::Fish(kelp::Layer* layer, FishInfo* info, FishPath* path, float offsetX, float offsetY, int value, int displayType,
           bool groupFish)
    : BaseFish(layer, info, path, offsetX, offsetY, value) {
    build(displayType, groupFish, false);
}

Fish::~Fish() {
    // Actions stop before the sprite goes because the catch sequence holds a callback with a raw
    // pointer to this fish. The reference held here keeps the sprite alive while it is taken from
    // its parent.
    if (m_sprite) {
        m_sprite->stopAllActions();
        if (m_sprite->getParent()) m_sprite->removeFromParent();
    }
    if (m_ring) {
        m_ring->stopAllActions();
        if (m_ring->getParent()) m_ring->removeFromParent();
    }
    m_sprite.reset();
    m_ring.reset();
    m_swimSpeed.reset();
    m_pathSpeed.reset();
    m_pathSpeed2.reset();
}

bool Fish::canCreate(const FishInfo* info) {
    return info && !info->animations.empty() && info->animations[0] && info->animations[0]->count > 0;
}

void Fish::build(int displayType, bool groupFish, bool titleFish) {
    m_baseAnimSpeed = 0.9f;
    // Cancels or keeps the 0.5 in pathSpeedFor: at a kind speed of 1.2 an ordinary fish swims at
    // 1.2 x 0.5 x 2 = 1.2, a group fish at 0.6.
    m_speedFactor = groupFish ? 1.0f : 2.0f;
    m_displayType = displayType;
    m_titleFish = titleFish;

    const int kind = getFishKind();
    if (!canCreate(m_info) || !m_path || m_path->getBezierSectionCount() == 0) {
        // Spawners check first; a fish that slips through must not sit off
        // screen for ever, so its owner drops it on the next pass.
        kelp::log("fish %d cannot be built (no swim animation or no path)", kind);
        setDestory();
        return;
    }

    const int z = takeZOrder();
    const Bezier* first = m_path->getBezierSectionByIndex(0);
    const kelp::Vec2 offset(static_cast<float>(m_offsetX), static_cast<float>(m_offsetY));
    // The sprite must be placed at the shifted start itself, since the path action holds only
    // control and end points and begins wherever the sprite is.
    const kelp::Vec2 start = first->sp + offset;
    const int tag = m_layer ? static_cast<int>(m_layer->getID()) : 0;
    SpriteCache* cache = SpriteCache::sharedSpriteCache();

    if (m_displayType == kGoldCoinDisplay) {
        m_ring = cache->getSpriteByTagAndName(tag, "jinbifish.png", start, z);
        if (m_ring) m_ring->runAction(kelp::RepeatForever::create(kelp::RotateBy::create(15.0f, 360.0f)));
    }

    const std::string firstFrame = formatText(titleFish ? "%d_S_N_S_01.png" : "%d_N_S_01.png", kind);
    m_sprite = cache->getSpriteByTagAndName(tag, firstFrame.c_str(), start, z + 1);
    if (!m_sprite) {
        kelp::log("fish %d has no sprite %s", kind, firstFrame.c_str());
        setDestory();
        return;
    }
    // Upright from the first frame drawn, before any update has turned it.
    applyHeading();

    // Swim animation: the kind's first animation, looped, under a speed action.
    const AnimationInfo* swim = m_info->animations[0];
    // The doubled percent sign survives this first formatting, so kind 3 gives "3_N_S_%02d.png"
    // and the cache fills in the frame number.
    const std::string pattern = formatText(titleFish ? "%d_S_N_S_%%02d.png" : "%d_N_S_%%02d.png", kind);
    const int frameCount = titleFish ? 3 : swim->count;
    const SpriteFrameArray* frames = cache->getSpriteArrayByTagAndName(tag, pattern.c_str(), frameCount);
    // Without frames the fish keeps its first picture and still swims its path; m_swimSpeed then
    // stays null, which later code checks.
    if (frames && !frames->empty()) {
        kelp::Animation* animation = kelp::Animation::createWithSpriteFrames(frames->frames(), swim->delay);
        m_swimSpeed =
            kelp::Speed::create(kelp::RepeatForever::create(kelp::Animate::create(animation)), m_baseAnimSpeed);
        m_swimSpeed->setTag(TAG_SWIM);
        m_sprite->runAction(m_swimSpeed.get());
    }

    m_pathSpeed = createPathAction(m_path, offset, TAG_PATH);
    m_sprite->runAction(m_pathSpeed.get());

    // Comes after both actions are running, because setFishStatus changes only actions it finds on
    // the sprite. It replaces the starting path speed of 1 with the one for swimming.
    setFishStatus(FISH_SWIMMING);
}

float Fish::pathSpeedFor(FishStatus status) const {
    switch (status) {
    case FISH_ENTERING: return 10.0f;
    case FISH_SWIMMING: return (m_info ? m_info->speed : 1.0f) * 0.5f * m_speedFactor;
    case FISH_LEAVING: return 4.0f;
    case FISH_IN_GROUP: return 1.0f;
    }
    return 1.0f;
}

float Fish::swimSpeedFor(FishStatus status) const {
    switch (status) {
    case FISH_ENTERING: return 0.9f;
    case FISH_SWIMMING: return m_speedFactor * m_kind->swimAnimationShare;
    case FISH_LEAVING: return 1.5f;
    case FISH_IN_GROUP: return 0.9f;
    }
    return m_baseAnimSpeed;
}

void Fish::setFishStatus(FishStatus status) {
    BaseFish::setFishStatus(status);
    if (!m_sprite) return;
    // Only running actions take a new speed: a finished path stays finished.
    if (m_pathSpeed && m_sprite->getActionByTag(TAG_PATH) && !m_pathSpeed->isDone()) {
        m_pathSpeed->setSpeed(pathSpeedFor(status));
    }
    if (m_swimSpeed && m_sprite->getActionByTag(TAG_SWIM) && !m_swimSpeed->isDone()) {
        m_swimSpeed->setSpeed(swimSpeedFor(status));
    }
}

void Fish::swimAhead(float pathSeconds) {
    if (!m_sprite || !m_pathSpeed || !m_pathSpeed->getInnerAction() || pathSeconds <= 0.0f) return;
    // The heading comes from the last stretch before the new place.
    constexpr float kHeadingStretch = 0.05f;
    // Steps the action inside the speed wrapper, so the distance is in path seconds whatever the
    // status speed. For 2 s it steps 1.95 and then 0.05; for 0.03 s it steps 0 and then 0.03.
    kelp::ActionInterval* swim = m_pathSpeed->getInnerAction();
    swim->step(std::max(0.0f, pathSeconds - kHeadingStretch));
    const kelp::Vec2 before = m_sprite->getPosition();
    swim->step(std::min(pathSeconds, kHeadingStretch));
    m_lastPos = m_sprite->getPosition();
    // Without movement in the last stretch there is no direction to read, so the old heading
    // stays.
    if (m_lastPos != before) m_heading = headingFor(m_lastPos.x - before.x, m_lastPos.y - before.y);
    applyHeading();
    if (m_ring) m_ring->setPosition(m_lastPos);
}

void Fish::applyHeading() {
    // Needs a sprite; callers check first. The cast drops the fraction and the remainder keeps the
    // sign: -45 flips, 180 does not, and 90.7 counts as 90 and still flips.
    const int r = static_cast<int>(m_heading) % 360;
    m_sprite->setFlippedY(r >= -90 && r <= 90);
    m_sprite->setRotation(m_heading);
}

void Fish::gameObjectUpdate(float dt) {
    BaseFish::gameObjectUpdate(dt);
    if (!m_sprite) return;
    // Follows the base update so that the sprite shows the heading as that update left it. The
    // ring has no path action of its own and is moved by hand.
    applyHeading();
    if (m_ring) m_ring->setPosition(m_sprite->getPosition());
}

kelp::Vec2 Fish::getPosition() const { return m_sprite ? m_sprite->getPosition() : m_lastPos; }

float Fish::getHeight() const { return m_sprite ? m_sprite->getContentSize().height : 0.0f; }

void Fish::playCatchAnimation() {
    if (m_ring) m_ring->stopAllActions();
    if (!m_sprite) {
        onCatchAnimationEnd();
        return;
    }
    const FishRole role = m_kind->role;
    // A treasure stops dead on its current frame and stays visible for catchSeconds before the
    // catch ends.
    if (role == FishRole::Treasure) {
        m_sprite->stopAllActions();
        m_sprite->runAction(kelp::Sequence::create(kelp::DelayTime::create(m_kind->catchSeconds),
                                                   kelp::CallFunc::create([this] { onCatchAnimationEnd(); }), nullptr));
        SoundManager::sharedSoundManager()->playEffect("Sound/ogg/openBox.ogg", false);
        return;
    }
    if (role == FishRole::PhoneCredit) {
        m_sprite->stopAllActions();
        m_sprite->setVisible(false);
        flyCreditPopup("Open_20.png", m_sprite->getPosition());
        return;
    }
    // Other roles stop travelling but keep their swim animation, sped up to 5 so they thrash on
    // the spot. Only the path is stopped by tag, as stopping everything would freeze the animation
    // too.
    m_sprite->stopActionByTag(TAG_PATH);
    if (m_swimSpeed && m_sprite->getActionByTag(TAG_SWIM)) m_swimSpeed->setSpeed(5.0f);
    m_sprite->runAction(kelp::Sequence::create(kelp::DelayTime::create(m_kind->catchSeconds),
                                               kelp::CallFunc::create([this] { onCatchAnimationEnd(); }), nullptr));
}

void Fish::onCatchAnimationEnd() {
    // The swim animation is a separate action from the finished delay sequence and loops for ever,
    // so it has to be stopped here.
    if (m_sprite) m_sprite->stopAllActions();
    BaseFish::onCatchAnimationEnd();
}
