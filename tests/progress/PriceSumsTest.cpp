// The prices of the next ten and hundred levels are kept between asks: they
// must stay, to the last bit, what summing the levels one by one gives, after
// a level bought, a cannon built and a price bonus changed.
#include "support/ProgressTestSupport.h"

#include "progress/CannonData.h"
#include "progress/GodData.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

bool sameBits(BigNumInfo a, BigNumInfo b) {
    return std::memcmp(&a.value, &b.value, sizeof a.value) == 0 && a.base == b.base;
}

// First `count` levels from `first`, summed in order as the rows always did.
BigNumInfo summed(int first, int count, const std::function<BigNumInfo(int)>& price) {
    BigNumInfo sum{0.0f, 0};
    for (int i = 0; i < count; ++i) sum = addResult(sum, price(first + i));
    return sum;
}

class PriceSumsTest : public testsupport::ProgressTest {
protected:
    CannonData* cd() { return CannonData::getInstance(); }
    void setGod(int id, int level) {
        store().setIntegerForKey(("God" + std::to_string(id)).c_str(), level);
        GodData::destroy();
    }
    void expectMainSums(const char* when) {
        const int next = cd()->getMainCannonInfo().level + 1;
        auto price = [this](int level) { return cd()->getMainUpgradeBaseCost(level); };
        // Asked twice: the kept answer is the first one.
        for (int ask = 0; ask < 2; ++ask) {
            EXPECT_TRUE(sameBits(cd()->getMainTenUpgradeCost(), summed(next, 10, price))) << when;
            EXPECT_TRUE(sameBits(cd()->getMainHundredUpgradeCost(), summed(next, 100, price))) << when;
        }
    }
    void expectViceSums(int slot, const char* when) {
        const int next = cd()->getViceCannonLevel(slot) + 1;
        auto price = [this, slot](int level) { return cd()->getViceCannonCostByLevelAndIdx(level, slot); };
        for (int ask = 0; ask < 2; ++ask) {
            EXPECT_TRUE(sameBits(cd()->getViceTenCannonCost(slot), summed(next, 10, price))) << when << slot;
            EXPECT_TRUE(sameBits(cd()->getViceHundredCannonCost(slot), summed(next, 100, price))) << when << slot;
        }
    }
};

TEST_F(PriceSumsTest, KeptSumsFollowLevelsAndTheBonus) {
    for (int level : {1, 49, 200, 1315, 5000}) {
        freshStore();
        store().setIntegerForKey("MainCannonInfoLevel", level);
        expectMainSums("stored level");
        cd()->addMainCannonLevel(1);
        expectMainSums("one level bought");
        cd()->addMainCannonLevel(10);
        expectMainSums("ten levels bought");
    }
    for (int slot : {1, 3, 10}) {
        expectViceSums(slot, "not built, slot ");
        cd()->AddViceCannonLevel(slot, 1);
        expectViceSums(slot, "built, slot ");
        cd()->AddViceCannonLevel(slot, 957);
        expectViceSums(slot, "raised, slot ");
    }
    setGod(13, 5); // every price lower
    expectMainSums("price bonus");
    expectViceSums(3, "price bonus, slot ");
    setGod(13, 0);
    expectMainSums("bonus gone");
    expectViceSums(3, "bonus gone, slot ");
}

// The kept prices move along with every raise: by one, by the ten and hundred
// buttons, by almost a window, by more than one, and back from a stored level.
TEST_F(PriceSumsTest, KeptPricesFollowEveryRaise) {
    const int raises[] = {1, 1, 10, 100, 99, 37, 150, 1, 250, 10};
    for (int start : {1, 288, 1315}) {
        freshStore();
        store().setIntegerForKey("MainCannonInfoLevel", start);
        cd()->AddViceCannonLevel(2, start);
        expectMainSums("stored level");
        expectViceSums(2, "stored level, slot ");
        for (int n : raises) {
            cd()->addMainCannonLevel(n);
            expectMainSums(("main raised by " + std::to_string(n)).c_str());
            cd()->AddViceCannonLevel(2, n);
            expectViceSums(2, ("raised by " + std::to_string(n) + ", slot ").c_str());
        }
        // A stored level set lower again (the balancing tools) prices afresh.
        cd()->SetViceCannonRecord(2, start, -1);
        expectViceSums(2, "set lower, slot ");
    }
}

TEST_F(PriceSumsTest, NoSlotCostsNothing) {
    for (int slot : {0, 11, -1}) {
        EXPECT_TRUE(sameBits(cd()->getViceHundredCannonCost(slot), BigNumInfo{0.0f, 0})) << slot;
        EXPECT_TRUE(sameBits(cd()->getViceTenCannonCost(slot), BigNumInfo{0.0f, 0})) << slot;
    }
}

} // namespace
