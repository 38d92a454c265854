// The bot and the tutorial and dialogs: it follows every tutorial step as a
// new player would, with a tap on the spotlighted control (the OK button, or
// anywhere for a hint without either), takes every gift and the offline
// award, answers the exit question with its exit button, and closes the
// phone-credit dialog and the settings panel it never means to open.
#include "app/Autoplay.h"

#include "battle/GameLayer.h"
#include "ui/guide/FreeGiftLayer.h"
#include "ui/guide/GuideLayer.h"
#include "ui/SettingsLayer.h"
#include "ui/guide/HuaFeiChargeLayer.h"

#include "kelp/scene/Node.h"
#include "kelp/ui/Menu.h"
#include "kelp/ui/MenuItem.h"

namespace {

kelp::Vec2 buttonCentre(const kelp::Node* node) {
    const kelp::Size& size = node->getContentSize();
    return node->convertToWorldSpace(kelp::Vec2(size.width / 2, size.height / 2));
}

bool usableButton(const kelp::MenuItem* item) {
    return item && item->isEnabled() && item->isRunning() && item->isVisibleInTree();
}

/// The OK button of a guide, if it has one on screen.
kelp::MenuItem* okButtonOf(GuideLayer* guide) {
    for (kelp::Node* n : guide->getBubbleNode()->getChildren()) {
        if (auto* menu = dynamic_cast<kelp::Menu*>(n)) {
            for (kelp::Node* c : menu->getChildren()) {
                if (auto* item = dynamic_cast<kelp::MenuItem*>(c); usableButton(item)) return item;
            }
        }
    }
    return nullptr;
}

} // namespace

bool Autoplay::tapGuideOrDialog(GameLayer* layer) {
    if (GuideLayer* guide = GuideLayer::getCurrent(); guide && guide->isRunning()) {
        if (kelp::MenuItem* ok = guide->hasOk() ? okButtonOf(guide) : nullptr) {
            tap(buttonCentre(ok));
        } else if (guide->getFocusRect().size.width > 0.0f) {
            tap(guide->getSpotlightCentre());
        } else {
            const kelp::Size& win = layer->getWinSize();
            tap(kelp::Vec2(win.width / 2, win.height / 2));
        }
        ++guideTaps;
        return true;
    }
    kelp::Node* scene = layer->getGameScene();
    if (!scene) return false;
    for (int tag : {GameLayer::TAG_OFFLINE_AWARD, GameLayer::TAG_GIFT_DIALOG}) {
        auto* dialog = dynamic_cast<FreeGiftLayer*>(scene->getChildByTag(tag));
        if (!dialog || !usableButton(dialog->getActionButton())) continue;
        tap(buttonCentre(dialog->getActionButton()));
        ++popupTaps;
        return true;
    }
    if (auto* credit = dynamic_cast<HuaFeiChargeLayer*>(scene->getChildByTag(GameLayer::TAG_CHARGE))) {
        if (usableButton(credit->getCloseButton())) {
            tap(buttonCentre(credit->getCloseButton()));
            ++popupTaps;
            return true;
        }
    }
    // The bot's switches stay as the player left them: it only closes it.
    if (auto* settings = dynamic_cast<SettingsLayer*>(scene->getChildByTag(GameLayer::TAG_SETTINGS))) {
        if (usableButton(settings->getCloseButton())) {
            tap(buttonCentre(settings->getCloseButton()));
            ++popupTaps;
            return true;
        }
    }
    return false;
}
