// The battle's side of the main cannon's skills: the four buttons at the
// lower right, their cooldown and running overlays with countdowns, the
// skill slot holding the laser, the snipe scope and strike, and the two
// gifts of the treasure box (a free laser, a free snipe strike).
//
// Readiness is always decided from the stored start times (CannonData) when
// a button is tapped; the overlays only show them, so a battle opened later
// (or after a restart) rebuilds them from the same times.
#include "battle/GameLayer.h"

#include "SpriteCache/SpriteCache.h"
#include "ui/guide/GuideLayer.h"
#include "battle/SnipeLayer.h"
#include "battle/objects/BaseBoss.h"
#include "battle/objects/Cannon.h"
#include "battle/objects/Coin.h"
#include "battle/objects/Laser.h"
#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "kelp/effects/ParticleSystem.h"
#include "kelp/scene/ProgressTimer.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Menu.h"
#include "kelp/ui/MenuItem.h"
#include "media/SoundManager.h"
#include "progress/CannonData.h"
#include "progress/StageData.h"
#include "ui/MenuHelper.h"
#include "ui/Qel_toast.h"
#include "ui/VoButton.h"
#include "ui/VoLableTTF.h"

#include <box2d/box2d.h>

namespace {

constexpr const char* kSkillClickSound = "Sound/ogg/click.ogg";
constexpr const char* kCritBoostSound = "Sound/ogg/skill3.ogg";
// Played looped by startBoost, so it goes on until stopCoinBoostLoop ends it by its sound id; the
// other sounds here play once.
constexpr const char* kCoinBoostLoop = "Sound/ogg/skill4.ogg";
constexpr const char* kSnipeSound = "Sound/ogg/Effect_006.ogg";

constexpr int kButtonZ = 5;
// These orders count inside the skill panel: button 5, plate 1038, running overlay 1039, cooldown
// overlay 1040, label 1048, so the countdown text stays readable over both overlays. The ring and
// the gift icon share the number 1038 but are children of the battle layer, so they are not sorted
// against the plate.
constexpr int kTimePlateZ = 1038;
constexpr int kContinueOverlayZ = 1039;
constexpr int kCdOverlayZ = 1040;
constexpr int kTimeLabelZ = 1048;
constexpr int kRingZ = 1038;
constexpr int kGiftIconZ = 1038;
constexpr int kSnipeLayerZ = 10;
// Below zero, so the strike's particles draw behind the layer's children that have an order of 0
// or more.
constexpr int kStrikeParticleZ = -1;
constexpr float kSnipeButtonScale = 1.32f;
constexpr float kRingTurnSeconds = 4.0f;

constexpr float kLaserDuration = 1.5f;
constexpr float kLaserWidth = 80.0f;

// Texts shown for a tap on a skill not learnt yet, with the main cannon level.
constexpr int kNotLearntText[4] = {0, 291, 292, 293};

/// The lower-right corner where the buttons sit, as offsets from the right edge.
kelp::Vec2 buttonPosition(int index, float w) {
    // x is measured leftwards from the right edge and y upwards from the bottom, so a new width
    // moves the buttons with the edge. At w = 960, slot 0 sits at (891, 55) and slot 3 at (793,
    // 43).
    static constexpr float kOffsets[4][2] = {{69, 55}, {50, 145}, {136, 124}, {167, 43}};
    return kelp::Vec2(w - kOffsets[index][0], kOffsets[index][1]);
}

// Drops the fraction, so 0.9 s left becomes 0: a skill in its last part of a second already counts
// as ready for a tap, and no overlay is rebuilt for it.
int whole(float seconds) { return static_cast<int>(seconds); }

/// r seconds left of T counted down on a radial overlay. Time beyond T (a
/// god's longer running time, a clock set back) keeps the overlay full until
/// the rest fits in T.
kelp::FiniteTimeAction* countDown(float r, float total) {
    // Without a total there is no share to show and the division below would be by zero. The
    // action still lasts r seconds, so a callback queued behind it comes at the right time.
    if (total <= 0.0f) return kelp::ProgressFromTo::create(r, 0.0f, 0.0f);
    if (r > total) {
        // With r = 50 and total = 30 the overlay stays at 100 percent for 20 s, then empties over
        // 30 s. Both parts together last r.
        return kelp::Sequence::create(kelp::ProgressFromTo::create(r - total, 100.0f, 100.0f),
                                      kelp::ProgressFromTo::create(total, 100.0f, 0.0f), nullptr);
    }
    // Starts at the share still left: r = 15 of total = 60 begins at 25 percent and reaches 0
    // after 15 s.
    return kelp::ProgressFromTo::create(r, r * 100.0f / total, 0.0f);
}

// Gives null when the frame or the timer can't be made; showSkillTime tests for that before it
// places or runs the overlay.
kelp::ProgressTimer* radialOverlay(const char* frame) {
    kelp::Sprite* sprite = kelp::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    kelp::ProgressTimer* timer = kelp::ProgressTimer::create(sprite);
    if (!timer) return nullptr;
    timer->setType(kelp::ProgressTimer::Type::RADIAL);
    timer->setMidpoint(kelp::Vec2(0.5f, 0.5f));
    return timer;
}

} // namespace

// ---- the buttons ---------------------------------------------------------------

void GameLayer::createSkillList() {
    // Buttons, overlays, plates and labels all hang on this panel, so without it there is nothing
    // to build.
    if (!hud.skillPanel) return;
    const float w = winSize.width;
    CannonData* cd = CannonData::getInstance();
    // The array index is the slot id used by SkillState and by the calls that take an id. Slots 2
    // and 3 carry the numbers 3 and 4 in their frames, click handlers and cooldown getters, so
    // GetSkill3CDTime belongs to slot 2. Keep both numberings in step when changing either.
    kelp::MenuItem* items[4] = {
        VoButton::create("skill0.png", [this](kelp::Ref* s) { ClickSkill0(s); }),
        VoButton::create("skill1.png", [this](kelp::Ref* s) { ClickSkill1(s); }),
        createMenuSprite("skill3.png", [this](kelp::Ref* s) { ClickSkill3(s); }),
        createMenuSprite("skill4.png", [this](kelp::Ref* s) { ClickSkill4(s); }),
    };
    for (int i = 0; i < SkillState::kSlots; ++i) {
        kelp::MenuItem* item = items[i];
        // A button that could not be made leaves its slot unset; OpenSkillBtn and skillCooled test
        // for that.
        if (!item) continue;
        item->setPosition(buttonPosition(i, w));
        if (i == 0) item->setScale(kSnipeButtonScale);
        item->setEnabled(true);
        // Each button gets a menu of its own at (0, 0), so the item's position can be given
        // directly in panel coordinates.
        kelp::Menu* menu = kelp::Menu::create(item, nullptr);
        menu->setPosition(kelp::Vec2(0, 0));
        hud.skillPanel->addChild(menu, kButtonZ);
        skills.skillButtons[i] = item;
    }

    // What was cooling or running when the last battle ended goes on.
    const float cdLeft[4] = {cd->GetSkill0CDTime(), cd->GetSkill1CDTime(), cd->GetSkill3CDTime(),
                             cd->GetSkill4CDTime()};
    const float cdTotal[4] = {cd->GetSkill0TotalCDTime(), cd->GetSkill1TotalCDTime(), cd->GetSkill3TotalCDTime(),
                              cd->GetSkill4TotalCDTime()};
    for (int id = 0; id < SkillState::kSlots; ++id) {
        const kelp::Vec2 p = buttonPosition(id, w);
        // Running is asked first because a running boost is cooling as well, and the running
        // overlay must win. Slots 0 and 1 have no running time and go straight to the cooldown.
        if (const int running = id >= 2 ? whole(cd->GetSkillContinueTime(id)) : 0; running > 0) {
            kelp::log("skill %d running, %d s left", id, running);
            ShowSkillContinueTime(id, static_cast<float>(running), cd->GetSkillTotalContinueTime(id), p);
        } else if (const int left = whole(cdLeft[id]); left > 0) {
            kelp::log("skill %d cooling, %d s left", id, left);
            ShowSkillCDTime(id, static_cast<float>(left), cdTotal[id], p);
        }
    }
}

// A null sender starts the skill without the click sound.
void GameLayer::ClickSkill0(kelp::Ref* sender) {
    GuideLayer::hide();
    if (sender) SoundManager::sharedSoundManager()->playEffect(kSkillClickSound, false);
    CannonData* cd = CannonData::getInstance();
    if (whole(cd->GetSkill0CDTime()) != 0) return;
    ShowMagic3();
    // The start time has to be stored before the next line reads the cooldown back; read earlier,
    // it would still be the old, finished one and the overlay would end at once.
    cd->SetMainCannonPurchasedSkillClickTime(getcurrTime());
    ShowSkillCDTime(0, static_cast<float>(whole(cd->GetSkill0CDTime())), cd->GetSkill0TotalCDTime(),
                    buttonPosition(0, winSize.width));
}

// The refusals for an unlearnt skill, a cooldown and a waiting laser all return before the click
// time is stored, so a refused tap costs no cooldown.
void GameLayer::ClickSkill1(kelp::Ref* /*sender*/) {
    GuideLayer::hide();
    SoundManager::sharedSoundManager()->playEffect(kSkillClickSound, false);
    CannonData* cd = CannonData::getInstance();
    if (cd->GetMainSkillLevel(1) < 1) {
        Qel_toast::show(formatText(LoadString(kNotLearntText[1]), cd->getMainCannonInfo().level).c_str());
        return;
    }
    if (whole(cd->GetSkill1CDTime()) != 0) return;
    // A charged laser still waits for its aim: a second one would only
    // spend the cooldown.
    if (!laserRequestWelcome()) return;
    // This may only note the request while the last beam is still out. The cooldown starts now in
    // both cases, and updateSkillSlot makes the laser later.
    useSkill(1);
    cd->SetMainCannonSkillClickTime(1, getcurrTime());
    ShowSkillCDTime(1, static_cast<float>(whole(cd->GetSkill1CDTime())), cd->GetSkill1TotalCDTime(),
                    buttonPosition(1, winSize.width));
}

void GameLayer::ClickSkill3(kelp::Ref* /*sender*/) { startBoost(2); }

void GameLayer::ClickSkill4(kelp::Ref* /*sender*/) { startBoost(3); }

// Shared by slots 2 and 3, whose effect is a running time rather than an object: storing the start
// time is what switches the boost on, and the overlay, ring and sound follow from it.
void GameLayer::startBoost(int id) {
    SoundManager* sound = SoundManager::sharedSoundManager();
    sound->playEffect(kSkillClickSound, false);
    CannonData* cd = CannonData::getInstance();
    if (cd->GetMainSkillLevel(id) < 1) {
        Qel_toast::show(formatText(LoadString(kNotLearntText[id]), cd->getMainCannonInfo().level).c_str());
        return;
    }
    // A running skill is cooling too: its cooldown counts from the same start.
    if (whole(id == 2 ? cd->GetSkill3CDTime() : cd->GetSkill4CDTime()) > 0) return;
    // Must come before the remaining time is read below, since that is worked out from this start.
    cd->SetMainCannonSkillClickTime(id, getcurrTime());
    ++runCounts().skillUses[id];
    ShowSkillContinueTime(id, static_cast<float>(whole(cd->GetSkillContinueTime(id))),
                          cd->GetSkillTotalContinueTime(id), buttonPosition(id, winSize.width));
    if (id == 2) {
        sound->playEffect(kCritBoostSound, false);
    } else {
        // A loop still playing is ended first; overwriting its id would leave no way to stop it.
        stopCoinBoostLoop();
        skills.coinBoostSoundId = sound->playEffect(kCoinBoostLoop, true);
    }
}

void GameLayer::OpenSkillBtn(int skillId) {
    // The range is tested before the array is read, so an unknown id is ignored.
    if (skillId >= 0 && skillId < SkillState::kSlots && skills.skillButtons[skillId])
        skills.skillButtons[skillId]->setEnabled(true);
}

// ---- the overlays --------------------------------------------------------------

void GameLayer::ShowSkillCDTime(int index, float remaining, float total, const kelp::Vec2& position) {
    showSkillTime(index, remaining, total, position, false);
}

void GameLayer::ShowSkillContinueTime(int index, float remaining, float total, const kelp::Vec2& position) {
    showSkillTime(index, remaining, total, position, true);
    // The ring marks a running boost around the cannon's place at the bottom centre, and only
    // slots 2 and 3 have one.
    if (index != 2 && index != 3) return;
    // A reference to the stored pointer, so the sprite made below lands in the skill state, where
    // the matching expiry method finds and removes it.
    kelp::Sprite*& ring = index == 2 ? skills.skill2Ring : skills.skill3Ring;
    if (ring) return; // one ring however often the skill restarts
    ring = kelp::Sprite::createWithSpriteFrameName(index == 2 ? "quan-parts-quan.png" : "hongquan-parts-l.png");
    if (!ring) return;
    ring->setPosition(winSize.width / 2, 15.0f);
    if (index == 2) ring->setRotation(30.0f);
    ring->runAction(kelp::RepeatForever::create(kelp::RotateBy::create(kRingTurnSeconds, 360.0f)));
    addChild(ring, kRingZ);
}

// Common to both countdowns of a slot. It starts the chosen overlay with an expiry call at its
// end, hides the other one, and fills the plate and label that both share. Overlays are made on
// first use and reused afterwards.
void GameLayer::showSkillTime(int i, float remaining, float total, const kelp::Vec2& p, bool running) {
    if (i < 0 || i >= SkillState::kSlots || !hud.skillPanel) return;
    kelp::ProgressTimer*& overlay = running ? skills.continueOverlays[i] : skills.cdOverlays[i];
    kelp::ProgressTimer* other = running ? skills.cdOverlays[i] : skills.continueOverlays[i];
    // The expiry call is queued behind the countdown on the overlay itself. A running time that
    // ends leads into the cooldown; a cooldown that ends clears the slot's display through
    // skillCooled.
    kelp::FiniteTimeAction* action =
        kelp::Sequence::create(countDown(remaining, total), kelp::CallFunc::create([this, i, running] {
                                   if (running) {
                                       if (i == 2) skill2ContinueTimeExpired();
                                       if (i == 3) skill3ContinueTimeExpired();
                                       return;
                                   }
                                   switch (i) {
                                   case 0: skill0CDTimeExpired(); break;
                                   case 1: skill1CDTimeExpired(); break;
                                   case 2: skill2CDTimeExpired(); break;
                                   default: skill3CDTimeExpired(); break;
                                   }
                               }),
                               nullptr);
    if (!overlay) {
        overlay = radialOverlay(running ? "continueTimer.png" : "cdTimer.png");
        if (overlay) {
            overlay->setPosition(p);
            hud.skillPanel->addChild(overlay, running ? kContinueOverlayZ : kCdOverlayZ);
        }
    } else {
        // The earlier countdown must go before the new one runs, or its expiry call would still
        // come and end the new display too early.
        overlay->stopAllActions();
    }
    if (overlay) {
        overlay->runAction(action);
        overlay->setVisible(true);
    }
    // One overlay per slot is visible at a time; when a boost runs out, the cooldown takes the
    // running overlay's place here.
    if (other) other->setVisible(false);

    const std::string text = GetTimeStrByTime(remaining, false);
    // Plate and label are made together on the slot's first countdown; later calls only change the
    // text and show them again.
    if (!skills.timeBackgrounds[i]) {
        skills.timeBackgrounds[i] = kelp::Sprite::createWithSpriteFrameName("timeShow.png");
        if (skills.timeBackgrounds[i]) {
            skills.timeBackgrounds[i]->setPosition(p);
            hud.skillPanel->addChild(skills.timeBackgrounds[i], kTimePlateZ);
        }
        skills.timeLabels[i] = VoLableTTF::create(text.c_str(), "Arial", 16, true);
        if (skills.timeLabels[i]) {
            skills.timeLabels[i]->setPosition(p);
            hud.skillPanel->addChild(skills.timeLabels[i], kTimeLabelZ);
        }
    } else if (skills.timeLabels[i]) {
        skills.timeLabels[i]->setString(text);
    }
    if (skills.timeBackgrounds[i]) skills.timeBackgrounds[i]->setVisible(true);
    if (skills.timeLabels[i]) skills.timeLabels[i]->setVisible(true);
}

// Hides what showSkillTime put up but keeps the nodes for the next use. Hiding the label also
// takes the slot out of updateSkillLabels.
void GameLayer::skillCooled(int i) {
    if (skills.cdOverlays[i]) skills.cdOverlays[i]->setVisible(false);
    if (skills.skillButtons[i]) skills.skillButtons[i]->setEnabled(true);
    if (skills.timeBackgrounds[i]) skills.timeBackgrounds[i]->setVisible(false);
    if (skills.timeLabels[i]) skills.timeLabels[i]->setVisible(false);
}

void GameLayer::skill0CDTimeExpired() { skillCooled(0); }
void GameLayer::skill1CDTimeExpired() { skillCooled(1); }
void GameLayer::skill2CDTimeExpired() { skillCooled(2); }
void GameLayer::skill3CDTimeExpired() { skillCooled(3); }

void GameLayer::skill2ContinueTimeExpired() {
    CannonData* cd = CannonData::getInstance();
    // The cooldown goes exactly where the running overlay was; the computed button position serves
    // when there is no such overlay.
    const kelp::Vec2 p =
        skills.continueOverlays[2] ? skills.continueOverlays[2]->getPosition() : buttonPosition(2, winSize.width);
    // The cooldown has been counting since the tap, so just the rest is shown: with 90 s left of
    // 120 the overlay starts at 75 percent. This runs inside the running overlay's own action, and
    // showSkillTime restarts the cooldown overlay, not that one.
    ShowSkillCDTime(2, cd->GetSkill3CDTime(), cd->GetSkill3TotalCDTime(), p);
    if (skills.skill2Ring) {
        skills.skill2Ring->stopAllActions();
        skills.skill2Ring->removeFromParent();
        // Cleared so that the next ShowSkillContinueTime builds a new ring; a pointer left here
        // would make it return early.
        skills.skill2Ring = nullptr;
    }
}

void GameLayer::skill3ContinueTimeExpired() {
    CannonData* cd = CannonData::getInstance();
    const kelp::Vec2 p =
        skills.continueOverlays[3] ? skills.continueOverlays[3]->getPosition() : buttonPosition(3, winSize.width);
    ShowSkillCDTime(3, cd->GetSkill4CDTime(), cd->GetSkill4TotalCDTime(), p);
    if (skills.skill3Ring) {
        skills.skill3Ring->stopAllActions();
        skills.skill3Ring->removeFromParent();
        skills.skill3Ring = nullptr;
    }
    // The coin rush's loop ends with the rush.
    stopCoinBoostLoop();
}

// Reads the times afresh from CannonData instead of counting down itself, so the text follows the
// stored start times. Hidden labels are skipped.
void GameLayer::updateSkillLabels() {
    CannonData* cd = CannonData::getInstance();
    for (int i = 0; i < SkillState::kSlots; ++i) {
        VoLableTTF* label = skills.timeLabels[i];
        if (!label || !label->isVisible()) continue;
        float t = 0.0f;
        switch (i) {
        case 0: t = cd->GetSkill0CDTime(); break;
        case 1: t = cd->GetSkill1CDTime(); break;
        default:
            // A boost shows its running time while there is any, then its cooldown.
            t = cd->GetSkillContinueTime(i);
            if (t <= 0.0f) t = i == 2 ? cd->GetSkill3CDTime() : cd->GetSkill4CDTime();
            break;
        }
        // At zero the last text stays; the label is hidden by the overlay's expiry call, not here.
        if (t > 0.0f) label->setString(GetTimeStrByTime(t, false));
    }
}

void GameLayer::stopCoinBoostLoop() {
    // Ids below 1 mean that no loop is playing. As the id is reset to -1 below, repeated calls
    // from a restart, the end of the rush and endSkills do no harm.
    if (skills.coinBoostSoundId < 1) return;
    SoundManager::sharedSoundManager()->stopEffect(skills.coinBoostSoundId);
    skills.coinBoostSoundId = -1;
}

// ---- the skill slot ------------------------------------------------------------

bool GameLayer::laserRequestWelcome() const {
    // The cast gives null for an empty slot, which counts as welcome. A laser with no shots left
    // is welcome too, since its successor can wait; one with shots left, or a request already
    // pending, is not.
    auto* waiting = dynamic_cast<Laser*>(laser);
    return !(waiting && waiting->getShotsLeft() > 0) && !skills.laserPending;
}

void GameLayer::useSkill(int skillId) {
    // Skill 1 is the only one that occupies the slot; the snipe strike and the boosts go their own
    // ways.
    if (skillId != 1) return;
    if (!laserRequestWelcome()) {
        // One charged laser at a time: it keeps its charge, the request goes.
        kelp::log("laser request dropped: a laser is waiting for its aim");
        return;
    }
    if (laser) {
        // The last beam is still out; the new laser charges as soon as it goes.
        skills.laserPending = true;
        return;
    }
    // The slot owns this object from here on. updateSkillSlot drives it each call and deletes it
    // once it reports that it is done.
    laser = new Laser(this, true, 1, kLaserDuration, kLaserWidth, mainCannon, world);
    // Counted when the laser is really made, so a pending request counts once, on the second call,
    // and a dropped one not at all.
    ++runCounts().skillUses[1];
}

bool GameLayer::isSkillAvailable(int /*skillId*/) const { return laser == nullptr; }

// Does not clear the slot's pointer; the caller must do that straight after, as updateSkillSlot
// does. A null or foreign object fails the cast and is left alone.
void GameLayer::deleteSkill(BaseGameObject* skill) {
    auto* s = dynamic_cast<BaseSkill*>(skill);
    // The game makes no other skill objects; anything else is not the slot's to delete.
    if (s && s->getSkillId() < 2) delete s;
}

void GameLayer::updateSkillSlot(float dt) {
    if (laser) {
        if (laser->needDestory()) {
            deleteSkill(laser);
            laser = nullptr;
            // The set holds the bodies met by the beam that is now gone; left in place, they would
            // not be hit by the next one.
            skills.laserInside.clear();
        } else {
            laser->gameObjectUpdate(dt);
        }
    }
    // Placed after the removal above, so a waiting laser begins in the same update in which the
    // old one goes.
    if (!laser && skills.laserPending) {
        // Must be cleared before useSkill: laserRequestWelcome refuses while it is set, and the
        // request would be dropped.
        skills.laserPending = false;
        useSkill(1);
    }
}

void GameLayer::laserTouch(const kelp::Vec2& point) {
    if (auto* l = dynamic_cast<Laser*>(laser)) {
        if (l->isCaster()) l->onTouch(point);
    }
}

// Has to run before the physics step. It rebuilds the set of bodies already in the beam, and
// laserEnters then adds those that come in during the step.
void GameLayer::noteLaserContacts() {
    skills.laserInside.clear();
    auto* l = dynamic_cast<Laser*>(laser);
    if (!l || !l->getBody()) return;
    for (b2ContactEdge* e = l->getBody()->GetContactList(); e; e = e->next) {
        // Box2D lists a contact as soon as the bounding boxes overlap, so IsTouching is needed to
        // keep out bodies that are near the beam but not in it.
        if (e->contact->IsTouching()) skills.laserInside.insert(e->other);
    }
}

// True just for a body's first insertion: a fish made of three polygons may begin three contacts,
// and the first gives true, the other two false.
bool GameLayer::laserEnters(const b2Body* other) {
    // Box2D begins one contact per pair of polygons; a fish already touching
    // the beam before this step, or already hit in it, is not hit again.
    return skills.laserInside.insert(other).second;
}

// The type is read before the cast, as the casts are unchecked; objects of other types are
// ignored. The laser passes 1 as its skill number, the snipe strike 2.
void GameLayer::processLaserCatchFish(BaseGameObject* object) {
    if (!object) return;
    if (object->getGameObjectType() == OBJECT_FISH) {
        static_cast<BaseFish*>(object)->SkillCatch(1);
    } else if (object->getGameObjectType() == OBJECT_BOSS) {
        static_cast<BaseBoss*>(object)->CatchSkill(1);
    }
}

// ---- the gifts -----------------------------------------------------------------

void GameLayer::AnimationDo(int kind) {
    // Kind 14 is the free laser and kind 16 the free snipe strike; other kinds have no flight
    // here.
    if (kind != 14 && kind != 16) return;
    const bool isLaser = kind == 14;
    // A reference to the stored pointer: the early landing below clears it through the member, and
    // the new icon is then stored in the same place.
    kelp::Sprite*& icon = isLaser ? skills.laserGiftIcon : skills.snipeGiftIcon;
    // A second gift of the kind while one flies: the first lands at once.
    if (icon) {
        if (isLaser) {
            onLaserAnmationEnd();
        } else {
            onSkill0AnmationEnd();
        }
    }
    icon = kelp::Sprite::createWithSpriteFrameName(isLaser ? "skill1.png" : "skill0.png");
    if (!icon) {
        // No icon to fly: the gift still arrives.
        if (isLaser) {
            useSkill(1);
        } else {
            ShowMagic3();
        }
        return;
    }
    icon->setPosition(BaseFish::getLastPos());
    addChild(icon, kGiftIconZ);
    // The flight takes 0.6 + 0.5 + 0.7 = 1.8 s, from the last fish position to the bottom centre,
    // and the gift is given at its end.
    icon->runAction(kelp::Sequence::create(
        kelp::JumpBy::create(0.6f, kelp::Vec2(30, 30), 150.0f, 1), kelp::DelayTime::create(0.5f),
        kelp::MoveTo::create(0.7f, kelp::Vec2(winSize.width / 2, 10.0f)), kelp::CallFunc::create([this, isLaser] {
            if (isLaser) {
                onLaserAnmationEnd();
            } else {
                onSkill0AnmationEnd();
            }
        }),
        nullptr));
}

void GameLayer::onLaserAnmationEnd() {
    if (skills.laserGiftIcon) {
        // Needed when a second gift cuts this flight short: the call waiting at the end of the old
        // flight would otherwise give the same gift twice.
        skills.laserGiftIcon->stopAllActions();
        skills.laserGiftIcon->removeFromParent();
        skills.laserGiftIcon = nullptr;
    }
    useSkill(1);
}

void GameLayer::onSkill0AnmationEnd() {
    if (skills.snipeGiftIcon) {
        skills.snipeGiftIcon->stopAllActions();
        skills.snipeGiftIcon->removeFromParent();
        skills.snipeGiftIcon = nullptr;
    }
    ShowMagic3();
}

// ---- the snipe strike ----------------------------------------------------------

void GameLayer::ShowMagic3() {
    // One scope at a time. The pointer is set until forgetSnipeLayer clears it, so a further
    // request meanwhile changes nothing.
    if (skills.snipeLayer) return;
    kelp::Node* scene = getGameScene();
    if (!scene) return;
    SnipeLayer* scope = SnipeLayer::create(this);
    if (!scope) return;
    scope->retain(); // the battle forgets it at the strike; the scene may drop it first
    skills.snipeLayer = scope;
    scene->addChild(scope, kSnipeLayerZ);
    // Reached only once the scope is really on the scene, so early returns are not counted as a
    // use.
    ++runCounts().skillUses[0];
}

// On false the target is left unwritten, so the caller must test the result before using it. A
// boss that is already caught is no target.
bool GameLayer::getSnipeTarget(kelp::Vec2* at) const {
    if (!boss || boss->isCatched() || !boss->getSprite()) return false;
    *at = boss->getSprite()->getPosition();
    return true;
}

void GameLayer::ShowSnipeEffect(const kelp::Vec2& point) {
    SoundManager::sharedSoundManager()->playEffect(kSnipeSound, false);
    if (kelp::ParticleSystem* p =
            SpriteCache::sharedSpriteCache()->getParticleByFile("ParticleEffect/SkillBubble01.plist")) {
        p->setPosition(point);
        addChild(p, kStrikeParticleZ);
    }
    // Outside the particle check on purpose: the strike takes effect even when the particle file
    // gives nothing.
    magic3End();
}

// The strike reaches every fish in both shoal lists, wherever the shot was aimed, and then the
// boss if it is not caught yet. The scope is let go last.
void GameLayer::magic3End() {
    for (ShoalList* list : {&shoals, &groupShoals}) {
        for (Shoal* shoal : *list) {
            for (BaseFish* fish : *shoal) fish->SkillCatch(2);
        }
    }
    if (boss && !boss->isCatched()) boss->CatchSkill(2);
    forgetSnipeLayer();
}

void GameLayer::forgetSnipeLayer() {
    if (!skills.snipeLayer) return;
    // The member is cleared before the scope is told, so a call coming back in here would stop at
    // the check above. The release matches the retain in ShowMagic3 and comes last, because it may
    // destroy the scope.
    SnipeLayer* scope = skills.snipeLayer;
    skills.snipeLayer = nullptr;
    scope->forgetBattle();
    scope->release();
}

// Ends what lives outside this layer: the loop belongs to the sound manager and the scope is a
// child of the scene, so neither would go just because the layer does.
void GameLayer::endSkills() {
    stopCoinBoostLoop();
    forgetSnipeLayer();
}

// ---- the coin rush -------------------------------------------------------------

void GameLayer::releaseSkillCoin() {
    if (!mainCannon || !mainCannon->getSprite()) return;
    BigNumInfo v = StageData::getInstance()->getFishCoin(-1);
    // The rate is a percentage of the stage's coin value: a value of 2 at a rate of 10 becomes
    // 0.2.
    v.value = v.value * static_cast<float>(CannonData::getInstance()->getMainSkill5CoinRate()) / 100.0f;
    // Brings the value back to 1 or more by moving down one thousands step at a time: 0.2 at base
    // 3 becomes 200 at base 2. It stops at base 0, so a smaller amount stays a fraction there and
    // a zero value can't loop forever.
    while (v.value < 1.0f && v.base >= 1) {
        v.value *= 1000.0f;
        v.base -= 1;
    }
    // The coin appears 100 above the main cannon's sprite, which is why the method returns early
    // without one.
    addCoin(mainCannon->getSprite()->getPosition() + kelp::Vec2(0.0f, 100.0f), v);
}
