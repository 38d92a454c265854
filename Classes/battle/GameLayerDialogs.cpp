// The pop-ups the battle opens over itself: gift dialogs, the exit question
// and tutorial steps, each added to the game scene with its tag.
//
// Gifts the battle hands out on its own (the treasure box's, the gold-coin
// fish's) never open beneath another pop-up, where the player could not see
// or take them, and are never lost to one: such a gift waits in one waiting
// place and opens as soon as only the battle shows. When that place is taken
// too, the caller keeps its one-time counter ("stepId", "coinFishFreeTime")
// so the gift comes with the next chance instead.
#include "battle/GameLayer.h"

#include "core/TextUtil.h"
#include "ui/guide/FreeGiftLayer.h"
#include "ui/guide/GuideLayer.h"

#include "kelp/base/Log.h"
#include "kelp/scene/Node.h"

namespace {

/// Above the phone-credit dialog's z-order 10.
constexpr int kOverChargeDialogZ = 11;

} // namespace

int GameLayer::popupZOrder() const { return hasSceneChild(TAG_CHARGE) ? kOverChargeDialogZ : 0; }

bool GameLayer::openGiftDialog(int kind) {
    if (kind == FreeGiftLayer::kFreeSecKill && secKillArmature) return false;
    if (hasSceneChild(TAG_GIFT_DIALOG)) return false;
    kelp::Node* scene = getGameScene();
    FreeGiftLayer* dialog = scene ? FreeGiftLayer::create(kind, "", false, 0.0f, this) : nullptr;
    if (!dialog) return false;
    scene->addChild(dialog, popupZOrder(), TAG_GIFT_DIALOG);
    return true;
}

bool GameLayer::offerGift(int kind, const std::string& text, float autoCloseSeconds, const BigNumInfo* coins) {
    RewardState::PendingGift gift;
    gift.kind = kind;
    gift.text = text;
    gift.autoCloseSeconds = autoCloseSeconds;
    gift.hasCoins = coins != nullptr;
    if (coins) gift.coins = *coins;
    if (isJustGameLayer() && rewards.pendingGift.kind == 0) {
        rewards.pendingGift = gift;
        openPendingGift();
        return rewards.pendingGift.kind == 0;
    }
    if (rewards.pendingGift.kind != 0) return false;
    rewards.pendingGift = gift;
    return true;
}

void GameLayer::openPendingGift() {
    RewardState::PendingGift& gift = rewards.pendingGift;
    if (gift.kind == 0 || !isJustGameLayer()) return;
    kelp::Node* scene = getGameScene();
    if (!scene) return;
    if (gift.kind == FreeGiftLayer::kFreeSecKill && secKillArmature) return; // after the running one
    FreeGiftLayer* dialog =
        FreeGiftLayer::create(gift.kind, gift.text, gift.autoCloseSeconds > 0.0f, gift.autoCloseSeconds, this);
    if (!dialog) {
        kelp::log("GameLayer: gift dialog %d could not be made", gift.kind);
        gift = RewardState::PendingGift{};
        return;
    }
    if (gift.hasCoins) dialog->setCoinAward(gift.coins);
    scene->addChild(dialog, popupZOrder(), TAG_GIFT_DIALOG);
    gift = RewardState::PendingGift{};
}

bool GameLayer::openGuide(bool modal, const kelp::Rect& focus, int stringId, bool okButton, int guideKey) {
    kelp::Node* scene = getGameScene();
    if (!scene) return false;
    GuideLayer* guide =
        GuideLayer::create(modal, focus, stringId > 0 ? LoadString(stringId) : "", false, okButton, guideKey, this);
    if (!guide) return false;
    scene->addChild(guide, popupZOrder(), TAG_GUIDE);
    return true;
}

kelp::Rect GameLayer::leftEdgeSpotlight() const {
    // Round the upgrade-screen button wherever the layout put it.
    return kelp::Rect(14.0f, upgradeButtonPosition().y, 44.0f, 146.0f);
}

void GameLayer::ShowScreenGuide(const kelp::Vec2& centre, const kelp::Size& box, int stringId, int guideKey) {
    kelp::Node* scene = getGameScene();
    if (!scene) return;
    // The screen's own steps: in its design space, without the battle's tag
    // (the screen itself holds the battle back meanwhile).
    if (GuideLayer* guide = GuideLayer::create(true, kelp::Rect(centre.x, centre.y, box.width, box.height),
                                               stringId > 0 ? LoadString(stringId) : "", true, false, guideKey, this)) {
        scene->addChild(guide, popupZOrder());
    }
}

void GameLayer::HideGuide() { GuideLayer::hide(); }
