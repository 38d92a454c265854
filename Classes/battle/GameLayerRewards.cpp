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
#include "battle/BattleHooks.h"
#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "media/SoundManager.h"
#include "progress/GameData.h"
#include "progress/BattleProgress.h"
#include "progress/StageData.h"
#include "ui/VoButton.h"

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
        BattleProgress::setTimeStamp(now);
        if (stamp == 0) {
            rewards.awaySeconds = kUnknownAwaySeconds;
            ShowTimeAward();
        } else if (now - stamp > 1) {
            rewards.awaySeconds = now - stamp;
            ShowTimeAward();
        }
    }
    if (rewards.awaySeconds == -1) return;

    rewards.offlineAward = StageData::getInstance()->getOfflineTimeAward(static_cast<float>(rewards.awaySeconds));
    kelp::Node* scene = getGameScene();
    if (!scene || scene->getChildByTag(TAG_OFFLINE_AWARD)) return;
    const std::string text = formatText(LoadString(294), GetBigNumInfoExp(rewards.offlineAward));
    kelp::Node* dialog = BattleHooks::createGiftDialog(1001, text, 0.0f);
    if (!dialog) {
        kelp::log("offline award dialog not available");
        return;
    }
    scene->addChild(dialog, 0, TAG_OFFLINE_AWARD);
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
    addChild(holder, kTimeAwardZ);
}

void GameLayer::ShowGetOfflineAwardGuide() {
    if (!BattleProgress::isOfflineGuideShown()) {
        HostBridge::LogEvent(kOfflineGuideEvent);
        BattleProgress::setOfflineGuideShown();
        GuideStep step;
        step.modal = true;
        step.stringId = 273;
        step.okButton = true;
        openGuide(step);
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
