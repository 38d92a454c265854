// The pop-ups the battle opens over itself: gift dialogs, the exit question,
// the phone-credit dialog and tutorial steps, each added to the game scene
// with its tag when its turn in the dialog line (DialogQueue) comes. The
// battle's own dialogs wait until only the battle shows; the player's own
// requests go first.
#include "battle/GameLayer.h"

#include "core/TextUtil.h"
#include "progress/GameData.h"
#include "ui/guide/FreeGiftLayer.h"
#include "ui/guide/GuideLayer.h"
#include "ui/guide/HuaFeiChargeLayer.h"
#include "host/HostBridge.h"
#include "media/SoundManager.h"
#include "ui/PausedLayer.h"
#include "ui/Qel_toast.h"

#include "kelp/base/Log.h"
#include "kelp/scene/Node.h"
#include "kelp/ui/Menu.h"

namespace {

/// Above the phone-credit dialog's z-order 10.
constexpr int kOverChargeDialogZ = 11;
constexpr int kChargeDialogZ = 10;

int bossFightsEnded() { return GameLayer::runCounts().bossesCaught + GameLayer::runCounts().bossesEscaped; }

} // namespace

int GameLayer::popupZOrder() const { return hasSceneChild(TAG_CHARGE) ? kOverChargeDialogZ : 0; }

kelp::Node* GameLayer::addSceneDialog(kelp::Node* dialog, int tag, int z) {
    kelp::Node* scene = getGameScene();
    if (!dialog || !scene) return nullptr;
    if (tag == kelp::Node::INVALID_TAG) {
        scene->addChild(dialog, z);
    } else {
        scene->addChild(dialog, z, tag);
    }
    return dialog;
}

bool GameLayer::queueBattleDialog(DialogQueue::Kind kind, int key, std::function<kelp::Node*()> open,
                                  std::function<bool()> ready, std::function<bool()> wanted) {
    DialogQueue::Entry entry;
    entry.kind = kind;
    entry.key = key;
    entry.open = std::move(open);
    entry.wanted = std::move(wanted);
    // The battle's own dialogs open over the battle alone, never over a
    // screen the player opened; a step or hint over a boss fight would
    // hold it, so it waits for the fight's end.
    const bool waitsOutFights = kind == DialogQueue::Kind::Step || kind == DialogQueue::Kind::Hint;
    entry.ready = [this, waitsOutFights, ready = std::move(ready)] {
        return isJustGameLayer() && !(waitsOutFights && bossFightRuns()) && (!ready || ready());
    };
    return dialogs.push(std::move(entry));
}

bool GameLayer::openGiftDialog(int kind) {
    if (kind == FreeGiftLayer::kExitQuestion) {
        // The player asked: answered at once, whatever shows; what it
        // covers waits aside and comes back on play-on.
        DialogQueue::Entry entry;
        entry.kind = DialogQueue::Kind::ExitQuestion;
        entry.key = kind;
        entry.coversOpen = true;
        entry.open = [this] {
            return addSceneDialog(FreeGiftLayer::create(FreeGiftLayer::kExitQuestion, "", false, 0.0f, this),
                                  TAG_GIFT_DIALOG, popupZOrder());
        };
        return dialogs.pushFirst(std::move(entry));
    }
    if (kind != FreeGiftLayer::kFreeSecKill) {
        return queueBattleDialog(DialogQueue::Kind::Gift, kind, [this, kind] {
            return addSceneDialog(FreeGiftLayer::create(kind, "", false, 0.0f, this), TAG_GIFT_DIALOG, popupZOrder());
        });
    }
    // The boss's offer is about the fight it was made in: once that boss
    // has escaped or been caught it closes, or never opens. The free catch
    // is spent only when the offer is really made.
    DialogQueue::Entry entry;
    entry.kind = DialogQueue::Kind::BossOffer;
    entry.key = kind;
    const int fight = bossFightsEnded();
    // A boss caught is gone already while its catch still plays.
    entry.wanted = [this, fight] { return bossFightsEnded() == fight && !isBossCatched(); };
    entry.ready = [this] { return isJustGameLayer() && !secKillArmature; };
    entry.open = [this]() -> kelp::Node* {
        kelp::Node* dialog = addSceneDialog(FreeGiftLayer::create(FreeGiftLayer::kFreeSecKill, "", false, 0.0f, this),
                                            TAG_GIFT_DIALOG, popupZOrder());
        if (dialog) GameData::sharedGameData()->SetHaveFreeSecKill(false);
        return dialog;
    };
    entry.dismiss = [](kelp::Node* node) {
        auto* dialog = static_cast<FreeGiftLayer*>(node);
        if (!dialog->isTaken()) dialog->close(nullptr);
    };
    return dialogs.push(std::move(entry));
}

void GameLayer::closeBossOffer() { dialogs.update(); }

bool GameLayer::gameHoldsInput() const {
    // The line answers for every dialog, step and hint; the paused notice
    // and the screen are not in it. The screen the player opened leaves the
    // battle running; one the tutorial walked the player into holds it.
    if (dialogs.holdsInput() || PausedLayer::getCurrent()) return true;
    return hasSceneChild(TAG_UPGRADE) && hud.isUpgradeFromStep();
}

void GameLayer::openWhatWaitedForTheFight() {
    if (!godsStepAfterFight || bossFightRuns() || !isJustGameLayer()) return;
    godsStepAfterFight = false;
    ShowDiamondGuide();
}

bool GameLayer::openGuide(bool modal, const kelp::Rect& focus, int stringId, bool okButton, int guideKey) {
    if (!getGameScene()) return false;
    // A hint without a spotlight or an OK button is a note the next touch
    // takes away; a step with either asks for an answer.
    const bool hint = !modal && focus.size.width == 0.0f && !okButton;
    // The upgrade button moves when the window changes shape: its spotlight with it.
    const bool onUpgradeButton = focus == leftEdgeSpotlight();
    return queueBattleDialog(hint ? DialogQueue::Kind::Hint : DialogQueue::Kind::Step, stringId,
                             [this, modal, focus, stringId, okButton, guideKey, onUpgradeButton]() -> kelp::Node* {
                                 GuideLayer* guide = GuideLayer::create(
                                     modal, onUpgradeButton ? leftEdgeSpotlight() : focus,
                                     stringId > 0 ? LoadString(stringId) : "", false, okButton, guideKey, this);
                                 if (!guide) return nullptr;
                                 if (onUpgradeButton) {
                                     guide->setFocusSource([fallback = focus] {
                                         const GameLayer* layer = getInstance();
                                         return layer ? layer->leftEdgeSpotlight() : fallback;
                                     });
                                 }
                                 return addSceneDialog(guide, TAG_GUIDE, popupZOrder());
                             });
}

kelp::Rect GameLayer::leftEdgeSpotlight() const {
    // On the upgrade-screen button wherever the layout put it, its box the
    // step's hit box; before the button exists, round where it will be.
    const kelp::Menu* menu = hud.widgets().upgradeMenu;
    if (menu && !menu->getChildren().empty()) return GuideLayer::spotOn(*menu->getChildren().front(), false);
    return kelp::Rect(screen.upgradeButtonPosition().x, screen.upgradeButtonPosition().y, 44.0f, 146.0f);
}

void GameLayer::ShowScreenGuide(SpotSource spot, int stringId, int guideKey) {
    if (!getGameScene()) return;
    // The screen's own steps: in its design space, without the battle's tag
    // (the screen itself holds the battle back meanwhile). They belong to
    // the screen: they wait only for a dialog over it, and go with it.
    DialogQueue::Entry entry;
    entry.kind = DialogQueue::Kind::ScreenStep;
    entry.key = stringId;
    const bool overScreen = hasSceneChild(TAG_UPGRADE);
    entry.wanted = [this, overScreen] { return !overScreen || hasSceneChild(TAG_UPGRADE); };
    // The spot is asked when the step opens (the window may have changed
    // shape while it waited) and again at every later change.
    entry.open = [this, spot = std::move(spot), stringId, guideKey] {
        GuideLayer* guide = spot ? GuideLayer::create(true, spot(), stringId > 0 ? LoadString(stringId) : "", true,
                                                      false, guideKey, this)
                                 : nullptr;
        if (guide) guide->setFocusSource(spot);
        return addSceneDialog(guide, kelp::Node::INVALID_TAG, popupZOrder());
    };
    dialogs.push(std::move(entry));
}

void GameLayer::HideGuide() { GuideLayer::hide(); }

// ---- the phone-credit button ---------------------------------------------------

void GameLayer::onShowHuaFei(kelp::Ref* /*sender*/) {
    SoundManager::sharedSoundManager()->playEffect("Sound/ogg/click.ogg", false);
    if (HostBridge::IsHaveNetWork()) {
        // The player's own request: ahead of what waits.
        DialogQueue::Entry entry;
        entry.kind = DialogQueue::Kind::Credit;
        entry.open = [this] { return addSceneDialog(HuaFeiChargeLayer::create(), TAG_CHARGE, kChargeDialogZ); };
        dialogs.pushFirst(std::move(entry));
    } else {
        Qel_toast::show(LoadString(303));
    }
}
