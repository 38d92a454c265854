#pragma once
// The god tab's first row: buys a new god, drawn by the god rules, for
// crystals.
#include "kelp/scene/Node.h"
#include "kelp/ui/MenuItem.h"

#include <string>

namespace kelp {
class Label;
}
class UpgradeLayer;

/// The buy-a-god row's figures, owned by the god tab.
struct GodPurchaseInfo {
    int price = 0; ///< crystals for the next god
    std::string text;
    std::string iconFrame;

    void read();
};

class GodPurchaseItem : public kelp::Node {
public:
    static GodPurchaseItem* create(GodPurchaseInfo* info, int index);
    bool init(GodPurchaseInfo* info, int index);
    void updateData();
    void Click(kelp::Ref* sender);
    bool isBuyable() const;

    kelp::MenuItemSprite* getBuyItem() const { return buyItem; }

private:
    GodPurchaseItem() = default;
    GodPurchaseInfo* info = nullptr;
    kelp::MenuItemSprite* buyItem = nullptr;
    kelp::Label* priceLabel = nullptr;
};
