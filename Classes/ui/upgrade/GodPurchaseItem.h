#pragma once
// The god tab's first row: buys a new god, drawn by the god rules, for
// crystals, then tells its tab (the list grows by the god bought).
#include "ui/upgrade/BuyRow.h"
#include "kelp/ui/MenuItem.h"

#include <functional>
#include <string>

namespace kelp {
class Label;
}

/// The buy-a-god row's figures, owned by the god tab.
struct GodPurchaseInfo {
    int price = 0; ///< crystals for the next god
    std::string text;
    std::string iconFrame;

    void read();
};

class GodPurchaseItem : public BuyRow {
public:
    /// `onBought` (may be empty) runs after each god bought.
    static GodPurchaseItem* create(GodPurchaseInfo* info, int index, std::function<void()> onBought = {});
    bool init(GodPurchaseInfo* info, int index);
    void updateData();
    void refresh() override { updateData(); }
    kelp::MenuItemSprite* buyButton() const override { return buyItem; }
    void Click(kelp::Ref* sender);
    bool isBuyable() const;

    kelp::MenuItemSprite* getBuyItem() const { return buyItem; }

private:
    GodPurchaseItem() = default;
    GodPurchaseInfo* info = nullptr;
    std::function<void()> onBought;
    kelp::MenuItemSprite* buyItem = nullptr;
    kelp::Label* priceLabel = nullptr;
};
