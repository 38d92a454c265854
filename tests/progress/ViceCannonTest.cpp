// Vice cannons: prices and attack against the design numbers, skill learning,
// the skill-effect sums, the JSON record and the observers' order.
#include "support/ProgressTestSupport.h"

#include "progress/CannonData.h"
#include "progress/GodData.h"

#include "core/TextUtil.h"
#include "defs/ViceCannonSkillInfoCache.h"

#include <cmath>
#include <functional>

using testsupport::expectNum;

namespace {

// Drives the CannonData singleton through its public calls and compares what it returns with
// numbers worked out by hand or rebuilt from its simpler base functions. Cannon state reaches it
// by three routes: level and skill calls, a record set directly, or JSON put into the store before
// the first cd() call, which is when the record gets read. Big amounts are BigNumInfo pairs, a
// value plus a base that counts factors of 1000, so expected amounts are renormalised with
// raiseBigNum after each multiplication. Skill effects need loadViceSkills() first; without it the
// sums are zero.
class ViceCannonTest : public testsupport::ProgressTest {
protected:
    // Fetch the instance anew on each use instead of keeping the pointer, because tests replace
    // the store or reopen it midway.
    CannonData* cd() { return CannonData::getInstance(); }
    void setGod(int id, int level) {
        store().setIntegerForKey(("God" + std::to_string(id)).c_str(), level);
        GodData::destroy(); // re-read the levels
    }
};

// The observers are plain functions with no captures, so they can only report through a global. It
// outlives a single test, so a test using it must clear it first.
std::vector<std::string> g_events;
void viceChanged(int slot) { g_events.push_back("change " + std::to_string(slot)); }
void viceAdded(int slot) { g_events.push_back("add " + std::to_string(slot)); }

// The attack polynomial for slot multiplier 1 and no bonuses, as designed.
float polynomial(int level) {
    // The curve runs on level + 1. Level 50 gives n = 51 and about 555.67, still base 0; level 99
    // gives n = 100 and about 2705.18, which the curve test expects as 2.70518 with base 1.
    const double n = level + 1.0;
    return static_cast<float>(n * n * n * 0.0021 + n * n * 0.0115 + (n * 4.9588 - 5.7025));
}

TEST_F(ViceCannonTest, BuildCostAndFirstAttack) {
    expectNum(cd()->getViceCannonCost(1), 50.31f, 0, 1e-3f); // G(1, 0.0721, 10, 2.718, 46.81)
    EXPECT_EQ(cd()->getViceCannonLevel(1), 0);
    // Level 0 is a case of its own: the polynomial at n = 1 would come to about -0.73, while a
    // slot that is not built must attack with exactly 0.
    expectNum(cd()->getViceCannonAttack(1), 0, 0);
    // From level 0 the added attack is the whole level 1 value, as there is nothing to subtract.
    expectNum(cd()->getNextViceCannonAddedAttack(1), 4.2779f, 0, 1e-4f);

    cd()->AddViceCannonLevel(1, 1);
    cd()->AddViceCannonLevel(2, 1);
    expectNum(cd()->getViceCannonAttack(1), 4.2779f, 0, 1e-4f); // 0.0168 + 0.046 + 4.2151
    expectNum(cd()->getViceCannonAttack(2), 4.0f * 4.2779f, 0, 1e-4f);
    expectNum(cd()->getTotalViceCannonAttack(), 5.0f * 4.2779f, 0, 1e-4f);
    // The price is for the next level: with level 1 owned the exponent is 2 * 0.0721 = 0.1442,
    // giving about 54.07 after the 50.31 of the first level.
    expectNum(cd()->getViceCannonCost(1), 46.81f * std::pow(2.718f, 0.1442f), 0, 1e-4f);
}

TEST_F(ViceCannonTest, AttackCurveAcrossTheFirstNormalisation) {
    struct Case {
        int level;
        float value;
        int base;
    };
    const Case cases[] = {
        {1, 4.2779f, 0}, {50, polynomial(50), 0}, {99, polynomial(99) / 1000.0f, 1}, {100, 2.776f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        expectNum(cd()->getBaseViceCannonAttack(c.level, 1, 0), c.value, c.base, 1e-3f);
    }
    // Recasts multiply by 1.3 each.
    expectNum(cd()->getBaseViceCannonAttack(1, 1, 2), 4.2779f * 1.69f, 0, 1e-4f);
}

TEST_F(ViceCannonTest, SlotMultipliers) {
    // Price factors for slots 1 to 9, relative to slot 1 at the same level.
    const int cost[] = {1, 4, 18, 90, 496, 3224, 29021, 348262, 5920111};
    for (int slot = 1; slot <= 9; ++slot) {
        SCOPED_TRACE(slot);
        BigNumInfo expected = cd()->getBaseViceCannonCost(1, 1);
        expected.value = static_cast<float>(cost[slot - 1]) * expected.value;
        // The product can pass 1000 and must be carried into the base before comparing. Slot 4
        // gives 90 * 50.31 = 4527.9, which becomes about 4.528 with base 1.
        raiseBigNum(expected);
        expectNum(cd()->getViceCannonCostByLevelAndIdx(1, slot), expected.value, expected.base, 1e-5f);
    }
    // Slot 10 costs 14200002 * 10 = 142000020 times the slot 1 price, reached in two steps with a
    // renormalisation after the second.
    BigNumInfo ten = cd()->getBaseViceCannonCost(1, 14200002);
    ten.value = ten.value * 10.0f;
    raiseBigNum(ten);
    expectNum(cd()->getViceCannonCostByLevelAndIdx(1, 10), ten.value, ten.base, 1e-6f);
    // Slots run from 1 to 10; an index on either side of that range is priced at zero.
    expectNum(cd()->getViceCannonCostByLevelAndIdx(1, 11), 0, 0);
    expectNum(cd()->getViceCannonCostByLevelAndIdx(1, 0), 0, 0);
    // God 13 lowers the price by its percentage.
    setGod(13, 5);
    expectNum(cd()->getViceCannonCost(1), 50.31f * 0.9f, 0, 1e-3f);
}

TEST_F(ViceCannonTest, TenAndHundredLevels) {
    cd()->AddViceCannonLevel(3, 4);
    BigNumInfo ten{0, 0};
    // With level 4 owned, the next ten purchases are levels 5 to 14, each at its own price. A
    // multi-level price is therefore the sum of the single ones, not ten times the next one.
    for (int level = 5; level < 15; ++level) ten = addResult(ten, cd()->getViceCannonCostByLevelAndIdx(level, 3));
    expectNum(cd()->getViceTenCannonCost(3), ten.value, ten.base, 1e-6f);
    BigNumInfo hundred{0, 0};
    for (int level = 5; level < 105; ++level)
        hundred = addResult(hundred, cd()->getViceCannonCostByLevelAndIdx(level, 3));
    expectNum(cd()->getViceHundredCannonCost(3), hundred.value, hundred.base, 1e-6f);

    const BigNumInfo now = cd()->getViceCannonAttack(3);
    // The gain is the attack at the target level minus the attack now: level 4 + 10 = 14, with 16
    // as the attack factor of slot 3. No skill is learnt, so the base attack needs no bonus.
    expectNum(cd()->getNextTenViceCannonAddedAttack(3), subResult(cd()->getBaseViceCannonAttack(14, 16, 0), now).value,
              subResult(cd()->getBaseViceCannonAttack(14, 16, 0), now).base, 1e-5f);
    expectNum(cd()->getNextHundredViceCannonAddedAttack(3),
              subResult(cd()->getBaseViceCannonAttack(104, 16, 0), now).value,
              subResult(cd()->getBaseViceCannonAttack(104, 16, 0), now).base, 1e-5f);
}

TEST_F(ViceCannonTest, LearningSkills) {
    loadViceSkills();
    // Level 9 is one short of the first skill's threshold, so nothing can be studied, yet the
    // skill's price can already be asked for.
    cd()->AddViceCannonLevel(1, 9);
    EXPECT_EQ(cd()->GetStudySkillId(1), -1);
    // The first skill is priced at the slot's level-10 cost times 5.5.
    BigNumInfo price = cd()->getViceCannonCostByLevelAndIdx(10, 1);
    price.value = price.value * 5.5f;
    raiseBigNum(price);
    expectNum(cd()->getViceCannonSkillCost(1), price.value, price.base, 1e-6f);

    cd()->AddViceCannonLevel(1, 1);
    EXPECT_EQ(cd()->GetStudySkillId(1), 1);
    EXPECT_EQ(cd()->getAllAttack(), 0); // nothing learnt yet

    cd()->AddViceCannonSkill(1, 1);
    // The second argument of AddViceCannonSkill is the skill number to store, not an increment:
    // the slot goes from -1 to 1.
    EXPECT_EQ(cd()->getCannonInfoList()[0].skillIdx, 1);
    EXPECT_EQ(cd()->GetStudySkillId(1), -1); // until level 25
    EXPECT_EQ(cd()->getAllAttack(), 10);     // every item of the slot once one is learnt
    EXPECT_EQ(cd()->getTotalAttackSelfPercent(1), 0);
    cd()->AddViceCannonLevel(1, 15);
    EXPECT_EQ(cd()->GetStudySkillId(1), 2);
    cd()->AddViceCannonSkill(1, 2);
    // Skill 3 is stored at level 25 although GetStudySkillId offers it only from level 50; the
    // thresholds belong to that query.
    cd()->AddViceCannonSkill(1, 3);
    EXPECT_EQ(cd()->getTotalAttackSelfPercent(1), 10 + 20); // skills 1 to s - 1

    // The slot's own and the all-attack bonus (the latter twice).
    BigNumInfo expected = cd()->getBaseViceCannonAttack(25, 1, 0);
    // The all-attack 10 is first added to the slot's own 30, then applied again as a separate
    // factor: 1.4 * 1.1 = 1.54. Level 25 has a base of about 167.91, so the result is about
    // 258.58.
    expected.value = expected.value * (static_cast<float>(30 + 10) / 100.0f + 1.0f);
    raiseBigNum(expected);
    expected.value = expected.value * (10.0f / 100.0f + 1.0f);
    raiseBigNum(expected);
    expectNum(cd()->getViceCannonAttack(1), expected.value, expected.base, 1e-6f);

    // A slot nobody built cannot learn.
    cd()->AddViceCannonSkill(4, 1);
    EXPECT_EQ(cd()->getViceCannonLevel(4), 0);
}

TEST_F(ViceCannonTest, StudyTable) {
    struct Case {
        int level;
        int skills;
        int next;
    };
    // Skills 1 to 7 open at levels 10, 25, 50, 100, 200, 400 and 800. Both -1 and 0 count as
    // nothing learnt, only the skill directly after the current one is offered, and after skill 7
    // there is none left.
    const Case cases[] = {{9, -1, -1}, {10, -1, 1}, {10, 0, 1},  {24, 1, -1}, {25, 1, 2},  {50, 2, 3},
                          {99, 3, -1}, {100, 3, 4}, {200, 4, 5}, {400, 5, 6}, {800, 6, 7}, {5000, 7, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << "/" << c.skills);
        // Writes level and skill straight into slot 5, so each case replaces the one before it and
        // needs no purchases.
        cd()->SetViceCannonRecord(5, c.level, c.skills);
        EXPECT_EQ(cd()->GetStudySkillId(5), c.next);
    }
    EXPECT_EQ(cd()->GetStudySkillId(6), -1); // not built
}

TEST_F(ViceCannonTest, MissingSkillTableMeansNoEffects) {
    cd()->SetViceCannonRecord(1, 30, 3);
    EXPECT_EQ(cd()->getAllAttack(), 0);
    EXPECT_EQ(cd()->getTotalAttackSelfPercent(1), 0);
    EXPECT_FLOAT_EQ(cd()->getMainTotalAttack(), 0.0f);
}

// The all-attack sum is kept between asks: it must follow every change of
// what is learnt, and a skill table loaded or dropped later.
TEST_F(ViceCannonTest, KeptAllAttackFollowsSkillsAndTheTable) {
    // Recomputes the sum from the current list and table on every call, keeping nothing. A slot
    // with at least one learnt skill contributes all its table items, whatever skill it has
    // reached.
    auto reference = [this] {
        int sum = 0;
        for (const CannonInfo& c : cd()->getCannonInfoList())
            if (c.skillIdx > 0)
                for (const ViceCannonSkillInfoItem* item :
                     ViceCannonSkillInfoCache::sharedCache()->getViceCannonSkillInfoById(c.idx))
                    sum += item->allAttack;
        return sum;
    };
    cd()->SetViceCannonRecord(1, 30, 2);
    // Asking before the table is loaded matters: it gives the kept sum a chance to settle at 0,
    // which the later load must then replace.
    EXPECT_EQ(cd()->getAllAttack(), 0); // no table yet
    loadViceSkills();
    // The steps build on each other, so their order counts. They cover a level change without a
    // skill, learning, unlearning, removing a slot, and the table going away and coming back.
    const std::function<void()> steps[] = {
        [] {},
        [this] { cd()->AddViceCannonLevel(3, 40); },
        [this] { cd()->AddViceCannonSkill(3, 1); },
        [this] { cd()->AddViceCannonSkill(3, 2); },
        [this] { cd()->SetViceCannonRecord(1, 30, 0); }, // learnt nothing after all
        [this] { cd()->AddViceCannonSkill(1, 1); },
        [this] { cd()->SetViceCannonRecord(3, 0, 0); }, // removed
        [this] { cd()->SetViceCannonRecord(10, 900, 7); },
        [] { ViceCannonSkillInfoCache::destory(); },
        [this] { loadViceSkills(); },
    };
    int step = 0;
    for (const auto& change : steps) {
        change();
        EXPECT_EQ(cd()->getAllAttack(), reference()) << "step " << step;
        ++step;
    }
    // Guards against the comparisons passing merely because both sides were zero.
    EXPECT_GT(cd()->getAllAttack(), 0);
}

TEST_F(ViceCannonTest, BuildingNotifiesChangeBeforeAdd) {
    g_events.clear();
    cd()->AddViceChangeNotify(viceChanged);
    cd()->AddViceAddNotify(viceAdded);
    cd()->AddViceCannonLevel(4, 1);
    cd()->AddViceCannonLevel(4, 10);
    cd()->AddViceCannonSkill(4, 1);
    // Building a slot reports the change first and the addition second. Ten levels bought in one
    // call give a single change, and so does learning a skill.
    EXPECT_EQ(g_events, (std::vector<std::string>{"change 4", "add 4", "change 4", "change 4"}));
    cd()->DelViceChangeNotify(viceChanged);
    cd()->DelViceAddNotify(viceAdded);
    // Building slot 5 would report twice if either observer were still registered, so the count
    // staying at 4 shows both are gone.
    cd()->AddViceCannonLevel(5, 1);
    EXPECT_EQ(g_events.size(), 4u);
}

TEST_F(ViceCannonTest, RecordIsCompactInOrderAndSurvivesAReopen) {
    cd()->AddViceCannonLevel(2, 1);
    cd()->AddViceCannonLevel(1, 12);
    cd()->AddViceCannonSkill(1, 1);
    // Entries follow the order of building, slot 2 before slot 1, and a slot without skills is
    // stored with skillIdx -1. Find a cannon by its idx, not by its position in the list.
    EXPECT_EQ(store().getStringForKey("ViceCannonSkillInfo"),
              R"({"ViceCannonSkillInfo":[{"skillInfo":{"level":1,"skillIdx":-1,"idx":2,"recast":0,"destroyTime":0}},)"
              R"({"skillInfo":{"level":12,"skillIdx":1,"idx":1,"recast":0,"destroyTime":0}}]})");
    reopen();
    const auto list = cd()->getCannonInfoList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].idx, 2);
    EXPECT_EQ(list[1].idx, 1);
    EXPECT_EQ(list[1].level, 12);
    EXPECT_EQ(list[1].skillIdx, 1);
}

// The recursive reader overflowed the stack on these before the title.
TEST_F(ViceCannonTest, RecordNestedAMillionLevelsDeepLoadsAsEmpty) {
    const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
    const std::string deepInRecord = R"({"ViceCannonSkillInfo":)" + deep + "}";
    // The nesting is tried both as the whole text and beneath the expected key, where the outer
    // object looks normal.
    for (const std::string* json : {&deep, &deepInRecord}) {
        freshStore();
        store().setStringForKey("ViceCannonSkillInfo", *json);
        // The log is cleared before the first cd() call because the load, and with it the message,
        // happens from there on.
        clearLog();
        EXPECT_TRUE(cd()->getCannonInfoList().empty());
        EXPECT_TRUE(logged("nested deeper than 256 levels"));
        cd()->AddViceCannonLevel(1, 1); // the next change writes a well-formed record
        EXPECT_EQ(
            store().getStringForKey("ViceCannonSkillInfo"),
            R"({"ViceCannonSkillInfo":[{"skillInfo":{"level":1,"skillIdx":-1,"idx":1,"recast":0,"destroyTime":0}}]})");
    }
}

TEST_F(ViceCannonTest, StoredRecordsOfEveryShape) {
    struct Case {
        const char* name;
        const char* json;
        int cannons;
        const char* logPart;
    };
    // An entry needs recast but may lack destroyTime. Bad entries are skipped and counted one by
    // one, while unreadable text or a wrong outer shape gives no cannons at all. An empty logPart
    // means the load must log nothing from CannonData.
    const Case cases[] = {
        {"recast and destroy time kept",
         R"({"ViceCannonSkillInfo":[{"skillInfo":{"level":3,"skillIdx":0,"idx":7,"recast":2,"destroyTime":5}}]})", 1,
         ""},
        {"missing destroyTime reads 0",
         R"({"ViceCannonSkillInfo":[{"skillInfo":{"level":3,"skillIdx":0,"idx":7,"recast":0}}]})", 1, ""},
        {"missing recast is skipped", R"({"ViceCannonSkillInfo":[{"skillInfo":{"level":3,"skillIdx":0,"idx":7}}]})", 0,
         "skipped 1"},
        {"a second record for one slot is skipped",
         R"({"ViceCannonSkillInfo":[{"skillInfo":{"level":3,"skillIdx":0,"idx":7,"recast":0}},{"skillInfo":{"level":9,"skillIdx":0,"idx":7,"recast":0}}]})",
         1, "skipped 1"},
        {"not JSON", "{\"ViceCannonSkillInfo\":[{", 0, "is not JSON"},
        {"wrong shape", R"({"ViceCannonSkillInfo":5})", 0, "has no"},
        {"element not an object", R"({"ViceCannonSkillInfo":[1,"x",null]})", 0, "skipped 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshStore();
        store().setStringForKey("ViceCannonSkillInfo", c.json);
        clearLog();
        const auto list = cd()->getCannonInfoList();
        EXPECT_EQ(static_cast<int>(list.size()), c.cannons);
        if (*c.logPart)
            EXPECT_TRUE(logged(c.logPart));
        else
            EXPECT_FALSE(logged("CannonData"));
        if (!list.empty()) {
            // For the doubled slot this shows that the first entry wins: level 3 stays and the
            // later level 9 is dropped.
            EXPECT_EQ(list[0].level, 3);
        }
    }
    freshStore();
    store().setStringForKey(
        "ViceCannonSkillInfo",
        R"({"ViceCannonSkillInfo":[{"skillInfo":{"level":3,"skillIdx":0,"idx":7,"recast":2,"destroyTime":5}}]})");
    EXPECT_EQ(cd()->GetViceCannonRecastTime(7), 2);
    // Slot 7 has the attack factor 9632, and the stored recast count 2 must reach the attack,
    // multiplying it by 1.3 * 1.3 = 1.69.
    expectNum(cd()->getViceCannonAttack(7), cd()->getBaseViceCannonAttack(3, 9632, 2).value,
              cd()->getBaseViceCannonAttack(3, 9632, 2).base, 1e-6f);
    cd()->AddViceCannonLevel(7, 1); // written back with recast and destroy time unchanged
    EXPECT_EQ(store().getStringForKey("ViceCannonSkillInfo"),
              R"({"ViceCannonSkillInfo":[{"skillInfo":{"level":4,"skillIdx":0,"idx":7,"recast":2,"destroyTime":5}}]})");

    freshStore();
    store().setStringForKey("ViceCannonSkillInfo", "broken");
    // After an unreadable record the cannons start from nothing, and the first change overwrites
    // the old text with a complete new record.
    cd()->AddViceCannonLevel(1, 1);
    EXPECT_EQ(
        store().getStringForKey("ViceCannonSkillInfo"),
        R"({"ViceCannonSkillInfo":[{"skillInfo":{"level":1,"skillIdx":-1,"idx":1,"recast":0,"destroyTime":0}}]})");
}

TEST_F(ViceCannonTest, RepairTime) {
    const int now = getcurrTime();
    const std::string record =
        std::string(
            R"({"ViceCannonSkillInfo":[{"skillInfo":{"level":3,"skillIdx":0,"idx":2,"recast":0,"destroyTime":)") +
        std::to_string(now - 100) + "}}]}";
    store().setStringForKey("ViceCannonSkillInfo", record.c_str());
    EXPECT_FLOAT_EQ(cd()->GetBuildViceCannonTime(), 43200.0f);
    EXPECT_TRUE(cd()->isViceCannonInRepair(2));
    EXPECT_FALSE(cd()->isViceCannonInRepair(3)); // no cannon
    // Brings the time since destruction to exactly 43200, where repair is already over. One second
    // back, at 43199, it still runs, so the end of the period is exclusive.
    kelp::Clock::advance(43200 - 100);
    EXPECT_FALSE(cd()->isViceCannonInRepair(2));
    kelp::Clock::advance(-1);
    EXPECT_TRUE(cd()->isViceCannonInRepair(2));
    // God 15 shortens it once recomputed (GodData does that when god 15 changes).
    setGod(15, 10);
    EXPECT_FLOAT_EQ(cd()->GetBuildViceCannonTime(), 43200.0f); // cached
    // Recomputing also renews the kept value that the repair check uses. With 43199 seconds gone
    // and only 21600 needed, the cannon that was in repair a moment ago is now ready.
    EXPECT_FLOAT_EQ(cd()->ReGetBuildViceCannonTime(), 21600.0f);
    EXPECT_FALSE(cd()->isViceCannonInRepair(2));
}

} // namespace
