#pragma once
// What every row that sells something is to the screen it sits in and to the
// autoplay bot: the two in-battle panels and every row of the upgrade
// screen's tabs. A tab keeps its rows as BuyRows and refreshes, ticks and
// lists them through this alone, so a new row is its own class plus the line
// that creates it (docs/howto.md, "Add an upgrade row").
//
// The row itself buys through purchase::withCoins / withCrystals when one of
// its buttons is tapped; this interface only says what to show and where a
// finger would tap. Main thread only.
#include "kelp/scene/Node.h"

namespace kelp {
class MenuItemSprite;
}

class BuyRow : public kelp::Node {
public:
    /// Re-reads the figures it shows (level, price, the buttons' look) after
    /// the wallet or a level changed.
    virtual void refresh() = 0;
    /// The button to tap for the most the wallet covers now: the biggest of
    /// the x100 / x10 / x1 steps on show that it can pay, else the x1 (or
    /// only) button; null while the row has none.
    virtual kelp::MenuItemSprite* buyButton() const = 0;
    /// The frame time, for rows whose x10 / x100 groups hide after a while.
    virtual void gameObjectsUpdate(float dt) { (void)dt; }
};
