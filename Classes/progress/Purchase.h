#pragma once
// The one way anything is bought: the wallet is checked, one transaction is
// opened, the grant raises the level (or builds, or draws a god) and the price
// is paid, so a crash keeps the level and its payment together or neither.
// What a row shows, the sounds and the tutorial steps stay with the caller.
//
// The grant and the payment each tell their own observers at once, inside the
// transaction; `order` says which of them hears first (the wallet's observers
// of a vice cannon build and of a new god have always seen the state before
// the grant). Main thread only.
#include "core/BigNumInfo.h"

#include <functional>

namespace purchase {

enum class Order {
    GrantThenPay, ///< the price paid is the one read before the grant moved it
    PayThenGrant,
};

/// The coins cover `price`.
bool coinsCover(const BigNumInfo& price);
/// The crystals cover `price`.
bool crystalsCover(int price);

/// Buys for `price` coins: when the coins cover it, runs `grant` and pays, in
/// one commit, and returns true; otherwise changes nothing and returns false.
/// `price` is a copy: a grant that re-reads the figures it came from does not
/// change what is paid.
bool withCoins(BigNumInfo price, const std::function<void()>& grant, Order order = Order::GrantThenPay);
/// The same for `price` crystals (a negative price buys nothing).
bool withCrystals(int price, const std::function<void()>& grant, Order order = Order::GrantThenPay);

} // namespace purchase
