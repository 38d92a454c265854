// The three main skills and the snipe strike: levels and their JSON record,
// prices, effects, cooldowns and running times with the gods' bonuses.
#include "support/ProgressTestSupport.h"

#include "progress/CannonData.h"
#include "progress/GodData.h"

#include "core/TextUtil.h"

using testsupport::expectNum;
using testsupport::kNow;

namespace {

// Exercises CannonData's skill levels, prices, effects and times against a test store. Tests
// change state either through cd() or by writing raw keys to the store, then compare getters,
// stored text and log lines. CannonData keeps what it has loaded, so a raw skill key has to be
// written after freshStore() or reopen() and before the next cd() call that reads it. God levels
// are the exception: setGod() drops the GodData instance so that the next bonus is worked out from
// the new level. Times are offsets from now(), which kelp::Clock::advance moves forward.
class MainSkillsTest : public testsupport::ProgressTest {
protected:
    CannonData* cd() { return CannonData::getInstance(); }
    void setGod(int id, int level) {
        store().setIntegerForKey(("God" + std::to_string(id)).c_str(), level);
        GodData::destroy(); // re-read the levels
    }
    static int now() { return getcurrTime(); }
};

TEST_F(MainSkillsTest, FreshStore) {
    for (int id : {1, 2, 3}) EXPECT_EQ(cd()->GetMainSkillLevel(id), 0);
    EXPECT_EQ(cd()->getSkill2Mul(), 70);
    EXPECT_EQ(cd()->getMainSkill4CritRate(), 8);
    EXPECT_EQ(cd()->getMainSkill5CoinRate(), 10);
    EXPECT_EQ(cd()->GetMainCannonPurchaseSkillLevel(), 1);
    EXPECT_EQ(cd()->getMainCannonSkillAttackMul(), 210);
    // The base counts powers of one thousand: 2434 x 130000^2 is 4.11346e13, which is 41.1346 x
    // 1000^4, hence base 4.
    expectNum(cd()->getMainCannonSKill1Cost(), 41.1346f, 4); // 2434 x 130000^2
    EXPECT_FLOAT_EQ(cd()->GetSkill0CDTime(), 0.0f);
    EXPECT_FLOAT_EQ(cd()->GetSkill0TotalCDTime(), 600.0f);

    const auto defs = cd()->getMainCannonSkillInfoList();
    ASSERT_EQ(defs.size(), 3u);
    const int ids[] = {1, 2, 3};
    const float running[] = {0, 30, 30};
    const float cooldown[] = {600, 1800, 3600};
    const int need[] = {50, 200, 300}; // the levels that grant them
    // The list is expected in id order, so index i holds skill i + 1; later tests rely on this
    // when they read index 0 for skill 1.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(defs[i].id, ids[i]);
        EXPECT_FLOAT_EQ(defs[i].continueTime, running[i]);
        EXPECT_FLOAT_EQ(defs[i].cdTime, cooldown[i]);
        EXPECT_EQ(defs[i].needLevel, need[i]);
        EXPECT_EQ(defs[i].level, 0);
    }
}

TEST_F(MainSkillsTest, SkillPrices) {
    struct Case {
        int id;
        int level; // current level; the price is for level + 1
        float value;
        int base;
    };
    const Case cases[] = {
        {1, 1, 286.225f, 2},  // 0.025 x 107000^2
        {2, 0, 143.4663f, 2}, // 5749 x 24955
        {3, 0, 198.43f, 3},   // 69624560 x 2850
        {1, 0, 2.675f, 0},    // 0.025 x 107000 = 2675, lowered to base 1 only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "skill " << c.id << " level " << c.level);
        freshStore();
        // Level 0 is left without any entry, so those rows also cover pricing a skill that the
        // record does not mention.
        if (c.level > 0) cd()->AddMainSkillLevel(c.id, c.level);
        const BigNumInfo cost = cd()->getMainSkillCostByIdx(c.id);
        // The last row is compared with base 1 rather than with its table column: 2675 is 2.675 x
        // 1000^1.
        if (c.id == 1 && c.level == 0) {
            expectNum(cost, 2.675f, 1, 1e-4f);
        } else {
            expectNum(cost, c.value, c.base, 1e-4f);
        }
    }
    // An id outside 1 to 3 yields a price of value 0, so a caller cannot tell an unknown skill
    // from a free one by the value alone.
    EXPECT_EQ(cd()->getMainSkillCostByIdx(4).value, 0.0f);
}

TEST_F(MainSkillsTest, PriceBelowOneAtOneThousandIsNotLowered) {
    // Level 25 halves the price, so the discount is 2 % a level. The result, 1337.5, is still
    // above one thousand and therefore stays at base 1.
    setGod(13, 25); // 50 % off: skill 1's 2.675 thousand becomes 1.3375 thousand
    expectNum(cd()->getMainSkillCostByIdx(1), 1.3375f, 1, 1e-4f);
    // The snipe strike's price is never lowered after the discount.
    expectNum(cd()->getMainCannonSKill1Cost(), 41.1346f * 0.5f, 4, 1e-4f);
}

TEST_F(MainSkillsTest, Cooldowns) {
    struct Case {
        const char* name;
        int god;
        int godLevel;
        int skill;
        float total;
    };
    const Case cases[] = {
        {"snipe, god 1 at 20 %", 1, 4, 0, 480},    {"skill 1, god 2 at 10 %", 2, 2, 1, 540},
        {"skill 2, god 6 at 25 %", 6, 5, 2, 1350}, {"skill 3, god 8 at 50 %", 8, 10, 3, 1800},
        {"skill 1, no god", 0, 0, 1, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshStore();
        // Runs after freshStore() so that the level lands in this row's store. God 0 stands for no
        // bonus and writes nothing.
        if (c.god) setGod(c.god, c.godLevel);
        auto total = [&] {
            // The getter numbers do not follow the skill ids: id 2 is served by the Skill3 getters
            // and id 3 by the Skill4 getters, while 0 is this table's own number for the snipe
            // strike.
            switch (c.skill) {
            case 0: return cd()->GetSkill0TotalCDTime();
            case 1: return cd()->GetSkill1TotalCDTime();
            case 2: return cd()->GetSkill3TotalCDTime();
            default: return cd()->GetSkill4TotalCDTime();
            }
        };
        auto left = [&] {
            switch (c.skill) {
            case 0: return cd()->GetSkill0CDTime();
            case 1: return cd()->GetSkill1CDTime();
            case 2: return cd()->GetSkill3CDTime();
            default: return cd()->GetSkill4CDTime();
            }
        };
        auto start = [&](int t) {
            if (c.skill == 0)
                cd()->SetMainCannonPurchasedSkillClickTime(t);
            else
                cd()->SetMainCannonSkillClickTime(c.skill, t);
        };
        EXPECT_FLOAT_EQ(total(), c.total);
        EXPECT_FLOAT_EQ(left(), 0.0f); // never used
        start(now() - 100);
        // With 480 seconds in total and a start 100 seconds ago, 380 are left.
        EXPECT_FLOAT_EQ(left(), c.total - 100);
        // The start is now total + 100 seconds old, so a plain subtraction would give -100; the
        // getter has to stop at 0.
        kelp::Clock::advance(c.total);
        EXPECT_FLOAT_EQ(left(), 0.0f); // never below 0
        // A start 50 seconds ahead would give total + 50 by plain subtraction, for example 530
        // instead of 480.
        start(now() + 50);             // clock set back: not longer than a whole cooldown
        EXPECT_FLOAT_EQ(left(), c.total);
    }
}

TEST_F(MainSkillsTest, StartTimesPersist) {
    cd()->SetMainCannonSkillClickTime(2, now() - 5);
    cd()->SetMainCannonPurchasedSkillClickTime(now() - 7);
    // Reopening makes the getters below answer from the store instead of from values still in
    // memory. The expected values read the clock again, so the test needs it to stand still
    // meanwhile.
    reopen();
    EXPECT_EQ(cd()->GetMainCannonSkillClickTime(2), now() - 5);
    EXPECT_EQ(cd()->GetMainCannonPurchasedSkillClickTime(), now() - 7);
    // A skill's key is the snipe strike's key with the id appended, so the two records differ by
    // that suffix alone.
    EXPECT_EQ(store().getIntegerForKey("MainCannonSkillClickTime2"), now() - 5);
    EXPECT_EQ(store().getIntegerForKey("MainCannonSkillClickTime"), now() - 7);
}

// A stored start within a day ahead of the clock is a clock set back and is
// kept; further ahead (10^12 and 10^18 included) it is stamped with the
// clock once, with a log line, as the battle does with "Time".
TEST_F(MainSkillsTest, StoredStartTimesAheadOfTheClock) {
    const struct {
        const char* name;
        double stored; // offset from now, or an absolute value when huge
        bool absolute;
        bool restamped;
    } cases[] = {
        {"an hour ahead", 3600, false, false},
        {"a day ahead", 86400, false, false},
        {"a day and a second ahead", 86401, false, true},
        {"10^12", 1e12, true, true},
        {"10^18", 1e18, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The boundary is inclusive: a start 86400 seconds ahead is kept, 86401 is not.
        const double value = c.absolute ? c.stored : now() + c.stored;
        freshStore();
        // Stored as a double because 10^12 and 10^18 do not fit the 32-bit int that the getters
        // return.
        store().setDoubleForKey("MainCannonSkillClickTime2", value);
        store().setDoubleForKey("MainCannonSkillClickTime", value);
        reopen();
        clearLog();
        // The cast runs only for rows that are kept. Converting 10^18 to int would be undefined,
        // and the conditional operator never evaluates the branch it does not choose.
        const int expected = c.restamped ? now() : static_cast<int>(value);
        EXPECT_EQ(cd()->GetMainCannonSkillClickTime(2), expected);
        EXPECT_EQ(cd()->GetMainCannonPurchasedSkillClickTime(), expected);
        EXPECT_EQ(logged("ahead of the clock"), c.restamped);
        // Never longer than a whole cooldown or running time, whatever the offset.
        EXPECT_FLOAT_EQ(cd()->GetSkill3CDTime(), cd()->GetSkill3TotalCDTime());
        // A start kept an hour ahead would give 30 + 3600 seconds without the limit; a restamped
        // one equals now and has the full 30 left anyway.
        EXPECT_FLOAT_EQ(cd()->GetSkillContinueTime(2), 30.0f);
        EXPECT_FLOAT_EQ(cd()->GetSkill0CDTime(), cd()->GetSkill0TotalCDTime());
        reopen();
        clearLog();
        // The second load must find the corrected value in the store. Had the stamp stayed in
        // memory only, the old value would be read and logged again here.
        EXPECT_EQ(cd()->GetMainCannonSkillClickTime(2), expected); // written back: logged once
        EXPECT_FALSE(logged("CannonData"));
    }
}

TEST_F(MainSkillsTest, RunningTimeWithGodSeven) {
    setGod(7, 5); // +50 %
    cd()->SetMainCannonSkillClickTime(2, now() - 10);
    // The bonus lengthens the whole running time before the elapsed seconds come off: 30 x 1.5 =
    // 45, less 10 leaves 35.
    EXPECT_FLOAT_EQ(cd()->GetSkillContinueTime(2), 30 * 1.5f - 10);
    EXPECT_FLOAT_EQ(cd()->GetSkillTotalContinueTime(2), 30.0f); // without the bonus
    EXPECT_FLOAT_EQ(cd()->GetSkillContinueTime(1), 0.0f);       // skill 1 does not run
    // An id without a definition falls back to 600 seconds in both getters, not to 0.
    EXPECT_FLOAT_EQ(cd()->GetSkillContinueTime(9), 600.0f);     // no such definition
    EXPECT_FLOAT_EQ(cd()->GetSkillTotalContinueTime(9), 600.0f);
}

TEST_F(MainSkillsTest, ButtonOpensOnlyOnTheFirstLevel) {
    std::vector<int> opened;
    // The callback captures a local by reference, so it must not be called after this test body
    // has returned.
    ProgressHooks::setOpenSkillBtn([&](int id) { opened.push_back(id); });
    cd()->AddMainSkillLevel(1, 1);
    cd()->AddMainSkillLevel(1, 1);
    // The jump from 0 to 3 shows that the button depends on arriving at level 1 exactly, not on
    // the skill having had no entry before.
    cd()->AddMainSkillLevel(2, 3); // a new entry straight to 3: no button
    EXPECT_EQ(opened, std::vector<int>{1});
    // Two levels add 140 to the 70 of level 0, and below three levels add 9 to the critical rate
    // of 8.
    EXPECT_EQ(cd()->getSkill2Mul(), 210);
    EXPECT_EQ(cd()->getMainSkill4CritRate(), 17);
    EXPECT_EQ(cd()->getMainCannonSkillInfoList()[0].level, 2);
    EXPECT_EQ(cd()->getMainCannonSkillInfoList()[1].level, 3);
}

TEST_F(MainSkillsTest, RecordIsCompactAndInMemberOrder) {
    // Skill 2 is raised first on purpose: the record keeps entries in the order they were added,
    // not by id.
    cd()->AddMainSkillLevel(2, 1);
    cd()->AddMainSkillLevel(1, 2);
    EXPECT_EQ(store().getStringForKey("MainCannonSkillInfo"),
              "{\"MainCannonSkillInfo\":[{\"skillInfo\":{\"skillId\":2,\"level\":1,\"clickTime\":0}},"
              "{\"skillInfo\":{\"skillId\":1,\"level\":2,\"clickTime\":0}}]}");
    reopen();
    EXPECT_EQ(cd()->GetMainSkillLevel(1), 2);
    EXPECT_EQ(cd()->GetMainSkillLevel(2), 1);
    // The info list stays in id order even though the stored array begins with skill 2, so entries
    // must be matched by id and not by position.
    EXPECT_EQ(cd()->getMainCannonSkillInfoList()[0].level, 2);
}

TEST_F(MainSkillsTest, StoredRecordsOfEveryShape) {
    struct Case {
        const char* name;
        const char* json;
        std::vector<int> levels; // of skills 1, 2, 3 after loading
        const char* logPart;     // "" = no complaint
    };
    const Case cases[] = {
        {"well formed",
         R"({"MainCannonSkillInfo":[{"skillInfo":{"skillId":1,"level":4,"clickTime":9}}]})",
         {4, 0, 0},
         ""},
        {"element without level is skipped",
         R"({"MainCannonSkillInfo":[{"skillInfo":{"skillId":1}},{"skillInfo":{"skillId":2,"level":2}}]})",
         {0, 2, 0},
         "skipped 1"},
        {"level of the wrong type is skipped",
         R"({"MainCannonSkillInfo":[{"skillInfo":{"skillId":3,"level":"5"}}]})",
         {0, 0, 0},
         "skipped 1"},
        {"not JSON", "{\"MainCannonSkillInfo\":[{\"skill", {0, 0, 0}, "is not JSON"},
        {"wrong root", "[1,2,3]", {0, 0, 0}, "has no"},
        {"member not an array", R"({"MainCannonSkillInfo":{"skillId":1}})", {0, 0, 0}, "has no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshStore();
        // The text has to be in place before the first level is asked below, because that call
        // loads the record and writes the log line.
        store().setStringForKey("MainCannonSkillInfo", c.json);
        clearLog();
        for (int id = 1; id <= 3; ++id) EXPECT_EQ(cd()->GetMainSkillLevel(id), c.levels[id - 1]) << id;
        // Tests the first character, so an empty logPart selects the branch that expects no
        // CannonData line at all.
        if (*c.logPart)
            EXPECT_TRUE(logged(c.logPart));
        else
            EXPECT_FALSE(logged("CannonData")) << (lines_.empty() ? "" : lines_[0]);
    }
}

TEST_F(MainSkillsTest, RecordOfObjectsNestedAMillionLevelsDeepLoadsAsEmpty) {
    std::string deep;
    // Five characters for each opening and one for each closing brace make 6,000,000; the digit in
    // the middle comes on top.
    deep.reserve(6000000);
    for (int i = 0; i < 1000000; ++i) deep += R"({"a":)";
    // The braces balance, so the text is valid JSON and only its depth can be the reason to refuse
    // it. A loader that recursed once per level without a limit could exhaust the stack.
    deep += "1" + std::string(1000000, '}');
    store().setStringForKey("MainCannonSkillInfo", deep);
    clearLog();
    for (int id = 1; id <= 3; ++id) EXPECT_EQ(cd()->GetMainSkillLevel(id), 0) << id;
    EXPECT_TRUE(logged("nested deeper than 256 levels"));
}

TEST_F(MainSkillsTest, MissingClickTimeLoadsAsZeroAndABrokenRecordIsRewritten) {
    store().setStringForKey("MainCannonSkillInfo",
                            R"({"MainCannonSkillInfo":[{"skillInfo":{"skillId":3,"level":1}}]})");
    // Unlike a missing level, a missing clickTime does not drop the element. The size is asserted
    // first because the next line indexes the list.
    ASSERT_EQ(cd()->getMainCannonInfo().levelInfos.size(), 1u);
    EXPECT_EQ(cd()->getMainCannonInfo().levelInfos[0].clickTime, 0);

    reopen();
    store().setStringForKey("MainCannonSkillInfo", "garbage");
    // The unreadable text loads as no entries, and the raise then writes the whole record anew, so
    // nothing of the old text survives.
    cd()->AddMainSkillLevel(1, 1);
    EXPECT_EQ(store().getStringForKey("MainCannonSkillInfo"),
              R"({"MainCannonSkillInfo":[{"skillInfo":{"skillId":1,"level":1,"clickTime":0}}]})");
}

TEST_F(MainSkillsTest, SnipeStrikeLevels) {
    cd()->AddMainCannonPurchaseSkillLevel(2);
    EXPECT_EQ(cd()->GetMainCannonPurchaseSkillLevel(), 3);
    // The factor grows by 80 a level: 210 at level 1, 370 at level 3.
    EXPECT_EQ(cd()->getMainCannonSkillAttackMul(), 370);
    reopen();
    EXPECT_EQ(cd()->GetMainCannonPurchaseSkillLevel(), 3);
    // Damage: one main shot times the factor (no critical on this seed's draw is assumed away by noCrit base).
    const BigNumInfo shotBase = cd()->getMainCannonBaseAttack(1);
    int crits = 0;
    // The strike may draw a critical, so the hook counts it and the check below follows the
    // outcome. It must be set before the strike is computed.
    ProgressHooks::setShowCrit([&] { ++crits; });
    const BigNumInfo strike = cd()->getMainCannonSkillAttack();
    if (crits == 0)
        expectNum(strike, shotBase.value * 370.0f, 0);
    else
        EXPECT_GE(strike.value, shotBase.value * 370.0f * 4.0f - 1e-3f);
}

TEST_F(MainSkillsTest, SkillOneDamage) {
    cd()->AddMainSkillLevel(1, 1);
    int crits = 0;
    ProgressHooks::setShowCrit([&] { ++crits; });
    const BigNumInfo hit = cd()->getMainSkill2Attack();
    // At level 1 the factor is 140, halfway between 70 at level 0 and 210 at level 2, so the plain
    // hit is 1.05 x 140 = 147.
    if (crits == 0) expectNum(hit, 1.05f * 140.0f, 0);
}

} // namespace
