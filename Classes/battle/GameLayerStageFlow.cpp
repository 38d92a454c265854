// The battle's side of the stage flow (StageFlow): the door it is handed
// (StageFlow::Battle) and the stage-progress observer every new fish gets.
//
// The observer is called from inside the world step (a net's damage), so
// everything it starts only sets flags and adds nodes; fish are never
// deleted there.
#include "battle/GameLayer.h"

#include "battle/objects/BaseBoss.h"
#include "ui/guide/AwardTakeNode.h"
#include "ui/upgrade/UpgradeLayer.h"

#include "kelp/scene/NodeBounds.h"

namespace {

/// The boss's clock in the upgrade screen: over everything of the screen.
constexpr int kBossClockOverScreenZ = 10000;

} // namespace

// ---- the stage-progress observer ---------------------------------------------

void GameLayer::addHpNotify(BaseFish* fish) {
    if (fish) fish->AddHpNotify(&GameLayer::onFishHpChange);
}

void GameLayer::onFishHpChange(BigNumInfo damage) {
    if (GameLayer* layer = getInstance()) {
        layer->flow.onFishHpChange(damage);
    } else {
        StageFlow::countDamage(damage);
    }
}

// ---- StageFlow::Battle -----------------------------------------------------------

void GameLayer::payBossCoin(const BigNumInfo& coins) {
    if (boss) addCoin(boss->getPosition(), coins);
}

void GameLayer::countBoss(bool caught) {
    ++(caught ? runCounts().bossesCaught : runCounts().bossesEscaped);
    closeBossOffer();
}

void GameLayer::addToBattleLayer(kelp::Node* node, int z, int tag) {
    if (tag == kelp::Node::INVALID_TAG) {
        addChild(node, z);
    } else {
        addChild(node, z, tag);
    }
}

bool GameLayer::hasBattleLayerChild(int tag) const { return getChildByTag(tag) != nullptr; }

void GameLayer::removeBattleLayerChild(int tag) { removeChildByTag(tag, true); }

void GameLayer::afterSeconds(float seconds, std::function<void()> run, const std::string& key) {
    scheduleOnce([run = std::move(run)](float) { run(); }, seconds, key);
}

void GameLayer::openStageHint(int stringId) { openGuide(false, kelp::Rect(), stringId); }

void GameLayer::startPrizeTicker() { AwardTakeNode::create(this); }

// ---- the boss's clock over the upgrade screen -------------------------------------

void GameLayer::showBossClockOverScreen() {
    UpgradeLayer* upgrade = hasSceneChild(TAG_UPGRADE) ? UpgradeLayer::getInstance() : nullptr;
    if (!upgrade || !upgrade->getContentNode()) {
        boss->showCountdownOver(nullptr, 0, 0.0f);
        return;
    }
    if (boss->countdownParent() == upgrade) return;
    // The panel, its tabs and its close button: the clock goes beside them.
    const kelp::Rect screenBox = kelp::visibleSubtreeBox(*upgrade->getContentNode());
    boss->showCountdownOver(upgrade, kBossClockOverScreenZ, screenBox.getMaxX());
}
