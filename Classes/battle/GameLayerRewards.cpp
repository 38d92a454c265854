// The door the rewards (Rewards) reach the battle through: the dialogs they
// open in the game scene, the gold button kept below the visible top, the
// tutorial note after the offline award; and the coin save at exit.
#include "battle/GameLayer.h"

#include "progress/GameData.h"
#include "ui/guide/GuideLayer.h"

#include "kelp/scene/Node.h"

void GameLayer::saveCoinAtExit() { GameData::sharedGameData()->SaveCoin(); }

void GameLayer::addGiftDialog(kelp::Node* dialog) {
    if (kelp::Node* scene = getGameScene()) scene->addChild(dialog, popupZOrder(), TAG_GIFT_DIALOG);
}

void GameLayer::addOfflineAwardDialog(kelp::Node* dialog) {
    if (kelp::Node* scene = getGameScene()) scene->addChild(dialog, popupZOrder(), TAG_OFFLINE_AWARD);
}

void GameLayer::addTopAnchored(kelp::Node* node, int z) { addChild(screen.followTop(node), z); }

void GameLayer::openGuideNote(int stringId) { openGuide(true, kelp::Rect(), stringId, true); }
