/*
 * Carries a fish from spawn to its destroy flag. The constructor takes the hit points from the
 * kind or the stage and the start from the path; after that each update brings the body, if there
 * is one, to the drawn position. Hits enter through tryCatch or SkillCatch, which report damage to
 * the observers, while phone-credit fish branch off to DealHuaFeiFish, where a cap and a draw
 * decide instead of hit points. The z-order counter, the new-fish hook and the last treasure
 * position are shared by all fish.
 */
#include "battle/objects/BaseFish.h"

#include "battle/objects/PathAction.h"

#include "SpriteCache/SpriteCache.h"
#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "core/TextFormat.h"
#include "defs/FishKinds.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/StageData.h"
#include "kelp/actions/Actions.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kHpBarSeconds = 2.0f;
constexpr float kEnteringSeconds = 0.5f;
/// A phone-credit award may not take the balance to this.
constexpr float kCreditCeiling = 89.5f;
constexpr int kCreditPopupZ = 1037;
constexpr int kCreditPopupLabelZ = 1048;
/// Where the credit counter sits: the pop-up flies there.
const kelp::Vec2 kCreditCounter(143.0f, 31.0f);

BaseFish::NewFishHook s_newFishHook = nullptr;
kelp::Vec2 s_treasurePos;

} // namespace

int BaseFish::s_zOrderCounter = 0;

void BaseFish::setNewFishHook(NewFishHook hook) { s_newFishHook = hook; }
BaseFish::NewFishHook BaseFish::getNewFishHook() { return s_newFishHook; }
kelp::Vec2 BaseFish::getLastPos() { return s_treasurePos; }
void BaseFish::setLastPos(const kelp::Vec2& p) { s_treasurePos = p; }

int BaseFish::takeZOrder() {
    const int z = s_zOrderCounter;
    s_zOrderCounter = z + 1 > 500 ? 0 : z + 1;
    return z;
}

BaseFish::BaseFish(kelp::Layer* layer, FishInfo* info, FishPath* path, float offsetX, float offsetY, int value)
    : BaseGameObject(layer, OBJECT_FISH), m_info(info), m_path(path), m_offsetX(static_cast<int32_t>(offsetX)),
      m_offsetY(static_cast<int32_t>(offsetY)), m_value(value) {
    const int kind = getFishKind();
    m_kind = &fishkinds::get(kind);
    m_body.setName(formatText("fish %d", kind));
    // The hook runs in the middle of construction: the kind is set, but coin, hit points and
    // m_lastPos are not, and virtual calls still reach the base versions. It should do no more
    // than register observers.
    if (s_newFishHook) s_newFishHook(this);

    StageData* stage = StageData::getInstance();
    m_coin = stage->getFishCoin(kind);
    // A kind with fixed hit points has the same total at every stage; the others take theirs from
    // the stage at the moment they spawn.
    if (m_kind->fixedHp > 0) {
        m_hp = BigNumInfo{static_cast<float>(m_kind->fixedHp), 0};
    } else {
        m_hp = stage->getCurrentStageMonsterHp(kind);
    }
    m_maxHp = m_hp;

    const Bezier* first = m_path ? m_path->getBezierSectionByIndex(0) : nullptr;
    const kelp::Vec2 start = first ? first->sp : kelp::Vec2();
    // Start point for the first heading. Offsets are already whole numbers here: 12.7 was cut to
    // 12 and -12.7 to -12. Without a path the origin stands in.
    m_lastPos = kelp::Vec2(start.x + static_cast<float>(m_offsetX), start.y + static_cast<float>(m_offsetY));
    m_status = FISH_SWIMMING;
}

BaseFish::~BaseFish() {
    // The pop-up's sequence calls back into this fish, so it must not outlive it.
    if (m_popup) m_popup->removeFromParent();
    m_popup = nullptr;
    if (m_hpBar) m_hpBar->removeFromParent();
    if (m_hpBarBg) m_hpBarBg->removeFromParent();
    m_hpBar = nullptr;
    m_hpBarBg = nullptr;
    removeCollider();
}

int BaseFish::getFishKind() const { return m_info ? m_info->id : 0; }

void BaseFish::SetFishInfo(int stage, int creditValue) {
    m_stageOfIssue = stage;
    m_creditValue = creditValue;
}

void BaseFish::setFishStatus(FishStatus status) { m_status = status; }
void BaseFish::playCatchAnimation() {}
kelp::Vec2 BaseFish::getPosition() const { return kelp::Vec2(); }
float BaseFish::getHeight() const { return 0.0f; }

float BaseFish::headingFor(float dx, float dy) { return headingOfMove(dx, dy); }

void BaseFish::gameObjectUpdate(float dt) {
    BaseGameObject::gameObjectUpdate(dt);

    // The timer also runs while the bar is hidden. ShowHpShowTimer sets it back to 0, so each hit
    // gives the bar its full two seconds.
    m_hpTimer += dt;
    if (m_hpTimer > kHpBarSeconds) {
        m_hpTimer = 0.0f;
        HideHpShowTimer();
    }

    if (m_body.body()) {
        const kelp::Vec2 p = getPosition();
        float heading = 0.0f;
        // The phone-credit note never turns and keeps its last position.
        if (m_kind->role != FishRole::PhoneCredit) {
            // The heading needs the previous position, so m_lastPos may only be overwritten after
            // this line.
            heading = headingFor(p.x - m_lastPos.x, p.y - m_lastPos.y);
            m_lastPos = p;
            // A caught treasure fish no longer moves the shared point, which stays where it was
            // last seen swimming.
            if (m_kind->role == FishRole::Treasure && !m_catched) s_treasurePos = p;
        }
        m_heading = heading;
        m_body.follow(p, heading, dt);
    }

    if (getDuringTime() > kEnteringSeconds && m_status == FISH_ENTERING) setFishStatus(FISH_SWIMMING);

    if (m_hpBar && m_hpBar->isVisible()) placeHpBar();
}

// ---- shoal formation --------------------------------------------------------------

std::vector<int> BaseFish::drawShoalCells(int count) {
    std::vector<int> cells;
    if (count <= 0) return cells;
    if (count > MAX_SHOAL) {
        // Past eight there is no free cell left to draw from.
        kelp::log("shoal of %d fish cut to %d", count, MAX_SHOAL);
        count = MAX_SHOAL;
    }
    // Seven free cells and the centre make MAX_SHOAL. Since count is cut to that above, the list
    // still holds a cell at each draw and the modulo never divides by zero.
    std::vector<int> free = {1, 2, 3, 5, 6, 7, 8};
    cells.push_back(4);
    for (int i = 1; i < count; ++i) {
        const size_t pick = static_cast<size_t>(lrand48()) % free.size();
        cells.push_back(free[pick]);
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    return cells;
}

kelp::Vec2 BaseFish::shoalCellOffset(int cell, const FishInfo* info) {
    if (!info) return kelp::Vec2();
    float x = 0.0f;
    float y = 0.0f;
    // The remainder gives the column and the quotient the row. Cell 5: 5 % 3 = 2 and 5 / 3 = 1, so
    // one spacing right and level with the path. Cell 7: remainder 1, quotient 2, so on the path's
    // x and one spacing below.
    switch (cell % 3) {
    case 0: x = -info->offsetx; break;
    case 2: x = info->offsetx; break;
    default: break;
    }
    switch (cell / 3) {
    case 0: y = info->offsety; break;
    case 2: y = -info->offsety; break;
    default: break;
    }
    return kelp::Vec2(x, y);
}

std::vector<kelp::Vec2> BaseFish::shoalOffsets(int count, const FishInfo* info) {
    std::vector<kelp::Vec2> offsets;
    for (int cell : drawShoalCells(count)) offsets.push_back(shoalCellOffset(cell, info));
    return offsets;
}

// ---- damage -------------------------------------------------------------------

bool BaseFish::tryCatch(BigNumInfo a) {
    // Two nets or a net and a beam can reach a fish in one step; once caught it
    // takes no more damage, or the stage would count its hit points twice.
    if (m_catched) return false;
    // Credit fish lose no hit points to a net, and a successful deal sets the caught flag itself.
    if (m_kind->role == FishRole::PhoneCredit) return DealHuaFeiFish(false);

    BigNumInfo damage;
    bool caught;
    if (isEnough(m_hp, a)) {
        m_hp = subResult(m_hp, a);
        damage = a;
        caught = false;
    } else {
        // The last hit only takes what is left: the stage budget counts real damage.
        damage = m_hp;
        caught = true;
    }
    NotifyHpChange(damage);
    ShowHpShowTimer();
    return caught;
}

bool BaseFish::SkillCatch(int mode) {
    if (m_catched) return false;
    if (m_kind->role == FishRole::PhoneCredit) return DealHuaFeiFish(mode == 100);

    switch (mode) {
    case 1:
    case 2: {
        CannonData* cannon = CannonData::getInstance();
        const BigNumInfo a = mode == 1 ? cannon->getMainSkill2Attack() : cannon->getMainCannonSkillAttack();
        const bool caught = tryCatch(a);
        // tryCatch leaves the flag to its caller, which here is this method.
        if (caught) setCatch(true);
        return caught;
    }
    case 100:
        // Reports all that is left, so an outright catch counts for as much as shooting the fish
        // down. At 0 there is nothing more to report.
        if (m_hp.value > 0.0f) NotifyHpChange(m_hp);
        return true;
    default: return false;
    }
}

// The integer division makes the rate fall in steps of ten stages: stages 0 to 9 give 1.94, stage
// 25 gives 1.94 * 0.95^2 = 1.75. Draws of 0 and 1 win until stage 130, where the rate drops just
// below 1 and only 0 is left.
float BaseFish::GetRate(int stage) { return 1.94f * std::pow(0.95f, static_cast<float>(stage / 10)); }

int BaseFish::GetHuaFeiCap(int s, bool catchAll) {
    if (s <= 0) return 0;
    if (s == 3 || s == 10) return catchAll ? 10 : 5;
    if (s == 20 || s == 30) return 5;
    if (s == 40) return catchAll ? 2 : 0;
    if (s == 50) return 2;
    // The order of the tests matters: 20 and 40 are answered above, so this takes 60, 80, 100 and
    // so on, which pay only when everything is caught. 70 and 90 fall through to the next test, 15
    // and 25 to the last, and 12 gets 0.
    if (s % 20 == 0) return catchAll ? 1 : 0;
    if (s % 10 == 0) return 1;
    if (s % 5 == 0) return 1;
    return 0;
}

// Does not look at the caught flag; tryCatch and SkillCatch do so before coming here, which keeps
// a fish from paying twice.
bool BaseFish::DealHuaFeiFish(bool catchAll) {
    const int s = m_stageOfIssue;
    const int v = m_creditValue;
    GameData* data = GameData::sharedGameData();
    if (data->getTotalMoney() + static_cast<float>(v) >= kCreditCeiling) return false;

    const int cap = GetHuaFeiCap(s, catchAll);
    // A value above the cap is refused outright, not cut down to it.
    if (cap <= 0 || v > cap) return false;

    if (!catchAll) {
        const int r = kelp::Random::randomInt(0, 100);
        if (!(static_cast<float>(r) < GetRate(s))) return false;
    }

    // The money is booked at the catch, before the pop-up flies, so losing the animation does not
    // lose the credit.
    data->AddTotalMoney(static_cast<float>(v));
    setCatch(true);
    return true;
}

void BaseFish::setCatch(bool paysCoins) {
    m_catched = true;
    m_hasPoint = paysCoins;
}

void BaseFish::setCatchAndGetPoint() { setCatch(true); }

void BaseFish::NotifyHpChange(BigNumInfo damage) {
    if (damage.value < 0.0f) return;
    m_hpNotifies.notify(damage);
}

// ---- hit-point bar ----------------------------------------------------------------

void BaseFish::placeHpBar() {
    const kelp::Vec2 p = getPosition();
    const float y = p.y + getHeight() / 2.0f + 10.0f;
    if (m_hpBarBg) m_hpBarBg->setPosition(p.x, y);
    // The bar is anchored at its left edge, so it starts 26 left of the fish's centre and shrinks
    // towards that side.
    if (m_hpBar) m_hpBar->setPosition(p.x - 26.0f, y);
}

void BaseFish::ShowHpShowTimer() {
    m_hpTimer = 0.0f;
    // Both sprites are made together on the first hit and afterwards only shown and hidden.
    if (!m_hpBarBg && !m_hpBar && m_layer) {
        SpriteCache* cache = SpriteCache::sharedSpriteCache();
        const int tag = static_cast<int>(m_layer->getID());
        const kelp::Vec2 p = getPosition();
        const float y = p.y + getHeight() / 2.0f + 10.0f;
        m_hpBarBg = cache->getSpriteByTagAndName(tag, "xy_hpd.png", kelp::Vec2(p.x, y), 1023);
        m_hpBar = cache->getSpriteByTagAndName(tag, "xy_hp.png", kelp::Vec2(p.x - 26.0f, y), 1024);
        if (m_hpBar) m_hpBar->setAnchorPoint(kelp::Vec2(0.0f, 0.5f));
    } else {
        if (m_hpBarBg && !m_hpBarBg->isVisible()) m_hpBarBg->setVisible(true);
        if (m_hpBar && !m_hpBar->isVisible()) m_hpBar->setVisible(true);
    }
    if (m_hpBar) m_hpBar->setScaleX(static_cast<float>(GetDivResult(m_hp, m_maxHp)) / 100.0f);
}

void BaseFish::HideHpShowTimer() {
    if (m_hpBar && m_hpBar->isVisible()) m_hpBar->setVisible(false);
    if (m_hpBarBg && m_hpBarBg->isVisible()) m_hpBarBg->setVisible(false);
}

// ---- the credit pop-up --------------------------------------------------------------

kelp::LabelAtlas* BaseFish::createCreditLabel(int value) {
    return kelp::LabelAtlas::create(formatText("%d", value), "num3.png", 33, 35, ' ');
}

void BaseFish::flyCreditPopup(const char* frame, const kelp::Vec2& at) {
    m_popup = m_layer ? kelp::Sprite::createWithSpriteFrameName(frame) : nullptr;
    if (!m_popup) {
        // Without a pop-up no action would ever end the catch, and the owner would keep the caught
        // fish, so the end is called directly.
        onCatchAnimationEnd();
        return;
    }
    m_popup->setPosition(at);
    m_layer->addChild(m_popup, kCreditPopupZ);
    const int v = getFishInfo();
    if (kelp::LabelAtlas* label = createCreditLabel(v)) {
        // Two digits need more room, so the label starts 25 further left.
        label->setPosition(v > 9 ? kelp::Vec2(102.0f, 30.0f) : kelp::Vec2(127.0f, 30.0f));
        m_popup->addChild(label, kCreditPopupLabelZ);
    }
    m_popup->runAction(kelp::Sequence::create(kelp::DelayTime::create(1.5f), kelp::MoveTo::create(0.7f, kCreditCounter),
                                              kelp::CallFunc::create([this] { onCatchAnimationEnd(); }), nullptr));
}

// ---- physics ---------------------------------------------------------------------

void BaseFish::addCollider(b2World* world) {
    if (!world) return;
    removeCollider();
    // getPosition is virtual and the base returns the origin, so call this on a fully built fish,
    // not from this class's constructor. m_heading gives a rebuilt body the last worked-out turn.
    m_body.create(world, this, m_kind->body(), getPosition(), m_heading);
}

void BaseFish::removeCollider() { m_body.remove(); }

void BaseFish::onCatchAnimationEnd() { setDestory(); }
