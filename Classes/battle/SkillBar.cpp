/*
 * Puts four skill buttons on the HUD panel and carries each tap through to the battle. A tap
 * stores its click time in CannonData, and the time left is read back from there for the overlays
 * and labels, so countdowns outlast a battle. Slots 0 and 1 only cool, while slots 2 and 3 run
 * first and then show the rest of their cooldown. Lasers pass through useSkill and snipe strikes
 * through ShowMagic3, whether they come from a button or a gift. createSkillList has to come
 * first, since no countdown is shown without the panel.
 */
#include "battle/SkillBar.h"

#include "SpriteCache/SpriteCache.h"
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
#include "ui/MenuHelper.h"
#include "ui/Qel_toast.h"
#include "ui/VoButton.h"
#include "ui/VoLableTTF.h"
#include "ui/guide/GuideLayer.h"

#include <string>

namespace {

constexpr const char* kSkillClickSound = "Sound/ogg/click.ogg";
constexpr const char* kCritBoostSound = "Sound/ogg/skill3.ogg";
constexpr const char* kCoinBoostLoop = "Sound/ogg/skill4.ogg";
constexpr const char* kSnipeSound = "Sound/ogg/Effect_006.ogg";

constexpr int kButtonZ = 5;
// On the panel the plate lies under both overlays and the label above them, so the time stays
// readable while an overlay sweeps over the button.
constexpr int kTimePlateZ = 1038;
constexpr int kContinueOverlayZ = 1039;
constexpr int kCdOverlayZ = 1040;
constexpr int kTimeLabelZ = 1048;
constexpr int kRingZ = 1038;
constexpr int kGiftIconZ = 1038;
constexpr int kSnipeLayerZ = 10;
constexpr int kStrikeParticleZ = -1;
constexpr float kSnipeButtonScale = 1.32f;
constexpr float kRingTurnSeconds = 4.0f;

// Texts shown for a tap on a skill not learnt yet, with the main cannon level.
constexpr int kNotLearntText[4] = {0, 291, 292, 293};

// Cuts the fraction off: 0.9 s left becomes 0, so a skill counts as ready during the last part
// second of its cooldown.
int whole(float seconds) { return static_cast<int>(seconds); }

/// r seconds left of T counted down on a radial overlay. Time beyond T (a
/// god's longer running time, a clock set back) keeps the overlay full until
/// the rest fits in T.
kelp::FiniteTimeAction* countDown(float r, float total) {
    // Without a total there is no share to work out and the division below must not run. The
    // overlay stays empty for r seconds, so what follows in the sequence still comes on time.
    if (total <= 0.0f) return kelp::ProgressFromTo::create(r, 0.0f, 0.0f);
    if (r > total) {
        // With r = 50 and total = 30 the overlay stays full for 20 s, then empties over the
        // remaining 30 s.
        return kelp::Sequence::create(kelp::ProgressFromTo::create(r - total, 100.0f, 100.0f),
                                      kelp::ProgressFromTo::create(total, 100.0f, 0.0f), nullptr);
    }
    // With r = 15 and total = 60 the overlay starts at 25 percent and reaches 0 after 15 s.
    return kelp::ProgressFromTo::create(r, r * 100.0f / total, 0.0f);
}

// Null when the frame or the timer cannot be made; the caller has to check.
kelp::ProgressTimer* radialOverlay(const char* frame) {
    kelp::Sprite* sprite = kelp::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    kelp::ProgressTimer* timer = kelp::ProgressTimer::create(sprite);
    if (!timer) return nullptr;
    timer->setType(kelp::ProgressTimer::Type::RADIAL);
    timer->setMidpoint(kelp::Vec2(0.5f, 0.5f));
    return timer;
}

// For skills 1 to 3 only: the snipe in slot 0 has no level check and no text of its own in the
// table.
void showNotLearnt(int skillId) {
    CannonData* cd = CannonData::getInstance();
    Qel_toast::show(formatText(LoadString(kNotLearntText[skillId]), cd->getMainCannonInfo().level).c_str());
}

} // namespace

// The scope was created with a pointer to this bar and may stay in the scene longer, so the link
// is cut before the bar goes.
SkillBar::~SkillBar() { forgetSnipeLayer(); }

// Offsets count from the right edge and the bottom, so the buttons keep to the right corner at any
// width: slot 0 in a 960 wide window sits at (891, 55). The index is not checked and must be 0 to
// 3.
kelp::Vec2 SkillBar::buttonPosition(int index, float w) {
    static constexpr float kOffsets[4][2] = {{69, 55}, {50, 145}, {136, 124}, {167, 43}};
    return kelp::Vec2(w - kOffsets[index][0], kOffsets[index][1]);
}

// ---- the buttons ---------------------------------------------------------------

void SkillBar::createSkillList(kelp::Node* hudPanel) {
    if (!hudPanel) return;
    // Set before the countdowns are restored below, because showSkillTime returns at once while
    // the panel is null.
    panel = hudPanel;
    const float w = windowWidth();
    CannonData* cd = CannonData::getInstance();
    kelp::MenuItem* items[4] = {
        VoButton::create("skill0.png", [this](kelp::Ref* s) { ClickSkill0(s != nullptr); }),
        VoButton::create("skill1.png", [this](kelp::Ref*) { ClickSkill1(); }),
        createMenuSprite("skill3.png", [this](kelp::Ref*) { startBoost(2); }),
        createMenuSprite("skill4.png", [this](kelp::Ref*) { startBoost(3); }),
    };
    for (int i = 0; i < SkillState::kSlots; ++i) {
        kelp::MenuItem* item = items[i];
        if (!item) continue;
        item->setPosition(buttonPosition(i, w));
        if (i == 0) item->setScale(kSnipeButtonScale);
        // A cooling skill is refused by the time checks in the click methods, not by the button's
        // enabled state.
        item->setEnabled(true);
        kelp::Menu* menu = kelp::Menu::create(item, nullptr);
        menu->setPosition(kelp::Vec2(0, 0));
        panel->addChild(menu, kButtonZ);
        state.skillButtons[i] = item;
    }

    // What was cooling or running when the last battle ended goes on.
    const float cdLeft[4] = {cd->GetSkill0CDTime(), cd->GetSkill1CDTime(), cd->GetSkill3CDTime(),
                             cd->GetSkill4CDTime()};
    // Slots and getter numbers part after 1: slot 2 reads the Skill3 times and slot 3 the Skill4
    // times.
    const float cdTotal[4] = {cd->GetSkill0TotalCDTime(), cd->GetSkill1TotalCDTime(), cd->GetSkill3TotalCDTime(),
                              cd->GetSkill4TotalCDTime()};
    for (int id = 0; id < SkillState::kSlots; ++id) {
        const kelp::Vec2 p = buttonPosition(id, w);
        // Running time is looked at first because a running boost is cooling as well; its cooldown
        // appears when boostEnded follows. Less than a whole second left shows nothing.
        if (const int running = id >= 2 ? whole(cd->GetSkillContinueTime(id)) : 0; running > 0) {
            kelp::log("skill %d running, %d s left", id, running);
            ShowSkillContinueTime(id, static_cast<float>(running), cd->GetSkillTotalContinueTime(id), p);
        } else if (const int left = whole(cdLeft[id]); left > 0) {
            kelp::log("skill %d cooling, %d s left", id, left);
            ShowSkillCDTime(id, static_cast<float>(left), cdTotal[id], p);
        }
    }
}

// With `fromButton` false the strike starts the same way, only without the click sound.
void SkillBar::ClickSkill0(bool fromButton) {
    GuideLayer::hide();
    if (fromButton) SoundManager::sharedSoundManager()->playEffect(kSkillClickSound, false);
    CannonData* cd = CannonData::getInstance();
    if (whole(cd->GetSkill0CDTime()) != 0) return;
    ShowMagic3();
    // Stamped before the overlay is shown, since the time left is asked for again on the next
    // line.
    cd->SetMainCannonPurchasedSkillClickTime(getcurrTime());
    ShowSkillCDTime(0, static_cast<float>(whole(cd->GetSkill0CDTime())), cd->GetSkill0TotalCDTime(),
                    buttonPosition(0, windowWidth()));
}

void SkillBar::ClickSkill1() {
    GuideLayer::hide();
    SoundManager::sharedSoundManager()->playEffect(kSkillClickSound, false);
    CannonData* cd = CannonData::getInstance();
    if (cd->GetMainSkillLevel(1) < 1) {
        showNotLearnt(1);
        return;
    }
    if (whole(cd->GetSkill1CDTime()) != 0) return;
    // A charged laser still waits for its aim: a second one would only
    // spend the cooldown.
    if (!laserRequestWelcome()) return;
    // The laser may charge now or be kept pending until the last beam is gone; the cooldown starts
    // with the tap in both cases.
    useSkill(1);
    cd->SetMainCannonSkillClickTime(1, getcurrTime());
    ShowSkillCDTime(1, static_cast<float>(whole(cd->GetSkill1CDTime())), cd->GetSkill1TotalCDTime(),
                    buttonPosition(1, windowWidth()));
}

// Takes id 2 (the critical boost) or 3 (the coin boost). Only the running time is shown here;
// boostEnded switches to the cooldown when that countdown finishes.
void SkillBar::startBoost(int id) {
    SoundManager* sound = SoundManager::sharedSoundManager();
    sound->playEffect(kSkillClickSound, false);
    CannonData* cd = CannonData::getInstance();
    if (cd->GetMainSkillLevel(id) < 1) {
        showNotLearnt(id);
        return;
    }
    // A running skill is cooling too: its cooldown counts from the same start.
    if (whole(id == 2 ? cd->GetSkill3CDTime() : cd->GetSkill4CDTime()) > 0) return;
    cd->SetMainCannonSkillClickTime(id, getcurrTime());
    battle.skillUsed(id);
    ShowSkillContinueTime(id, static_cast<float>(whole(cd->GetSkillContinueTime(id))),
                          cd->GetSkillTotalContinueTime(id), buttonPosition(id, windowWidth()));
    if (id == 2) {
        sound->playEffect(kCritBoostSound, false);
    } else {
        // The id is overwritten on the next line, and a loop whose id is lost could no longer be
        // stopped.
        stopCoinBoostLoop();
        state.coinBoostSoundId = sound->playEffect(kCoinBoostLoop, true);
    }
}

void SkillBar::OpenSkillBtn(int skillId) {
    if (kelp::MenuItem* button = getSkillButton(skillId)) button->setEnabled(true);
}

// ---- the overlays --------------------------------------------------------------

void SkillBar::ShowSkillCDTime(int index, float remaining, float total, const kelp::Vec2& position) {
    showSkillTime(index, remaining, total, position, false);
}

void SkillBar::ShowSkillContinueTime(int index, float remaining, float total, const kelp::Vec2& position) {
    showSkillTime(index, remaining, total, position, true);
    if (index != 2 && index != 3) return;
    // A reference to the stored pointer, so the sprite made below is remembered in the state and
    // boostEnded can remove it.
    kelp::Sprite*& ring = index == 2 ? state.skill2Ring : state.skill3Ring;
    if (ring) return; // one ring however often the skill restarts
    ring = kelp::Sprite::createWithSpriteFrameName(index == 2 ? "quan-parts-quan.png" : "hongquan-parts-l.png");
    if (!ring) return;
    ring->setPosition(windowWidth() / 2, 15.0f);
    if (index == 2) ring->setRotation(30.0f);
    ring->runAction(kelp::RepeatForever::create(kelp::RotateBy::create(kRingTurnSeconds, 360.0f)));
    battle.addToBattleLayer(ring, kRingZ);
}

// Each slot has a cooldown overlay and a running overlay that share one time plate and label. The
// nodes are made on first use and reused later; showing one overlay hides the other.
void SkillBar::showSkillTime(int i, float remaining, float total, const kelp::Vec2& p, bool running) {
    if (i < 0 || i >= SkillState::kSlots || !panel) return;
    kelp::ProgressTimer*& overlay = running ? state.continueOverlays[i] : state.cdOverlays[i];
    kelp::ProgressTimer* other = running ? state.cdOverlays[i] : state.continueOverlays[i];
    // The end of the countdown moves the slot on: a cooldown ends in cooled, and a running boost
    // in boostEnded, which calls back here for the cooldown.
    kelp::FiniteTimeAction* action =
        kelp::Sequence::create(countDown(remaining, total), kelp::CallFunc::create([this, i, running] {
                                   if (!running) {
                                       cooled(i);
                                   } else if (i == 2 || i == 3) {
                                       boostEnded(i);
                                   }
                               }),
                               nullptr);
    if (!overlay) {
        overlay = radialOverlay(running ? "continueTimer.png" : "cdTimer.png");
        if (overlay) {
            overlay->setPosition(p);
            panel->addChild(overlay, running ? kContinueOverlayZ : kCdOverlayZ);
        }
    } else {
        // Drops the old countdown together with its closing callback, which would otherwise end
        // the new one too early.
        overlay->stopAllActions();
    }
    if (overlay) {
        overlay->runAction(action);
        overlay->setVisible(true);
    }
    if (other) other->setVisible(false);

    const std::string text = GetTimeStrByTime(remaining, false);
    if (!state.timeBackgrounds[i]) {
        state.timeBackgrounds[i] = kelp::Sprite::createWithSpriteFrameName("timeShow.png");
        if (state.timeBackgrounds[i]) {
            state.timeBackgrounds[i]->setPosition(p);
            panel->addChild(state.timeBackgrounds[i], kTimePlateZ);
        }
        state.timeLabels[i] = VoLableTTF::create(text.c_str(), "Arial", 16, true);
        if (state.timeLabels[i]) {
            state.timeLabels[i]->setPosition(p);
            panel->addChild(state.timeLabels[i], kTimeLabelZ);
        }
    } else if (state.timeLabels[i]) {
        state.timeLabels[i]->setString(text);
    }
    if (state.timeBackgrounds[i]) state.timeBackgrounds[i]->setVisible(true);
    if (state.timeLabels[i]) state.timeLabels[i]->setVisible(true);
}

void SkillBar::cooled(int i) {
    if (i < 0 || i >= SkillState::kSlots) return;
    if (state.cdOverlays[i]) state.cdOverlays[i]->setVisible(false);
    if (state.skillButtons[i]) state.skillButtons[i]->setEnabled(true);
    if (state.timeBackgrounds[i]) state.timeBackgrounds[i]->setVisible(false);
    if (state.timeLabels[i]) state.timeLabels[i]->setVisible(false);
}

void SkillBar::boostEnded(int i) {
    if (i != 2 && i != 3) return;
    CannonData* cd = CannonData::getInstance();
    // The cooldown overlay takes the place of the running one, or the slot's own position if that
    // overlay was never made.
    const kelp::Vec2 p =
        state.continueOverlays[i] ? state.continueOverlays[i]->getPosition() : buttonPosition(i, windowWidth());
    // The cooldown has been counting since the boost began, so only its rest is shown: 60 s of
    // cooldown after a 15 s boost start at 45 s, with the overlay at 75 percent.
    if (i == 2) {
        ShowSkillCDTime(2, cd->GetSkill3CDTime(), cd->GetSkill3TotalCDTime(), p);
    } else {
        ShowSkillCDTime(3, cd->GetSkill4CDTime(), cd->GetSkill4TotalCDTime(), p);
    }
    kelp::Sprite*& ring = i == 2 ? state.skill2Ring : state.skill3Ring;
    if (ring) {
        ring->stopAllActions();
        ring->removeFromParent();
        // Cleared because the sprite may be gone once removed, and because the next start makes a
        // ring only when this is null.
        ring = nullptr;
    }
    // The coin rush's loop ends with the rush.
    if (i == 3) stopCoinBoostLoop();
}

// Rewrites the visible labels from CannonData's times, while the overlays sweep by their own
// actions.
void SkillBar::updateSkillLabels() {
    CannonData* cd = CannonData::getInstance();
    for (int i = 0; i < SkillState::kSlots; ++i) {
        VoLableTTF* label = state.timeLabels[i];
        if (!label || !label->isVisible()) continue;
        float t = 0.0f;
        switch (i) {
        case 0: t = cd->GetSkill0CDTime(); break;
        case 1: t = cd->GetSkill1CDTime(); break;
        default:
            t = cd->GetSkillContinueTime(i);
            // A boost that no longer runs shows its cooldown instead, in the same label.
            if (t <= 0.0f) t = i == 2 ? cd->GetSkill3CDTime() : cd->GetSkill4CDTime();
            break;
        }
        // At zero the last text stays until the countdown's end hides the label.
        if (t > 0.0f) label->setString(GetTimeStrByTime(t, false));
    }
}

void SkillBar::stopCoinBoostLoop() {
    // Ids below 1 mean no loop is playing; the -1 set below makes a second call do nothing.
    if (state.coinBoostSoundId < 1) return;
    SoundManager::sharedSoundManager()->stopEffect(state.coinBoostSoundId);
    state.coinBoostSoundId = -1;
}

// ---- laser requests ------------------------------------------------------------

bool SkillBar::laserRequestWelcome() const { return !battle.laserAwaitingAim() && !state.laserPending; }

// Only skill 1, the laser, is handled. A request is dropped while another laser waits, kept
// pending while the skill slot is taken, and otherwise charged at once.
void SkillBar::useSkill(int skillId) {
    if (skillId != 1) return;
    if (!laserRequestWelcome()) {
        // One charged laser at a time: it keeps its charge, the request goes.
        kelp::log("laser request dropped: a laser is waiting for its aim");
        return;
    }
    if (battle.skillSlotTaken()) {
        // The last beam is still out; the new laser charges as soon as it goes.
        state.laserPending = true;
        return;
    }
    battle.chargeLaser();
}

void SkillBar::skillSlotFreed() {
    if (!state.laserPending) return;
    // Cleared before the request is repeated: with the flag still set, laserRequestWelcome would
    // refuse it and the laser would be lost.
    state.laserPending = false;
    useSkill(1);
}

// ---- the gifts -----------------------------------------------------------------

void SkillBar::AnimationDo(int kind) {
    // 14 is the laser and 16 the snipe strike; other kinds do nothing.
    if (kind != 14 && kind != 16) return;
    const bool isLaser = kind == 14;
    kelp::Sprite*& icon = isLaser ? state.laserGiftIcon : state.snipeGiftIcon;
    // A second gift of the kind while one flies: the first lands at once.
    if (icon) {
        // Landing also clears the pointer behind `icon`, so the new sprite can take its place.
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
    icon->setPosition(battle.giftStart());
    battle.addToBattleLayer(icon, kGiftIconZ);
    // The gift lands after 0.6 + 0.5 + 0.7 = 1.8 s at the bottom middle, and only then takes
    // effect.
    icon->runAction(kelp::Sequence::create(
        kelp::JumpBy::create(0.6f, kelp::Vec2(30, 30), 150.0f, 1), kelp::DelayTime::create(0.5f),
        kelp::MoveTo::create(0.7f, kelp::Vec2(windowWidth() / 2, 10.0f)), kelp::CallFunc::create([this, isLaser] {
            if (isLaser) {
                onLaserAnmationEnd();
            } else {
                onSkill0AnmationEnd();
            }
        }),
        nullptr));
}

void SkillBar::onLaserAnmationEnd() {
    if (state.laserGiftIcon) {
        state.laserGiftIcon->stopAllActions();
        state.laserGiftIcon->removeFromParent();
        state.laserGiftIcon = nullptr;
    }
    // A gift neither checks nor starts the button's cooldown, but it obeys the rule of one waiting
    // laser like a tap does.
    useSkill(1);
}

void SkillBar::onSkill0AnmationEnd() {
    if (state.snipeGiftIcon) {
        state.snipeGiftIcon->stopAllActions();
        state.snipeGiftIcon->removeFromParent();
        state.snipeGiftIcon = nullptr;
    }
    ShowMagic3();
}

// ---- the snipe strike ----------------------------------------------------------

void SkillBar::ShowMagic3() {
    // One scope at a time: a strike asked for while it is open, by tap or gift, adds nothing.
    if (state.snipeLayer) return;
    kelp::Node* scene = battle.scopeScene();
    if (!scene) return;
    SnipeLayer* scope = SnipeLayer::create(this);
    if (!scope) return;
    scope->retain(); // the bar forgets it at the strike; the scene may drop it first
    state.snipeLayer = scope;
    scene->addChild(scope, kSnipeLayerZ);
    // Reported only once the scope is really in the scene, for gifts as well as taps.
    battle.skillUsed(0);
}

// The bubbles are only decoration: when the particle cannot be loaded, the strike still follows
// through magic3End.
void SkillBar::ShowSnipeEffect(const kelp::Vec2& point) {
    SoundManager::sharedSoundManager()->playEffect(kSnipeSound, false);
    if (kelp::ParticleSystem* p =
            SpriteCache::sharedSpriteCache()->getParticleByFile("ParticleEffect/SkillBubble01.plist")) {
        p->setPosition(point);
        battle.addToBattleLayer(p, kStrikeParticleZ);
    }
    magic3End();
}

void SkillBar::magic3End() {
    battle.snipeStrike();
    forgetSnipeLayer();
}

void SkillBar::forgetSnipeLayer() {
    if (!state.snipeLayer) return;
    SnipeLayer* scope = state.snipeLayer;
    // The pointer is cleared first, so a nested call finds nothing to do. The release comes last
    // because it gives back the reference taken in ShowMagic3 and may destroy the scope.
    state.snipeLayer = nullptr;
    scope->forgetBattle();
    scope->release();
}

// May be called more than once. The destructor only lets go of the scope, so the looping coin
// boost sound has to be stopped here before the bar is destroyed.
void SkillBar::end() {
    stopCoinBoostLoop();
    forgetSnipeLayer();
}
