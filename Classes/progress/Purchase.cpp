/*
 * Checks the wallet, then runs the grant and the payment inside one transaction, in the order the
 * caller chose. The payment is passed in as a function, so coins and crystals share one path.
 */
#include "progress/Purchase.h"

#include "progress/GameData.h"
#include "progress/ProgressStore.h"

namespace purchase {

namespace {

bool buy(const std::function<void()>& grant, const std::function<void()>& pay, Order order) {
    ProgressTransaction tx;
    if (order == Order::PayThenGrant) pay();
    if (grant) grant();
    if (order == Order::GrantThenPay) pay();
    return true;
}

} // namespace

bool coinsCover(const BigNumInfo& price) { return isEnough(GameData::sharedGameData()->GetMyCoin(), price); }

// The sign test matters: a price of -5 would pass the balance test and then add 5 crystals.
bool crystalsCover(int price) { return price >= 0 && GameData::sharedGameData()->GetCrystalNum() >= price; }

bool withCoins(BigNumInfo price, const std::function<void()>& grant, Order order) {
    if (!coinsCover(price)) return false;
    return buy(
        grant, [&price] { GameData::sharedGameData()->DelCoin(price); }, order);
}

bool withCrystals(int price, const std::function<void()>& grant, Order order) {
    if (!crystalsCover(price)) return false;
    return buy(
        grant, [price] { GameData::sharedGameData()->AddCrystalNum(-price); }, order);
}

} // namespace purchase
