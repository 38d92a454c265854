// The pop-ups the battle opens over itself: gift dialogs, the exit question
// and tutorial steps, each added to the game scene with its tag. The gifts
// the battle hands out by itself wait their turn in Rewards.
#include "battle/GameLayer.h"

#include "core/TextUtil.h"
#include "ui/guide/FreeGiftLayer.h"
#include "ui/guide/GuideLayer.h"
#include "ui/guide/HuaFeiChargeLayer.h"
#include "host/HostBridge.h"
#include "media/SoundManager.h"
#include "ui/Qel_toast.h"

#include "kelp/base/Log.h"
#include "kelp/scene/Node.h"

namespace {

/// Above the phone-credit dialog's z-order 10.
constexpr int kOverChargeDialogZ = 11;
constexpr const char* kBossOfferName = "bossOffer";

} // namespace

int GameLayer::popupZOrder() const { return hasSceneChild(TAG_CHARGE) ? kOverChargeDialogZ : 0; }

bool GameLayer::openGiftDialog(int kind) {
    if (kind == FreeGiftLayer::kFreeSecKill && secKillArmature) return false;
    if (hasSceneChild(TAG_GIFT_DIALOG)) return false;
    kelp::Node* scene = getGameScene();
    FreeGiftLayer* dialog = scene ? FreeGiftLayer::create(kind, "", false, 0.0f, this) : nullptr;
    if (!dialog) return false;
    // The boss's offer is about that boss: it goes when the boss does.
    if (kind == FreeGiftLayer::kFreeSecKill) dialog->setName(kBossOfferName);
    scene->addChild(dialog, popupZOrder(), TAG_GIFT_DIALOG);
    return true;
}

void GameLayer::closeBossOffer() {
    kelp::Node* scene = getGameScene();
    auto* dialog = scene ? dynamic_cast<FreeGiftLayer*>(scene->getChildByTag(TAG_GIFT_DIALOG)) : nullptr;
    if (dialog && dialog->getName() == kBossOfferName && !dialog->isTaken()) dialog->close(nullptr);
}

bool GameLayer::openGuide(bool modal, const kelp::Rect& focus, int stringId, bool okButton, int guideKey) {
    kelp::Node* scene = getGameScene();
    if (!scene) return false;
    GuideLayer* guide =
        GuideLayer::create(modal, focus, stringId > 0 ? LoadString(stringId) : "", false, okButton, guideKey, this);
    if (!guide) return false;
    // The upgrade button moves when the window changes shape: its spotlight with it.
    if (focus == leftEdgeSpotlight()) {
        guide->setFocusSource([fallback = focus] {
            const GameLayer* layer = getInstance();
            return layer ? layer->leftEdgeSpotlight() : fallback;
        });
    }
    scene->addChild(guide, popupZOrder(), TAG_GUIDE);
    return true;
}

kelp::Rect GameLayer::leftEdgeSpotlight() const {
    // Round the upgrade-screen button wherever the layout put it.
    return kelp::Rect(14.0f, screen.upgradeButtonPosition().y, 44.0f, 146.0f);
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

// ---- the phone-credit button ---------------------------------------------------

void GameLayer::onShowHuaFei(kelp::Ref* /*sender*/) {
    SoundManager::sharedSoundManager()->playEffect("Sound/ogg/click.ogg", false);
    if (HostBridge::IsHaveNetWork()) {
        kelp::Node* scene = getGameScene();
        if (!scene || scene->getChildByTag(TAG_CHARGE)) return;
        // Tagged so that automatic dialogs and tutorial steps wait for it.
        if (HuaFeiChargeLayer* dialog = HuaFeiChargeLayer::create()) scene->addChild(dialog, 10, TAG_CHARGE);
    } else {
        Qel_toast::show(LoadString(303));
    }
}
