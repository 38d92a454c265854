/*
 * Builds the row that sells the next god and carries out the sale. The price sits in a
 * GodPurchaseInfo that the row points to but does not free; read() works it out, init and
 * updateData print it. A tap goes through Click, which takes the crystals, draws the god, re-reads
 * the price, shows the reveal and last of all calls the tab back.
 */
#include "ui/upgrade/GodPurchaseItem.h"

#include "core/TextUtil.h"
#include "media/SoundManager.h"
#include "progress/GameData.h"
#include "progress/GodData.h"
#include "progress/Purchase.h"
#include "ui/MenuHelper.h"
#include "ui/VoButton.h"
#include "ui/upgrade/GodReveal.h"
#include "ui/upgrade/RowParts.h"

#include "kelp/app/Director.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Scene.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"

#include <string>
#include <utility>

namespace {
const kelp::Size kGodBuyButtonSize(300, 66);
} // namespace

// Asks for the price of the god after those owned: with 3 gods it is the cost of number 4. It has
// to run again after each purchase, since the row prints the stored figure.
void GodPurchaseInfo::read() {
    GodData* gods = GodData::sharedCache();
    price = gods->getPurchaseGodCost(gods->getGodNum() + 1);
}

GodPurchaseItem* GodPurchaseItem::create(GodPurchaseInfo* info, int index, std::function<void()> onBought) {
    auto* row = new GodPurchaseItem();
    row->onBought = std::move(onBought);
    if (!row->init(info, index)) {
        delete row;
        return nullptr;
    }
    row->autorelease();
    return row;
}

bool GodPurchaseItem::init(GodPurchaseInfo* rowInfo, int /*index*/) {
    info = rowInfo;
    if (!info || !kelp::Node::init()) return false;
    if (kelp::Scale9Sprite* plate = createScale9SpriteByImageName("ls_di.png")) {
        plate->setPreferredSize(kelp::Size(398, 77));
        plate->setAnchorPoint(kelp::Vec2(0, 0));
        addChild(plate, 0);
    }
    rowparts::addSprite(this, info->iconFrame.c_str(), kelp::Vec2(42, 37), 1.0f, 2);
    rowparts::addText(this, info->text, 16, kelp::Vec2(203, 20), 20, kelp::Vec2(0, 0));
    if (VoButton* button = VoButton::create(
            isBuyable() ? rowparts::kBuyImage : rowparts::kDearImage, "", [this](kelp::Ref* s) { Click(s); }, true,
            kGodBuyButtonSize)) {
        // With its corner at (86, 6) and a size of 300 x 66 the button ends at x 386 and y 72,
        // inside the 398 x 77 plate.
        button->setAnchorPoint(kelp::Vec2(0, 0));
        button->setPosition(kelp::Vec2(86, 6));
        button->setEnabled(isBuyable());
        kelp::Menu* menu = kelp::Menu::create(button, nullptr);
        menu->setPosition(kelp::Vec2(0, 0));
        addChild(menu, 1);
        buyItem = button;
    }
    rowparts::addSprite(this, rowparts::kCrystalIcon, kelp::Vec2(224, 57), 0.5f, 2);
    priceLabel = rowparts::addNumber(this, std::to_string(info->price), kelp::Vec2(250, 59), 0.5f, 11);
    return true;
}

// Holding exactly the price is enough. Needs info set, which init ensures for a row that create
// returns.
bool GodPurchaseItem::isBuyable() const {
    return !GodData::sharedCache()->isPurchaseAllGod() && GameData::sharedGameData()->GetCrystalNum() >= info->price;
}

void GodPurchaseItem::updateData() {
    rowparts::setText(priceLabel, std::to_string(info->price));
    auto* button = dynamic_cast<VoButton*>(buyItem);
    if (!button) return;
    // All three states: a disabled button draws its disabled image, so
    // replacing the normal one only left it looking buyable.
    button->setImage(isBuyable() ? rowparts::kBuyImage : rowparts::kDearImage, true, kGodBuyButtonSize);
    button->setEnabled(isBuyable());
}

void GodPurchaseItem::Click(kelp::Ref* /*sender*/) {
    if (!isBuyable()) return;
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    // Stays 0 unless the grant below runs, and so tells whether there is a god to reveal. The
    // lambda holds it by reference, so the grant has to run before withCrystals returns.
    int summoned = 0;
    purchase::withCrystals(
        info->price,
        [this, &summoned] {
            GodData* gods = GodData::sharedCache();
            const int god = gods->purchaseGod();
            gods->AddGodLevel(god);
            // Comes after purchaseGod, so that the price is taken from the new count of gods.
            info->read();
            summoned = god;
        },
        purchase::Order::PayThenGrant);
    if (summoned > 0) godreveal::show(kelp::Director::getInstance()->getRunningScene(), summoned);
    // A copy: the tab's reload may take this row out of its cell and free it.
    if (const std::function<void()> done = onBought) done();
}
