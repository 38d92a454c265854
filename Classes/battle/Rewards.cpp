#include "battle/Rewards.h"

#include "SpriteCache/SpriteCache.h"
#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "host/HostBridge.h"
#include "media/SoundManager.h"
#include "progress/BattleProgress.h"
#include "progress/GameData.h"
#include "progress/StageData.h"
#include "ui/VoButton.h"
#include "ui/guide/FreeGiftLayer.h"

#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "kelp/effects/ParticleSystem.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Menu.h"

namespace {

constexpr const char* kOfflineGuideEvent = "offlineGuideAward";
constexpr float kStampInterval = 3.0f;
/// A missing stamp counts as this many seconds away.
constexpr int kUnknownAwaySeconds = 100;
/// A stamp further ahead of the clock than the award's one-day cap is damaged.
constexpr int kStampAheadLimit = 86400;
constexpr int kTimeAwardZ = 1038;
constexpr int kStarZ = 1178;
constexpr int kOfflineGuideText = 273;
constexpr int kCoinGiftText = 294;
constexpr uint8_t kTakenButtonOpacity = 110;

/// Less than one coin: what the counter shows as 0.
bool isNothing(const BigNumInfo& coins) { return coins.base <= 0 && coins.value < 1.0f; }

} // namespace

bool& Rewards::timeAwardButtonShown() {
    static bool shown = false;
    return shown;
}

// ---- the time stamp and the coin save -------------------------------------------

void Rewards::SaveCoin() { GameData::sharedGameData()->SaveCoin(); }

void Rewards::checkOfflineTime(float dt) {
    state.offlineCheckTimer += dt;
    if (state.offlineCheckTimer <= kStampInterval) return;
    const int now = getcurrTime();
    // The stamp only moves forward: a clock set back must not shorten the away time.
    if (now > BattleProgress::getTimeStamp()) BattleProgress::setTimeStamp(now);
    state.offlineCheckTimer = 0.0f;
}

// ---- the offline award ------------------------------------------------------------

void Rewards::onGetTimeAward(bool tapped) {
    SoundManager* sound = SoundManager::sharedSoundManager();
    if (state.awardTaken) {
        sound->playEffect(kClickSound, false);
        return;
    }
    if (tapped) sound->playEffect(kClickSound, false);

    if (state.awaySeconds == -1) {
        const int now = getcurrTime();
        const int stamp = BattleProgress::getTimeStamp();
        if (stamp == 0) {
            BattleProgress::setTimeStamp(now);
            state.awaySeconds = kUnknownAwaySeconds;
        } else if (stamp > now) {
            // A clock set back leaves the stamp, so the next absence is
            // counted from the true last stamp; one more than a day ahead
            // was never written by an honest clock and is replaced.
            if (stamp - now > kStampAheadLimit) {
                kelp::log("GameLayer: time stamp %d is %d s ahead of the clock; stamping again", stamp, stamp - now);
                BattleProgress::setTimeStamp(now);
            } else {
                kelp::log("GameLayer: time stamp %d is %d s ahead of the clock; no time away", stamp, stamp - now);
            }
        } else {
            BattleProgress::setTimeStamp(now);
            if (now - stamp > 1) state.awaySeconds = now - stamp;
        }
        if (state.awaySeconds != -1) {
            state.offlineAward = StageData::getInstance()->getOfflineTimeAward(static_cast<float>(state.awaySeconds));
            // Nothing to pay (no vice cannon yet): nothing is offered, and
            // the gold button does not come.
            if (isNothing(state.offlineAward)) {
                kelp::log("offline award: %d s away pay nothing; not offered", state.awaySeconds);
                state.awaySeconds = -1;
                state.awardTaken = true;
                return;
            }
            ShowTimeAward();
        }
    }
    if (state.awaySeconds == -1) return;

    if (!battle.canOpenPopups()) return;
    // Once in the line: the gold button tapped while it waits adds nothing.
    DialogQueue::Entry entry;
    entry.kind = DialogQueue::Kind::Award;
    entry.wanted = [this] { return !state.awardTaken; };
    entry.open = [this]() -> kelp::Node* {
        // How long the player was away, then what the claim pays.
        const std::string text = formatAwayTime(state.awaySeconds) + "\n" +
                                 formatText(LoadString(kCoinGiftText), GetBigNumInfoExp(state.offlineAward));
        FreeGiftLayer* dialog =
            FreeGiftLayer::create(FreeGiftLayer::kOfflineAward, text, false, 0.0f, battle.dialogUi());
        if (!dialog) return nullptr;
        dialog->setOfflineUserdata(state.offlineAward);
        return battle.addOfflineAwardDialog(dialog);
    };
    battle.queueDialog(std::move(entry));
}

void Rewards::ShowTimeAward() {
    if (timeAwardButtonShown()) return;
    timeAwardButtonShown() = true;
    const kelp::Size w = battle.rewardWindow();
    const kelp::Vec2 at(w.width - 40, w.height - 40);

    kelp::Node* holder = kelp::Node::create();
    if (kelp::Sprite* light = kelp::Sprite::createWithSpriteFrameName("coinLight.png")) {
        light->setPosition(at);
        light->runAction(kelp::RepeatForever::create(kelp::RotateBy::create(4.0f, 360.0f)));
        holder->addChild(light, -1);
        state.timeAwardLight = light;
    }
    state.timeAwardButton = VoButton::create("coinGet.png", [this](kelp::Ref* s) { onGetTimeAward(s != nullptr); });
    if (state.timeAwardButton) {
        state.timeAwardButton->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
        state.timeAwardButton->setPosition(at);
        kelp::Menu* menu = kelp::Menu::create(state.timeAwardButton, nullptr);
        menu->setPosition(kelp::Vec2(0, 0));
        holder->addChild(menu, 0);
    }
    battle.addTopAnchored(holder, kTimeAwardZ);
}

void Rewards::ShowGetOfflineAwardGuide() {
    if (!BattleProgress::isOfflineGuideShown()) {
        HostBridge::LogEvent(kOfflineGuideEvent);
        BattleProgress::setOfflineGuideShown();
        battle.openGuideNote(kOfflineGuideText);
    }
    if (kelp::ParticleSystem* stars =
            SpriteCache::sharedSpriteCache()->getParticleByFile("ParticleEffect/star5.plist")) {
        const kelp::Size w = battle.rewardWindow();
        stars->setPosition(w.width / 2, w.height / 2);
        stars->setScale(0.5f);
        stars->setAutoRemoveOnFinish(true);
        battle.addToBattleLayer(stars, kStarZ);
    }
    state.awardTaken = true;
    // Taken: the gold button stops glowing and answering.
    if (state.timeAwardLight) {
        state.timeAwardLight->removeFromParent();
        state.timeAwardLight = nullptr;
    }
    if (state.timeAwardButton) {
        state.timeAwardButton->setEnabled(false);
        state.timeAwardButton->setOpacity(kTakenButtonOpacity);
    }
}

// ---- the gifts ---------------------------------------------------------------------

bool Rewards::offerGift(int kind, const std::string& text, float autoCloseSeconds, const BigNumInfo* coins) {
    // One gift waits at most; a later one is the caller's to offer again.
    if (battle.dialogWaiting(DialogQueue::Kind::Gift)) return false;
    DialogQueue::Entry entry;
    entry.kind = DialogQueue::Kind::Gift;
    entry.key = ++giftSerial; // gifts of one kind may follow each other
    // A free instant catch waits for the running one to end.
    if (kind == FreeGiftLayer::kFreeSecKill) entry.ready = [this] { return !battle.instantCatchRunning(); };
    const bool hasCoins = coins != nullptr;
    const BigNumInfo pay = coins ? *coins : BigNumInfo{};
    entry.open = [this, kind, text, autoCloseSeconds, hasCoins, pay]() -> kelp::Node* {
        FreeGiftLayer* dialog =
            FreeGiftLayer::create(kind, text, autoCloseSeconds > 0.0f, autoCloseSeconds, battle.dialogUi());
        if (!dialog) {
            kelp::log("GameLayer: gift dialog %d could not be made", kind);
            return nullptr;
        }
        if (hasCoins) dialog->setCoinAward(pay);
        return battle.addGiftDialog(dialog);
    };
    return battle.queueDialog(std::move(entry));
}

// ---- the treasure box and the gold-coin fish ---------------------------------------

void Rewards::treasureCaught() {
    const int step = BattleProgress::getTreasureStep();
    const BigNumInfo boxCoins = StageData::getInstance()->getStageBoxCoin();
    const std::string coinText = formatText(LoadString(kCoinGiftText), GetBigNumInfoExp(boxCoins));
    // The first two gifts advance their step only once offered, so a box
    // caught while the waiting place is taken brings them again.
    switch (step) {
    case 1:
        if (offerGift(FreeGiftLayer::kFreeCoins, coinText, 0.0f, &boxCoins)) BattleProgress::setTreasureStep(2);
        break;
    case 2:
        if (offerGift(FreeGiftLayer::kFreeCrystal, "", 0.0f)) BattleProgress::setTreasureStep(3);
        break;
    case 3:
        battle.flySkillGift(14);
        if (BattleProgress::getTreasureStep() < 4) BattleProgress::setTreasureStep(4);
        break;
    default: {
        const int d = kelp::Random::randomInt(1, 100);
        if (d <= 20) {
            offerGift(FreeGiftLayer::kFreeCoins, coinText, 0.0f, &boxCoins);
        } else if (d <= 40) {
            offerGift(FreeGiftLayer::kFreeCrystal, "", 0.0f);
        } else if (d <= 50) {
            offerGift(FreeGiftLayer::kFreeSecKill, "", 0.0f);
        } else if (d <= 60) {
            battle.flySkillGift(16);
        } else if (d <= 70) {
            battle.flySkillGift(14);
        }
        break;
    }
    }
}

void Rewards::goldCoinFishCaught() {
    if (battle.giftDialogOpen()) return;
    GameData* data = GameData::sharedGameData();
    // The dialog pays what it announces.
    const BigNumInfo coins = StageData::getInstance()->getCurrentBuyCoinNum();
    const std::string text = formatText(LoadString(kCoinGiftText), GetBigNumInfoExp(coins));
    // Every gift stays as long as the first one: a shorter one closed before
    // its text could be read.
    constexpr float kGiftSeconds = 2.9f;
    if (data->GetCoinFishFreeTime() <= 1) {
        if (offerGift(FreeGiftLayer::kFreeCoins, text, kGiftSeconds, &coins)) data->AddCoinFishFreeTime();
    } else if (kelp::Random::randomInt(1, 4) == 1) {
        offerGift(FreeGiftLayer::kFreeCoins, text, kGiftSeconds, &coins);
    }
}
