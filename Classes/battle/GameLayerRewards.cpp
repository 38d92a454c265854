// Time away from the game and the coin save.
//
// While the battle runs, the current time is stamped under "Time" every 3 s;
// the first battle frame of a new process takes the gap since the last stamp
// as the away time and offers the offline award for it. The gold button at
// the top right keeps the same award reachable until it is taken. Caught
// coins are only in memory until SaveCoin writes them: every 1.5 s, and
// through the exit hook whenever the game may end (background, exit dialog,
// window close, end of a timed run).
#include "battle/GameLayer.h"

#include "SpriteCache/SpriteCache.h"
#include "host/HostBridge.h"
#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "media/SoundManager.h"
#include "progress/GameData.h"
#include "progress/BattleProgress.h"
#include "progress/StageData.h"
#include "ui/VoButton.h"
#include "ui/guide/FreeGiftLayer.h"

#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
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

} // namespace

bool& GameLayer::timeAwardButtonShown() {
    static bool shown = false;
    return shown;
}

void GameLayer::saveCoinAtExit() { GameData::sharedGameData()->SaveCoin(); }

void GameLayer::SaveCoin(float /*dt*/) { GameData::sharedGameData()->SaveCoin(); }

void GameLayer::checkOfflineTime(float dt) {
    rewards.offlineCheckTimer += dt;
    if (rewards.offlineCheckTimer <= kStampInterval) return;
    const int now = getcurrTime();
    // The stamp only moves forward: a clock set back must not shorten the away time.
    if (now > BattleProgress::getTimeStamp()) BattleProgress::setTimeStamp(now);
    rewards.offlineCheckTimer = 0.0f;
}

void GameLayer::onGetTimeAward(kelp::Ref* sender) {
    SoundManager* sound = SoundManager::sharedSoundManager();
    if (rewards.awardTaken) {
        sound->playEffect(kClickSound, false);
        return;
    }
    if (sender) sound->playEffect(kClickSound, false);

    if (rewards.awaySeconds == -1) {
        const int now = getcurrTime();
        const int stamp = BattleProgress::getTimeStamp();
        if (stamp == 0) {
            BattleProgress::setTimeStamp(now);
            rewards.awaySeconds = kUnknownAwaySeconds;
            ShowTimeAward();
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
            if (now - stamp > 1) {
                rewards.awaySeconds = now - stamp;
                ShowTimeAward();
            }
        }
    }
    if (rewards.awaySeconds == -1) return;

    rewards.offlineAward = StageData::getInstance()->getOfflineTimeAward(static_cast<float>(rewards.awaySeconds));
    kelp::Node* scene = getGameScene();
    if (!scene || scene->getChildByTag(TAG_OFFLINE_AWARD)) return;
    const std::string text = formatText(LoadString(294), GetBigNumInfoExp(rewards.offlineAward));
    FreeGiftLayer* dialog = FreeGiftLayer::create(FreeGiftLayer::kOfflineAward, text, false, 0.0f, this);
    if (!dialog) return;
    dialog->setOfflineUserdata(rewards.offlineAward);
    scene->addChild(dialog, popupZOrder(), TAG_OFFLINE_AWARD);
}

void GameLayer::ShowTimeAward() {
    if (timeAwardButtonShown()) return;
    timeAwardButtonShown() = true;
    const kelp::Vec2 at(winSize.width - 40, winSize.height - 40);

    kelp::Node* holder = kelp::Node::create();
    if (kelp::Sprite* light = kelp::Sprite::createWithSpriteFrameName("coinLight.png")) {
        light->setPosition(at);
        light->runAction(kelp::RepeatForever::create(kelp::RotateBy::create(4.0f, 360.0f)));
        holder->addChild(light, -1);
    }
    rewards.timeAwardButton = VoButton::create("coinGet.png", [this](kelp::Ref* s) { onGetTimeAward(s); });
    if (rewards.timeAwardButton) {
        rewards.timeAwardButton->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
        rewards.timeAwardButton->setPosition(at);
        kelp::Menu* menu = kelp::Menu::create(rewards.timeAwardButton, nullptr);
        menu->setPosition(kelp::Vec2(0, 0));
        holder->addChild(menu, 0);
    }
    addChild(followTop(holder), kTimeAwardZ);
}

void GameLayer::ShowGetOfflineAwardGuide() {
    if (!BattleProgress::isOfflineGuideShown()) {
        HostBridge::LogEvent(kOfflineGuideEvent);
        BattleProgress::setOfflineGuideShown();
        openGuide(true, kelp::Rect(), 273, true);
    }
    if (kelp::ParticleSystem* stars =
            SpriteCache::sharedSpriteCache()->getParticleByFile("ParticleEffect/star5.plist")) {
        stars->setPosition(winSize.width / 2, winSize.height / 2);
        stars->setScale(0.5f);
        stars->setAutoRemoveOnFinish(true);
        addChild(stars, kStarZ);
    }
    rewards.awardTaken = true;
}
