// Damaged numbers in the save: each is replaced by its fallback with one log
// line naming the key, the bad value and the fallback, and is written back so
// the next start is quiet. A wallet at exactly 0 is a value, not "unread".
#include "support/ProgressTestSupport.h"

#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/GodData.h"
#include "progress/HuaFeiData.h"

#include <functional>

using testsupport::expectNum;

namespace {

// Plants damaged values in a fresh store, reads them through the game's own getters, and checks
// the value returned, the log and what the store holds afterwards. The repair happens on the first
// read, so damage must be written before the singleton concerned loads its value. Most tests then
// reopen the store, clear the log and read again: the same value without a range line proves that
// the repair was saved. The wallet tests also plant a decoy under the key after loading, to show
// that memory and not the store answers.
class StoredRangeTest : public testsupport::ProgressTest {
protected:
    /// The range-check lines only: the text tables are absent here and log too.
    size_t rangeLines() const {
        // Matches fragments of the message wording, and a line counts once even if several
        // fragments fit. A range message with new wording has to be added here, or the checks for
        // zero lines would pass without noticing it.
        return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [](const std::string& l) {
            return l.find("out of range; using") != std::string::npos ||
                   l.find("not a coin amount") != std::string::npos ||
                   l.find("not a whole number; using") != std::string::npos ||
                   l.find("not a number; using") != std::string::npos || l.find("beyond stage") != std::string::npos ||
                   l.find("not in normal form") != std::string::npos;
        }));
    }

    /// After `damage` wrote `key`, `read` gives `fallback` with one log line
    /// holding `logPart`, and the fallback is written back: a reload is quiet.
    void expectFallbackOnce(const std::function<void()>& damage, const std::function<int()>& read, const char* key,
                            int fallback, const char* logPart) {
        // The log is emptied before the damage is written, so the lines counted below come from
        // the damage and its first read alone.
        freshStore();
        clearLog();
        damage();
        EXPECT_EQ(read(), fallback);
        EXPECT_TRUE(logged(logPart)) << (lines_.empty() ? "(no log line)" : lines_.back());
        // Exactly one: a second line would mean that the same value was checked and reported
        // twice.
        EXPECT_EQ(rangeLines(), 1u);
        // The default -12345 is no row's fallback, so a key that was deleted instead of mended
        // fails here.
        EXPECT_EQ(store().getIntegerForKey(key, -12345), fallback);

        // The second round starts from the mended store. Clearing the log after the reopen leaves
        // only what this read says.
        reopen();
        clearLog();
        EXPECT_EQ(read(), fallback);
        EXPECT_EQ(rangeLines(), 0u);
    }
};

// One row of the number table. The stored value is a double because rows need fractions such as
// 2.5 and sizes such as 1e18 that an int cannot carry.
struct DamagedInt {
    const char* key;
    double stored; // written as a number, as a hand edit of the table would
    // Fetches the singleton inside the call, since it runs again after a reopen, when a pointer
    // taken earlier must not be reused.
    std::function<int()> read;
    int fallback;
    const char* logPart;
};

TEST_F(StoredRangeTest, DamagedKeysFallBackOnceAndAreWrittenBack) {
    // In most rows a value below the range becomes its lowest allowed value and one above it the
    // highest: stage -5 gives 1, god 3 far too high gives 25. A fraction loses its decimals, 2.5
    // giving 2. lastAwardStageId is also measured against the current stage: with no StageId
    // stored that is 1, so 500 is beyond it and 7 is used, although 500 would be an ordinary stage
    // number.
    const DamagedInt cases[] = {
        {"StageId", -5, [] { return GameData::sharedGameData()->GetStageId(); }, 1,
         "\"StageId\" is -5, out of range; using 1"},
        {"StageId", 0, [] { return GameData::sharedGameData()->GetStageId(); }, 1,
         "\"StageId\" is 0, out of range; using 1"},
        // Past what the economy can hold: the formulas would run for hours.
        {"StageId", 1e12, [] { return GameData::sharedGameData()->GetStageId(); }, 100000,
         "\"StageId\" is 1000000000000, out of range; using 100000"},
        {"StageId", 2147483647, [] { return GameData::sharedGameData()->GetStageId(); }, 100000,
         "\"StageId\" is 2147483647, out of range; using 100000"},
        {"StageId", 2.5, [] { return GameData::sharedGameData()->GetStageId(); }, 2,
         "\"StageId\" is \"2.5\", not a whole number; using 2"},
        {"lastAwardStageId", 500, [] { return GameData::sharedGameData()->getLastShowStage(); }, 7,
         "\"lastAwardStageId\" is 500, beyond stage 1; using 7"},
        {"CrystalNum", -3, [] { return GameData::sharedGameData()->GetCrystalNum(); }, 0,
         "\"CrystalNum\" is -3, out of range; using 0"},
        {"guideId", -2, [] { return GameData::sharedGameData()->getGuideId(); }, 0, "\"guideId\" is -2"},
        {"guideId", 70000, [] { return GameData::sharedGameData()->getGuideId(); }, 10004,
         "\"guideId\" is 70000, out of range; using 10004"}, // past the last step: the tutorial is done
        {"lastAwardStageId", -7, [] { return GameData::sharedGameData()->getLastShowStage(); }, 0,
         "\"lastAwardStageId\" is -7"},
        {"coinFishFreeTime", -1, [] { return GameData::sharedGameData()->GetCoinFishFreeTime(); }, 0,
         "\"coinFishFreeTime\" is -1"},
        {"huafeiLastStageId", -4, [] { return HuaFeiData::getInstance()->getLastStageId(); }, 0,
         "\"huafeiLastStageId\" is -4"},
        {"God3", 99999999999.0, [] { return GodData::sharedCache()->getGodLevel(3); }, 25,
         "\"God3\" is 99999999999, out of range; using 25"},
        // Each god tops out at its own maximum: god 20 past 50 made boss hit points negative.
        {"God20", 51, [] { return GodData::sharedCache()->getGodLevel(20); }, 25,
         "\"God20\" is 51, out of range; using 25"},
        {"God1", 11, [] { return GodData::sharedCache()->getGodLevel(1); }, 10,
         "\"God1\" is 11, out of range; using 10"},
        // Past an int: checked before it is narrowed, so never taken silently.
        {"CrystalNum", 1e18, [] { return GameData::sharedGameData()->GetCrystalNum(); }, 1000000000,
         "\"CrystalNum\" is 1000000000000000000, out of range; using 1000000000"},
        {"CrystalNum", 2147483647, [] { return GameData::sharedGameData()->GetCrystalNum(); }, 1000000000,
         "\"CrystalNum\" is 2147483647, out of range; using 1000000000"},
        {"coinFishFreeTime", 1e12, [] { return GameData::sharedGameData()->GetCoinFishFreeTime(); }, 1000,
         "\"coinFishFreeTime\" is 1000000000000, out of range; using 1000"},
        {"coinFishFreeTime", 1e18, [] { return GameData::sharedGameData()->GetCoinFishFreeTime(); }, 1000,
         "\"coinFishFreeTime\" is 1000000000000000000, out of range; using 1000"},
        {"huafeiLastStageId", 1e12, [] { return HuaFeiData::getInstance()->getLastStageId(); }, 100000,
         "\"huafeiLastStageId\" is 1000000000000, out of range; using 100000"},
        {"God5", -1, [] { return GodData::sharedCache()->getGodLevel(5); }, 0, "\"God5\" is -1"},
        {"MainCannonInfoLevel", 2147483647, [] { return CannonData::getInstance()->getMainCannonLevel(); }, 100000,
         "\"MainCannonInfoLevel\" is 2147483647, out of range; using 100000"},
        {"MainCannonInfoLevel", -9, [] { return CannonData::getInstance()->getMainCannonLevel(); }, 1, "using 1"},
        {"MainCannonSkillLevel", -3, [] { return CannonData::getInstance()->GetMainCannonPurchaseSkillLevel(); }, 1,
         "\"MainCannonSkillLevel\" is -3, out of range; using 1"},
    };
    for (const DamagedInt& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        // Whole values are written as reals too, and -5 is still reported as out of range, not as
        // the wrong type: what counts is the number, not how it was stored.
        expectFallbackOnce([&] { store().setDoubleForKey(c.key, c.stored); }, c.read, c.key, c.fallback, c.logPart);
    }
}

// The same row shape for values stored as text; the log is expected to quote the text as it was
// found.
struct DamagedText {
    const char* key;
    const char* stored;
    std::function<int()> read;
    int fallback;
    const char* logPart;
};

// Text where a number belongs keeps what it still says the player earned.
TEST_F(StoredRangeTest, TextUnderANumberKeyKeepsTheNumberItStartsWith) {
    const auto god3 = [] { return GodData::sharedCache()->getGodLevel(3); };
    const auto stage = [] { return GameData::sharedGameData()->GetStageId(); };
    // The leading number is taken first and then held to the key's range: "5000x" gives 25 and
    // "-4x" gives 0, still with one line that says "not a number". Digits further in are not
    // looked for, so "stage 31" falls to the lowest stage, 1. "nan" counts as having no number,
    // though common parsers accept it.
    const DamagedText cases[] = {
        {"God3", "12abc", god3, 12, "\"God3\" is \"12abc\", not a number; using 12"},
        {"God3", "7 levels", god3, 7, "\"God3\" is \"7 levels\", not a number; using 7"},
        {"God3", "5000x", god3, 25, "\"God3\" is \"5000x\", not a number; using 25"},
        {"God3", "-4x", god3, 0, "\"God3\" is \"-4x\", not a number; using 0"},
        {"God3", "abc", god3, 0, "\"God3\" is \"abc\", not a number; using 0"},
        {"God3", "", god3, 0, "\"God3\" is \"\", not a number; using 0"},
        {"God3", "nan", god3, 0, "\"God3\" is \"nan\", not a number; using 0"},
        {"StageId", "31st", stage, 31, "\"StageId\" is \"31st\", not a number; using 31"},
        {"StageId", "stage 31", stage, 1, "\"StageId\" is \"stage 31\", not a number; using 1"},
    };
    for (const DamagedText& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = \"" + c.stored + "\"");
        expectFallbackOnce([&] { store().setStringForKey(c.key, c.stored); }, c.read, c.key, c.fallback, c.logPart);
    }
}

// The limits themselves belong to the range: lowest stage 1, no crystals, god 3 at 25 and the main
// cannon at 100000. A check written with the wrong comparison would change or report one of these.
TEST_F(StoredRangeTest, HonestBoundsLoadQuietly) {
    store().setIntegerForKey("StageId", 1);
    store().setIntegerForKey("CrystalNum", 0);
    store().setIntegerForKey("God3", 25);
    store().setIntegerForKey("MainCannonInfoLevel", 100000);
    EXPECT_EQ(GameData::sharedGameData()->GetStageId(), 1);
    EXPECT_EQ(GameData::sharedGameData()->GetCrystalNum(), 0);
    EXPECT_EQ(GodData::sharedCache()->getGodLevel(3), 25);
    EXPECT_EQ(CannonData::getInstance()->getMainCannonLevel(), 100000);
    EXPECT_EQ(rangeLines(), 0u);
}

// One stored wallet, the wallet expected from it, and the log lines it must cause. Amount and base
// lie under separate keys and can be damaged separately.
struct DamagedCoin {
    const char* coin;     // stored as text
    const char* coinBase; // stored as text; nullptr = absent
    float value;
    int base;
    // The complete list: each part must appear, and the number of range lines must equal its
    // length.
    std::vector<const char*> logParts;
};

TEST_F(StoredRangeTest, DamagedCoinsFallBackToTheDefault) {
    // The two keys are mended apart from each other: "-2.5" at base 3 becomes 1 at base 3, while
    // 12.5 with base -1 keeps its 12.5. A bad amount becomes 1, the starting coin. A base that is
    // too high becomes 0 and not the highest one, unlike the levels above, so damage cannot turn
    // into a fortune. Zero coins at base 23 are each in range alone, but not as a pair.
    const DamagedCoin cases[] = {
        {"abc",
         "99999999999",
         1.0f,
         0,
         {"\"Coin\" is \"abc\", not a coin amount; using 1", "\"CoinBase\" is 99999999999, out of range; using 0"}},
        {"-2.5", "3", 1.0f, 3, {"\"Coin\" is \"-2.5\""}},
        {"inf", nullptr, 1.0f, 0, {"\"Coin\" is \"inf\""}},
        {"1e300", nullptr, 1.0f, 0, {"\"Coin\" is \"1e300\""}}, // past float
        {"", nullptr, 1.0f, 0, {"\"Coin\" is \"\""}},
        {"12.5", "-1", 12.5f, 0, {"\"CoinBase\" is -1, out of range; using 0"}},
        {"12.5", "10001", 12.5f, 0, {"\"CoinBase\" is 10001"}},
        {"12.5", "x", 12.5f, 0, {"\"CoinBase\" is \"x\", not a number; using 0"}},
        // Found by the save fuzzer: a reload saw coins the battle never had.
        {"0", "23", 0.0f, 0, {"coins 0 at base 23 are not in normal form; using 0 at base 0"}},
        {"12.5", "1.7", 12.5f, 1, {"\"CoinBase\" is \"1.7\", not a whole number; using 1"}},
    };
    for (const DamagedCoin& c : cases) {
        SCOPED_TRACE(std::string(c.coin) + ":" + (c.coinBase ? c.coinBase : "-"));
        freshStore();
        clearLog();
        store().setStringForKey("Coin", c.coin);
        // A null base leaves the key out, which reads as base 0 without a log line of its own.
        if (c.coinBase) store().setStringForKey("CoinBase", c.coinBase);
        expectNum(GameData::sharedGameData()->GetMyCoin(), c.value, c.base);
        for (const char* part : c.logParts) EXPECT_TRUE(logged(part)) << part;
        EXPECT_EQ(rangeLines(), c.logParts.size());

        // Caught coins add up instead of being reset by a reload each frame.
        GameData::sharedGameData()->AddMyCoinInMemory(5.0f, c.base);
        // Two additions, so a reload between them would lose the first 5. The largest sum is 12.5
        // + 10 = 22.5, below 1000, so the base does not move.
        GameData::sharedGameData()->AddMyCoinInMemory(5.0f, c.base);
        expectNum(GameData::sharedGameData()->GetMyCoin(), c.value + 10.0f, c.base);

        // The 10 coins were added in memory only and are gone after the reopen; what returns is
        // the mended wallet.
        reopen();
        clearLog();
        expectNum(GameData::sharedGameData()->GetMyCoin(), c.value, c.base);
        EXPECT_EQ(rangeLines(), 0u);
    }
}

// A wallet that used 0 to mean "not loaded yet" would go back to the store on each read and drop
// whatever changed in memory.
TEST_F(StoredRangeTest, ZeroWalletStaysZeroAndIsNotReread) {
    store().setFloatForKey("Coin", 0.0f);
    store().setIntegerForKey("CoinBase", 0);
    expectNum(GameData::sharedGameData()->GetMyCoin(), 0, 0);
    // Another value under the key now: a wallet that re-read 0 as "unread" would pick it up.
    store().setFloatForKey("Coin", 777.0f);
    expectNum(GameData::sharedGameData()->GetMyCoin(), 0, 0);
    // Adding must start from the zero in memory: 3 is right, 780 would mean that the planted 777
    // had been loaded.
    GameData::sharedGameData()->AddMyCoinInMemory(3.0f, 0);
    expectNum(GameData::sharedGameData()->GetMyCoin(), 3, 0);
    EXPECT_EQ(rangeLines(), 0u);
}

// The snipe strike's level is read once and kept (every main shot asks for
// it): a damaged one still says so on that read, and a raise is read back
// through the same check.
TEST_F(StoredRangeTest, SnipeLevelIsCheckedOnceAndItsRaisesReadBack) {
    // The level as stored, the raise applied to it, the level read before and after that raise,
    // and the range lines the whole row may cause.
    struct Case {
        double stored;
        int raise;
        int first, afterRaise;
        size_t lines; // range lines over every read
    };
    // A raise starts from the mended level: -3 becomes 1, and 1 + 2 = 3. 99999 + 1 lands on the
    // limit and is quiet, while 99999 + 5 = 100004 is cut to 100000 with one line.
    const Case cases[] = {
        {4, 1, 4, 5, 0},
        {-3, 2, 1, 3, 1},
        {1e12, 0, 100000, 100000, 1},
        {99999, 1, 99999, 100000, 0},
        {99999, 5, 99999, 100000, 1}, // raised past the top: caught as a stored one is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " + " + std::to_string(c.raise));
        freshStore();
        clearLog();
        store().setDoubleForKey("MainCannonSkillLevel", c.stored);
        CannonData* cannons = CannonData::getInstance();
        // Reading three times shows that the check runs once: with a check on each read, the
        // damaged rows would log more lines than they allow.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(cannons->GetMainCannonPurchaseSkillLevel(), c.first);
        cannons->AddMainCannonPurchaseSkillLevel(c.raise);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(cannons->GetMainCannonPurchaseSkillLevel(), c.afterRaise);
        // The strike's multiplier must follow the raised level, not the one first read: level 5
        // gives 80 x 5 + 130 = 530.
        EXPECT_EQ(cannons->getMainCannonSkillAttackMul(), 80 * c.afterRaise + 130);
        EXPECT_EQ(rangeLines(), c.lines);
        // The store must hold the level after the limit was applied, so 100000 and not 100004.
        EXPECT_EQ(store().getIntegerForKey("MainCannonSkillLevel", -1), c.afterRaise);
        reopen();
        EXPECT_EQ(CannonData::getInstance()->GetMainCannonPurchaseSkillLevel(), c.afterRaise);
    }
}

// Reaches zero by spending, where the test above loads it: 1 + 40 - 41 = 0. The planted 777 would
// show up if an emptied wallet were taken for one not yet loaded.
TEST_F(StoredRangeTest, PayingDownToZeroIsNotUndoneByAReload) {
    GameData::sharedGameData()->AddMyCoin(40.0f, 0); // 41 with the starting coin
    GameData::sharedGameData()->DelCoin({41.0f, 0});
    store().setFloatForKey("Coin", 777.0f);
    expectNum(GameData::sharedGameData()->GetMyCoin(), 0, 0);
}

// Levels inside the JSON records get the same treatment as plain keys. Each record holds one level
// too high, one negative and one ordinary; the ordinary 12 and 4 must come through unchanged, so a
// bad entry does not cost its neighbours.
TEST_F(StoredRangeTest, RecordLevelsAreClampedAndWrittenBack) {
    loadViceSkills();
    store().setStringForKey(
        "ViceCannonSkillInfo",
        R"({"ViceCannonSkillInfo":[{"skillInfo":{"level":2147483647,"skillIdx":1,"idx":1,"recast":0,"destroyTime":0}},)"
        R"({"skillInfo":{"level":-4,"skillIdx":-1,"idx":2,"recast":0,"destroyTime":0}},)"
        R"({"skillInfo":{"level":12,"skillIdx":1,"idx":3,"recast":0,"destroyTime":0}}]})");
    store().setStringForKey("MainCannonSkillInfo",
                            R"({"MainCannonSkillInfo":[{"skillInfo":{"skillId":1,"level":2147483647,"clickTime":0}},)"
                            R"({"skillInfo":{"skillId":2,"level":-8,"clickTime":0}},)"
                            R"({"skillInfo":{"skillId":3,"level":4,"clickTime":0}}]})");
    CannonData* cd = CannonData::getInstance();
    EXPECT_EQ(cd->getViceCannonLevel(1), 100000);
    EXPECT_EQ(cd->getViceCannonLevel(2), 0);
    EXPECT_EQ(cd->getViceCannonLevel(3), 12);
    EXPECT_EQ(cd->GetMainSkillLevel(1), 100000);
    EXPECT_EQ(cd->GetMainSkillLevel(2), 0);
    EXPECT_EQ(cd->GetMainSkillLevel(3), 4);
    for (const char* part : {"vice cannon 1 level is 2147483647, out of range; using 100000",
                             "vice cannon 2 level is -4, out of range; using 0",
                             "main skill 1 level is 2147483647, out of range; using 100000",
                             "main skill 2 level is -8, out of range; using 0"})
        EXPECT_TRUE(logged(part)) << part;
    // Two lines for each record, none for the ordinary entries.
    EXPECT_EQ(rangeLines(), 4u);
    // Sums past the clamped level stay defined (the sanitizer build checks).
    EXPECT_GT(cd->getNextHundredViceCannonAddedAttack(1).base, 0);
    EXPECT_GT(cd->getViceHundredCannonCost(1).base, 0);

    // The vice skills are loaded again after the reopen, before the cannons are read; clearing the
    // log afterwards leaves only what reading the mended records says.
    reopen();
    loadViceSkills();
    clearLog();
    EXPECT_EQ(CannonData::getInstance()->getViceCannonLevel(1), 100000);
    EXPECT_EQ(CannonData::getInstance()->GetMainSkillLevel(1), 100000);
    EXPECT_EQ(rangeLines(), 0u);
}

// Fallbacks that used to be silent: each now says what it met.
TEST_F(StoredRangeTest, DamagedRecordsSayWhatTheyMet) {
    struct Case {
        const char* label;
        // Takes the store as an argument because each case starts with a fresh one.
        std::function<void(kelp::UserDefault&)> damage;
        std::function<void()> read;
        const char* logPart;
    };
    // Builds a record that is valid except for the slot number, so the slot alone can be the
    // reason for refusing it.
    const auto vice = [](int slot) {
        return std::string(R"({"ViceCannonSkillInfo":[{"skillInfo":{"level":5,"skillIdx":-1,"idx":)") +
               std::to_string(slot) + R"(,"recast":0,"destroyTime":0}}]})";
    };
    const Case cases[] = {
        {"empty vice record", [](kelp::UserDefault& s) { s.setStringForKey("ViceCannonSkillInfo", ""); },
         [] { EXPECT_EQ(CannonData::getInstance()->getCannonInfoList().size(), 0u); },
         "\"ViceCannonSkillInfo\" is empty"},
        {"vice slot 99", [&](kelp::UserDefault& s) { s.setStringForKey("ViceCannonSkillInfo", vice(99)); },
         [] { EXPECT_EQ(CannonData::getInstance()->getCannonInfoList().size(), 0u); },
         "vice cannon slot 99, outside 1-10"},
        {"vice slot -1", [&](kelp::UserDefault& s) { s.setStringForKey("ViceCannonSkillInfo", vice(-1)); },
         [] { EXPECT_EQ(CannonData::getInstance()->getCannonInfoList().size(), 0u); },
         "vice cannon slot -1, outside 1-10"},
        {"credit record of noise",
         [](kelp::UserDefault& s) {
             // Written as raw data, the form in which this key is kept, so the record gets as far
             // as being deciphered and is refused for its content.
             s.setDataForKey("totalMoney2", kelp::Data{0x13, 0x37, 0xa5, 0x5a, 0x01, 0x02, 0x03, 0x04, 0xfe, 0xed, 0xbe,
                                                       0xef, 0x99, 0x88, 0x77, 0x66});
         },
         [] { EXPECT_EQ(GameData::sharedGameData()->getTotalMoney(), 0.0f); }, "does not decipher to a balance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        freshStore();
        loadViceSkills();
        clearLog();
        c.damage(store());
        c.read();
        EXPECT_TRUE(logged(c.logPart)) << (lines_.empty() ? "(no log line)" : lines_.back());
        // Said once, not on every read.
        c.read();
        // Counts the case's own message, because rangeLines() does not know these wordings and
        // would give 0.
        EXPECT_EQ(std::count_if(lines_.begin(), lines_.end(),
                                [&](const std::string& l) { return l.find(c.logPart) != std::string::npos; }),
                  1);
    }
}

} // namespace
