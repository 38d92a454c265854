// The purchase every row makes: the wallet is checked, the level and its
// payment reach the save in one commit or not at all, and the price paid is
// the one asked before the grant moved it.
#include "support/ProgressTestSupport.h"

#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/GodData.h"
#include "progress/Purchase.h"

#include <sqlite3.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using testsupport::expectNum;

// A named namespace: the tests derive from the fixture and have external linkage.
namespace purchasetest {

class PurchaseTest : public testsupport::ProgressTest {
protected:
    GameData* wallet() { return GameData::sharedGameData(); }
    CannonData* cannons() { return CannonData::getInstance(); }

    /// Every key and value the save file holds, read by a connection of its
    /// own: what a crash right now would leave.
    std::map<std::string, std::string> onDisk() const {
        std::map<std::string, std::string> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((dir_ + "/save.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT key, quote(value) FROM kv", -1, &st, nullptr) == SQLITE_OK) {
                while (sqlite3_step(st) == SQLITE_ROW) {
                    rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                }
                sqlite3_finalize(st);
            }
        }
        sqlite3_close(db);
        return rows;
    }

    void setCoins(float value, int base) {
        store().setFloatForKey("Coin", value);
        store().setIntegerForKey("CoinBase", base);
        ProgressStore::releaseAll(); // re-read the wallet
    }
    void setCrystals(int n) {
        store().setIntegerForKey("CrystalNum", n);
        ProgressStore::releaseAll(); // re-read the wallet
    }
};

} // namespace purchasetest

using purchasetest::PurchaseTest;

TEST_F(PurchaseTest, EnoughCoinsCommitTheLevelAndThePaymentTogether) {
    setCoins(500.0f, 0);
    const BigNumInfo price = cannons()->getMainUpgradeCost();
    const std::map<std::string, std::string> before = onDisk();
    std::map<std::string, std::string> duringGrant;

    const bool bought = purchase::withCoins(price, [&] {
        cannons()->addMainCannonLevel(1);
        // The raise is written but not committed: the payment joins it.
        duringGrant = onDisk();
    });

    EXPECT_TRUE(bought);
    EXPECT_EQ(duringGrant, before);
    EXPECT_EQ(store().heldWrites(), 0u);
    const std::map<std::string, std::string> after = onDisk();
    EXPECT_EQ(after.at("MainCannonInfoLevel"), "2");
    EXPECT_NE(after.at("Coin"), before.at("Coin"));
    reopen();
    EXPECT_EQ(cannons()->getMainCannonInfo().level, 2);
    expectNum(wallet()->GetMyCoin(), 500.0f - price.value, 0, 1e-4f);
}

TEST_F(PurchaseTest, TooLittleInTheWalletChangesNothing) {
    struct Case {
        const char* what;
        std::function<bool(const std::function<void()>&)> buy;
    };
    const std::vector<Case> cases = {
        {"coins",
         [](const std::function<void()>& g) {
             return purchase::withCoins(BigNumInfo{8.4f, 0}, g);
         }},
        {"coins of a higher base",
         [](const std::function<void()>& g) {
             return purchase::withCoins(BigNumInfo{1.0f, 1}, g);
         }},
        {"crystals", [](const std::function<void()>& g) { return purchase::withCrystals(5, g); }},
        {"a negative crystal price", [](const std::function<void()>& g) { return purchase::withCrystals(-5, g); }},
    };
    setCoins(8.0f, 0);
    setCrystals(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, std::string> before = onDisk();
        bool granted = false;
        EXPECT_FALSE(c.buy([&] { granted = true; }));
        EXPECT_FALSE(granted);
        EXPECT_EQ(store().heldWrites(), 0u);
        EXPECT_EQ(onDisk(), before);
        expectNum(wallet()->GetMyCoin(), 8.0f, 0);
        EXPECT_EQ(wallet()->GetCrystalNum(), 4);
    }
}

TEST_F(PurchaseTest, EnoughCrystalsCommitTheGodLevelAndThePaymentTogether) {
    setCrystals(30);
    std::map<std::string, std::string> duringGrant;
    const std::map<std::string, std::string> before = onDisk();
    EXPECT_TRUE(purchase::withCrystals(30, [&] {
        GodData::sharedCache()->AddGodLevel(3);
        duringGrant = onDisk();
    }));
    EXPECT_EQ(duringGrant, before);
    reopen();
    EXPECT_EQ(GodData::sharedCache()->getGodLevel(3), 1);
    EXPECT_EQ(wallet()->GetCrystalNum(), 0);
}

TEST_F(PurchaseTest, ACommitTheStoreRefusesLeavesTheLevelAndThePaymentOffTheSave) {
    setCoins(500.0f, 0);
    store().setRetryIntervalMs(0);
    const std::map<std::string, std::string> before = onDisk();
    // Another process holds the write lock: the commit fails and the store
    // keeps the writes in memory.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "/save.sqlite").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_TRUE(purchase::withCoins(cannons()->getMainUpgradeCost(), [&] { cannons()->addMainCannonLevel(1); }));

    EXPECT_EQ(onDisk(), before) << "neither the level nor the payment may reach the file alone";
    EXPECT_GE(store().heldWrites(), 2u);
    EXPECT_TRUE(logged("held in memory"));

    // Once the lock goes, both are written by the same commit.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(store().flush());
    const std::map<std::string, std::string> after = onDisk();
    EXPECT_EQ(after.at("MainCannonInfoLevel"), "2");
    EXPECT_NE(after.at("Coin"), before.at("Coin"));
}

TEST_F(PurchaseTest, SeveralLevelsAtOncePayThePriceAskedBeforeTheRaise) {
    setCoins(900.0f, 3);
    struct Case {
        int levels;
        std::function<BigNumInfo()> price;
    };
    const std::vector<Case> cases = {
        {1, [&] { return cannons()->getMainUpgradeCost(); }},
        {10, [&] { return cannons()->getMainTenUpgradeCost(); }},
        {100, [&] { return cannons()->getMainHundredUpgradeCost(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        const int level = cannons()->getMainCannonInfo().level;
        const BigNumInfo coins = wallet()->GetMyCoin();
        const BigNumInfo asked = c.price();
        BigNumInfo shown = asked;
        // The grant re-reads the figure the price came from, as a row's
        // figures do: what is paid is still the price asked.
        ASSERT_TRUE(purchase::withCoins(shown, [&] {
            cannons()->addMainCannonLevel(c.levels);
            shown = c.price();
        }));
        EXPECT_TRUE(isBigger(shown, asked));
        EXPECT_EQ(cannons()->getMainCannonInfo().level, level + c.levels);
        const BigNumInfo left = subResult(coins, asked);
        expectNum(wallet()->GetMyCoin(), left.value, left.base, 1e-4f);
    }
    reopen();
    EXPECT_EQ(cannons()->getMainCannonInfo().level, 112);
}

TEST_F(PurchaseTest, TheOrderSaysWhichObserversHearFirst) {
    setCoins(100.0f, 0);
    const BigNumInfo price{10.0f, 0};
    float seen = 0.0f;
    auto look = [&] { seen = wallet()->GetMyCoin().value; };
    ASSERT_TRUE(purchase::withCoins(price, look));
    EXPECT_FLOAT_EQ(seen, 100.0f);
    ASSERT_TRUE(purchase::withCoins(price, look, purchase::Order::PayThenGrant));
    EXPECT_FLOAT_EQ(seen, 80.0f);
}
