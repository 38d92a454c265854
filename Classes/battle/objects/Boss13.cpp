/*
 * Runs one boss from its entry to its catch or escape. The constructor sets up the sprite with its
 * path and swim actions, then the bar, text and countdown; after that the path action moves the
 * sprite, and the frame update reads the sprite back to turn it and bring the body along. Damage
 * comes in through cannonCatch and CatchSkill and ends, at zero hit points, in playDeadAnimation,
 * whose delay leads to onDeadAnimationEnd. That end and the escape only raise the destroy flag, so
 * the object stays valid for the rest of the call that raised it.
 */
#include "battle/objects/Boss13.h"

#include "SpriteCache/SpriteCache.h"
#include "battle/objects/PathAction.h"
#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "core/TextFormat.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "media/SoundManager.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/StageData.h"
#include "kelp/scene/ProgressTimer.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"
#include "ui/VoLableTTF.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kBossZ = 501;
constexpr int kBarBgZ = 1038;
// This order and the text's are local to the bar background, so the text (18) draws over the bar
// (5); the other orders here are the layer's own.
constexpr int kBarZ = 5;
constexpr int kHpTextZ = 18;
constexpr int kCountdownZ = 1050;
/// Between the countdown and a screen it is drawn beside.
constexpr float kCountdownMargin = 12.0f;
constexpr float kCryFrameDelay = 0.15f;
constexpr float kDeathSeconds = 2.0f;
constexpr int kFreeSecKillDialog = 15;
constexpr int kFreeSecKillMinStage = 5;

// One point shared by all bosses; it outlives the boss that wrote it, so it can still be read
// after that boss is deleted.
kelp::Vec2 s_bossLastPos;

} // namespace

kelp::Vec2 Boss13::GetBossLastPos() { return s_bossLastPos; }

Boss13::Boss13(kelp::Layer* layer, b2World* world, FishInfo* info, FishPath* path, int /*value*/, BattleContext* battle)
    : BaseBoss(layer, world, info, path), m_battle(battle) {
    // The hit points at entry also become the maximum, so the bar measures against what this boss
    // started with.
    m_hp = StageData::getInstance()->getCurrentBossHp();
    m_maxHp = m_hp;
    m_countdown = ESCAPE_SECONDS;

    const int kind = getBossKind();
    // Returning here leaves the sprite, bar, text and countdown null, which is one reason the
    // other methods test each of them before use.
    if (!m_info || !m_path || m_path->getBezierSectionCount() == 0) {
        // createBoss checks both; a boss that slips through must still end.
        kelp::log("Boss %d with path %d not exists", kind, m_path ? m_path->getPathId() : -1);
        setDestory();
        return;
    }

    const kelp::Vec2 start = m_path->getBezierSectionByIndex(0)->sp;
    const int tag = m_layer ? static_cast<int>(m_layer->getID()) : 0;
    const std::string firstFrame = formatText("%d_N_S_01.png", kind);
    m_sprite = SpriteCache::sharedSpriteCache()->getSpriteByTagAndName(tag, firstFrame.c_str(), start, kBossZ);
    if (m_sprite) {
        m_sprite->setScale(m_kind->drawScale);
        buildSwimAnimation(1.0f);
        // A boss swims its path as authored: no shoal offset.
        m_pathSpeed = createPathAction(m_path, kelp::Vec2(), TAG_PATH);
        m_sprite->runAction(m_pathSpeed.get());
    } else {
        kelp::log("Boss %d has no sprite %s", kind, firstFrame.c_str());
    }
    // The first update measures its move from here, so it must be the path's start for the first
    // heading to come out right.
    m_lastPos = start;

    const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
    const kelp::Vec2 barPos(win.width / 2, win.height - 46);
    m_hpBarBg = kelp::Sprite::createWithSpriteFrameName("boss_hpd.png");
    if (m_hpBarBg && m_layer) {
        m_hpBarBg->setPosition(barPos);
        m_layer->addChild(m_hpBarBg, kBarBgZ);
        // The bar and its text sit on their background so they draw above it;
        // their positions are given in the layer's space and moved into it.
        const kelp::Vec2 origin =
            barPos - kelp::Vec2(m_hpBarBg->getContentSize().width / 2, m_hpBarBg->getContentSize().height / 2);
        if (kelp::Sprite* barSprite = kelp::Sprite::createWithSpriteFrameName("boss_hp.png")) {
            m_hpBar = kelp::ProgressTimer::create(barSprite);
            if (m_hpBar) {
                m_hpBar->setType(kelp::ProgressTimer::Type::BAR);
                // The midpoint at the left edge and a change rate in x alone make the bar shrink
                // towards its left end at full height.
                m_hpBar->setMidpoint(kelp::Vec2(0.0f, 0.5f));
                m_hpBar->setBarChangeRate(kelp::Vec2(1.0f, 0.0f));
                m_hpBar->setPercentage(100.0f);
                // This difference is half the background's size, its centre: for a background of
                // 200 by 40 the bar lands at (100, 20).
                m_hpBar->setPosition(barPos - origin);
                m_hpBarBg->addChild(m_hpBar, kBarZ);
            }
        }
        m_hpLabel = VoLableTTF::create(GetBigNumInfoExp(m_hp).c_str(), "Arial", 20.0f, true);
        if (m_hpLabel) {
            // Anchored by its right edge, the text keeps that edge in place and grows to the left
            // as the number gets longer.
            m_hpLabel->setAnchorPoint(kelp::Vec2(1.0f, 0.5f));
            m_hpLabel->setHorizontalAlignment(kelp::TextHAlignment::RIGHT);
            m_hpLabel->setPosition(kelp::Vec2(win.width / 2 + 69, win.height - 48) - origin);
            m_hpBarBg->addChild(m_hpLabel, kHpTextZ);
        }
    }
    m_countdownLabel = kelp::Label::createWithBMFont("Images/Font/num3.fnt", "30");
    if (m_countdownLabel && m_layer) {
        m_countdownX = win.width / 2;
        m_countdownLabel->setPosition(m_countdownX, win.height - 78);
        m_layer->addChild(m_countdownLabel.get(), kCountdownZ);
    }
}

Boss13::~Boss13() {
    // The cry and catch sequences call back into this object through a bare pointer, so they must
    // be stopped before its members go.
    if (m_sprite) m_sprite->stopAllActions();
    m_swimSpeed.reset();
    m_pathSpeed.reset();
    m_cryAction = nullptr;
    if (m_hpBarBg) m_hpBarBg->removeFromParent(); // takes the bar and its text along
    m_hpBarBg = nullptr;
    m_hpBar = nullptr;
    m_hpLabel = nullptr;
    if (m_countdownLabel) m_countdownLabel->removeFromParent();
    m_countdownLabel.reset();
}

// Replaces m_swimSpeed with a new endless swim loop at the given speed. When the animation data or
// frames are lacking it returns early and the boss moves on without swimming.
void Boss13::buildSwimAnimation(float speed) {
    if (!m_sprite || !m_info || m_info->animations.empty() || !m_info->animations[0]) return;
    const int kind = getBossKind();
    const int tag = m_layer ? static_cast<int>(m_layer->getID()) : 0;
    // The doubled percent sign survives this first formatting: kind 17 gives "17_N_S_%02d.png",
    // into which the cache puts the frame numbers.
    const std::string pattern = formatText("%d_N_S_%%02d.png", kind);
    SpriteCache* cache = SpriteCache::sharedSpriteCache();
    const SpriteFrameArray* frames = nullptr;
    if (m_kind->backAndForthSwim) {
        std::vector<std::string> names;
        for (int frame : {1, 2, 3, 2, 1, 3}) names.push_back(formatText("%d_N_S_%02d.png", kind, frame));
        frames = cache->getSpriteArrayByTagAndNameList(tag, pattern.c_str(), names);
    } else {
        frames = cache->getSpriteArrayByTagAndName(tag, pattern.c_str(), m_info->animations[0]->count);
    }
    if (!frames || frames->empty()) return;
    kelp::Animation* animation =
        kelp::Animation::createWithSpriteFrames(frames->frames(), m_info->animations[0]->delay);
    m_swimSpeed = kelp::Speed::create(kelp::RepeatForever::create(kelp::Animate::create(animation)), speed);
    m_swimSpeed->setTag(TAG_SWIM);
    m_sprite->runAction(m_swimSpeed.get());
}

kelp::Vec2 Boss13::getPosition() const { return m_sprite ? m_sprite->getPosition() : m_lastPos; }

void Boss13::gameObjectUpdate(float dt) {
    // Held, no time passes for the boss: its countdown, its offer and its cry wait.
    if (m_held) dt = 0.0f;
    BaseGameObject::gameObjectUpdate(dt);

    m_countdown = std::max(0.0f, m_countdown - dt);
    m_cryTime += dt;
    // The time keeps growing, so ShowCry is called on every later frame as well; its own m_cried
    // test keeps the cry to one.
    if (m_cryTime > CRY_SECONDS) ShowCry();
    if (m_countdownLabel) m_countdownLabel->setString(formatText("%.1f", m_countdown));

    // Needs the path action's new position and the previous one, so m_lastPos is overwritten only
    // after the heading is taken. A caught boss skips this and keeps its last rotation and last
    // shared position.
    if (m_body.body() && !m_catched && m_sprite) {
        const kelp::Vec2 p = m_sprite->getPosition();
        const float dx = p.x - m_lastPos.x;
        const float dy = p.y - m_lastPos.y;
        const float angle = headingOfMove(dx, dy);
        // A boss drawn side-on flips while heading right.
        if (m_kind->sideOn && dx != 0.0f) m_sprite->setFlippedY(dx > 0.0f);
        m_lastPos = p;
        s_bossLastPos = p;
        m_sprite->setRotation(angle);
        m_body.moveTo(p, angle);
    }

    if (m_hpBar) m_hpBar->setPercentage(static_cast<float>(GetDivResult(m_hp, m_maxHp)));

    // Covers the caught boss too, which the block above leaves out.
    if (m_sprite) m_body.moveTo(m_sprite->getPosition(), m_sprite->getRotation());

    if (getDuringTime() >= ESCAPE_SECONDS) {
        // A boss already caught at this point goes without being reported as run away.
        if (!m_catched) {
            m_runningAway = true;
            NotifyBossRunAway();
        }
        setDestory();
        return;
    }

    if (!m_secKillOffered && getDuringTime() > SECKILL_OFFER_SECONDS) {
        // Set before the conditions are tested, so they are looked at once per boss: if there is
        // no free catch at that moment, one gained later in the fight brings no offer. The stage
        // test is strict, so stage 6 is the first to qualify.
        m_secKillOffered = true;
        GameData* data = GameData::sharedGameData();
        if (m_battle && data->GetStageId() > kFreeSecKillMinStage && data->isHaveFreeSecKill()) {
            // It waits its turn behind an open dialog; the battle spends the
            // free catch only when the offer opens (it never opens once this
            // boss is gone).
            m_battle->openGiftDialog(kFreeSecKillDialog);
        }
    }
}

void Boss13::refreshHpText() {
    if (m_hpLabel) m_hpLabel->setString(GetBigNumInfoExp(m_hp));
}

void Boss13::takeHit(const BigNumInfo& a) {
    // The comparison is strict: 100 hit points hit by 99 leave 1, while a hit of 100 or more goes
    // to the catch, and no negative remainder is ever stored.
    if (isBigger(m_hp, a)) {
        m_hp = subResult(m_hp, a);
    } else {
        m_hp = BigNumInfo{};
        m_catched = true;
        playDeadAnimation();
    }
}

void Boss13::cannonCatch(BigNumInfo a) {
    // Zero here means the boss is caught already, or that it entered with no hit points; in the
    // second case the first hit catches it whatever its size.
    if (m_hp.value == 0.0f) {
        if (!m_catched) {
            m_catched = true;
            playDeadAnimation();
        }
        return;
    }
    takeHit(a);
    refreshHpText();
}

void Boss13::CatchSkill(int mode) {
    switch (mode) {
    case 1:
        // Stops a skill from hitting a caught boss again, which would restart its catch and sound.
        if (m_hp.value == 0.0f) return;
        takeHit(CannonData::getInstance()->getMainSkill2Attack());
        refreshHpText();
        break;
    case 2:
        if (m_hp.value == 0.0f) return;
        takeHit(CannonData::getInstance()->getMainCannonSkillAttack());
        refreshHpText();
        break;
    // Catches outright whatever hit points are left. The m_catched test keeps a second call from
    // starting the catch twice.
    case 100:
        m_hp = BigNumInfo{};
        if (!m_catched) {
            m_catched = true;
            playDeadAnimation();
        }
        refreshHpText();
        break;
    default: break;
    }
}

// Swaps the swim for the cry frames while the path slows to a crawl; onCryEnd undoes both. Ten cry
// frames, for instance, last 1.5 s, in which the boss covers only 0.075 s worth of its path.
void Boss13::ShowCry() {
    if (m_cried || m_dead || m_kind->cryFrames <= 0 || !m_sprite) return;
    m_cried = true;
    SoundManager::sharedSoundManager()->playEffect("Sound/ogg/boss.ogg", false);
    if (m_pathSpeed) m_pathSpeed->setSpeed(0.05f);
    if (m_swimSpeed) {
        // Swim and cry both set the sprite's frame, so the swim has to stop or the two would fight
        // over it.
        m_sprite->stopAction(m_swimSpeed.get());
        m_swimSpeed.reset();
    }
    const int tag = m_layer ? static_cast<int>(m_layer->getID()) : 0;
    const std::string pattern = formatText("%d_W_N_S_%%02d.png", getBossKind());
    const SpriteFrameArray* frames =
        SpriteCache::sharedSpriteCache()->getSpriteArrayByTagAndName(tag, pattern.c_str(), m_kind->cryFrames);
    if (!frames || frames->empty()) {
        // Without frames no sequence would ever call this, and the boss would stay slow and
        // without its swim.
        onCryEnd();
        return;
    }
    kelp::Animation* animation = kelp::Animation::createWithSpriteFrames(frames->frames(), kCryFrameDelay);
    m_cryAction = kelp::Sequence::create(kelp::Animate::create(animation),
                                         kelp::CallFunc::create([this] { onCryEnd(); }), nullptr);
    m_cryAction->setTag(TAG_CRY);
    m_sprite->runAction(m_cryAction);
}

void Boss13::onCryEnd() {
    if (m_pathSpeed) m_pathSpeed->setSpeed(1.0f);
    // The cry ends by its own sequence, so it is already done here.
    m_cryAction = nullptr;
    // A catch during the cry does not stop the cry, so this can run on a dead boss, which must not
    // start swimming again.
    if (!m_dead) buildSwimAnimation(0.9f);
}

void Boss13::playDeadAnimation() {
    m_dead = true;
    setHeld(false); // caught while held: the catch plays at once
    // A caught boss has nothing left to count down or to take: its bar, its
    // hit points and its countdown go while it plays its catch.
    if (m_hpBarBg) m_hpBarBg->setVisible(false); // with the bar and the text on it
    if (m_countdownLabel) m_countdownLabel->setVisible(false);
    const std::string sound = formatText("Sound/ogg/qpby_%d.ogg", kelp::Random::randomInt(1, 4));
    SoundManager::sharedSoundManager()->playEffect(sound.c_str(), false);
    // With no sprite there is nothing to run the delay on, so the catch ends at once.
    if (!m_sprite) {
        onDeadAnimationEnd();
        return;
    }
    // The boss stays where it was caught; if it was swimming, it thrashes on the spot at five
    // times the speed until the delay is over.
    m_sprite->stopActionByTag(TAG_PATH);
    if (m_swimSpeed && m_sprite->getActionByTag(TAG_SWIM)) m_swimSpeed->setSpeed(5.0f);
    m_sprite->runAction(kelp::Sequence::create(kelp::DelayTime::create(kDeathSeconds),
                                               kelp::CallFunc::create([this] { onDeadAnimationEnd(); }), nullptr));
}

void Boss13::onDeadAnimationEnd() {
    if (m_sprite) m_sprite->stopAllActions();
    setDestory();
}

// Moves the countdown onto `over`, or back to the layer when `over` is null. Calling it again with
// the same parent changes nothing.
void Boss13::showCountdownOver(kelp::Node* over, int z, float rightOf) {
    kelp::Node* parent = over ? over : m_layer;
    if (!m_countdownLabel || !parent || m_countdownLabel->getParent() == parent) return;
    // Both parents span the window from its origin: the height stays. The
    // old parent is the screen (or the layer), never the scene, which may
    // be taking its children down as the boss goes.
    m_countdownLabel->removeFromParentAndCleanup(false);
    // The label survives between its two parents because m_countdownLabel holds a reference to it.
    parent->addChild(m_countdownLabel.get(), over ? z : kCountdownZ);
    float x = m_countdownX;
    if (over) {
        // Beside the screen, not over its buttons, where the window has room.
        const float half = m_countdownLabel->getContentSize().width * m_countdownLabel->getScaleX() / 2;
        const float beside = rightOf + kCountdownMargin + half;
        // In a window 1000 wide with a label 60 wide, rightOf 600 gives a centre of 642 and a
        // right edge of 672, which fits; rightOf 940 would reach 1012, so the label keeps its
        // usual x of 500.
        if (beside > x && beside + half <= kelp::Director::getInstance()->getVisibleSize().width) x = beside;
    }
    m_countdownLabel->setPositionX(x);
}

const kelp::Node* Boss13::countdownParent() const { return m_countdownLabel ? m_countdownLabel->getParent() : nullptr; }

// `dy` is a shift, not a position, so each change of the window's top must be passed once. The bar
// and text follow through their parent.
void Boss13::followWindowTop(float dy) {
    for (kelp::Node* n : {static_cast<kelp::Node*>(m_hpBarBg), static_cast<kelp::Node*>(m_countdownLabel.get())}) {
        if (n) n->setPositionY(n->getPositionY() + dy);
    }
}
