// The door the rewards (Rewards) reach the battle through: the dialogs they
// open in the game scene, the gold button kept below the visible top, the
// tutorial note after the offline award; and the coin save at exit.
#include "battle/GameLayer.h"

#include "progress/GameData.h"
#include "ui/guide/GuideLayer.h"

#include "kelp/scene/Node.h"

void GameLayer::saveCoinAtExit() { GameData::sharedGameData()->SaveCoin(); }

kelp::Node* GameLayer::addGiftDialog(kelp::Node* dialog) {
    return addSceneDialog(dialog, TAG_GIFT_DIALOG, popupZOrder());
}

kelp::Node* GameLayer::addOfflineAwardDialog(kelp::Node* dialog) {
    return addSceneDialog(dialog, TAG_OFFLINE_AWARD, popupZOrder());
}

bool GameLayer::queueDialog(DialogQueue::Entry entry) {
    std::function<bool()> ready = std::move(entry.ready);
    return queueBattleDialog(entry.kind, entry.key, std::move(entry.open), std::move(ready), std::move(entry.wanted));
}

void GameLayer::addTopAnchored(kelp::Node* node, int z) { addChild(screen.followTop(node), z); }

void GameLayer::openGuideNote(int stringId) { openGuide(true, kelp::Rect(), stringId, true); }
