// The sound, music, first-run and hold-to-fire switches as the save keeps
// them: each alone under its key, read back after a restart, an old save
// without the newer key, damaged values; and the hint replay.
#include "support/ProgressTestSupport.h"

#include "progress/BattleProgress.h"
#include "progress/GameData.h"
#include "progress/SettingsData.h"

// A named namespace: the tests derive from the fixture and have external linkage.
namespace settingsdatatest {
class SettingsDataTest : public testsupport::ProgressTest {};
} // namespace settingsdatatest

using settingsdatatest::SettingsDataTest;

TEST_F(SettingsDataTest, EverySwitchIsOnInANewSave) {
    const SettingsData::Switches s = SettingsData::load();
    EXPECT_TRUE(s.sound);
    EXPECT_TRUE(s.music);
    EXPECT_TRUE(s.firstRun);
    EXPECT_TRUE(s.holdToFire);
}

TEST_F(SettingsDataTest, EachSwitchIsCommittedAtOnceAndAloneUnderItsKey) {
    struct Case {
        const char* key;
        void (*write)(bool);
        bool SettingsData::Switches::*field;
    };
    const Case cases[] = {
        {"sound", &SettingsData::storeSound, &SettingsData::Switches::sound},
        {"music", &SettingsData::storeMusic, &SettingsData::Switches::music},
        {"firstrun", &SettingsData::storeFirstRun, &SettingsData::Switches::firstRun},
        {"holdtofire", &SettingsData::storeHoldToFire, &SettingsData::Switches::holdToFire},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        freshStore();
        c.write(false);
        EXPECT_EQ(store().heldWrites(), 0u);
        reopen();
        EXPECT_FALSE(store().getBoolForKey(c.key, true));
        const SettingsData::Switches s = SettingsData::load();
        for (const Case& other : cases) EXPECT_EQ(s.*(other.field), other.key != c.key) << other.key;
        c.write(true);
        reopen();
        EXPECT_TRUE(SettingsData::load().*(c.field));
    }
}

namespace {

/// A raw value as some other writer (an older game, a hand edit, damage) left it.
struct Raw {
    enum Kind { Absent, Int, Real, Text } kind = Absent;
    long long i = 0;
    double d = 0.0;
    const char* text = "";
};

void put(kelp::UserDefault& store, const char* key, const Raw& raw) {
    switch (raw.kind) {
    case Raw::Absent: store.deleteValueForKey(key); break;
    case Raw::Int: store.setIntegerForKey(key, static_cast<int>(raw.i)); break;
    case Raw::Real: store.setDoubleForKey(key, raw.d); break;
    case Raw::Text: store.setStringForKey(key, raw.text); break;
    }
    store.flush();
}

} // namespace

TEST_F(SettingsDataTest, StoredSwitchesReadBackAfterARestart) {
    struct Case {
        const char* name;
        Raw raw;
        bool expected;
        bool damaged; ///< read as the default, with a log line, and the default written back
    };
    const Case cases[] = {
        {"absent: an old save without the key", {Raw::Absent}, true, false},
        {"stored off", {Raw::Int, 0}, false, false},
        {"stored on", {Raw::Int, 1}, true, false},
        {"off as text", {Raw::Text, 0, 0.0, "false"}, false, false},
        {"on as a zero-or-one text", {Raw::Text, 0, 0.0, "1"}, true, false},
        {"off as a real", {Raw::Real, 0, 0.0}, false, false},
        {"a number that is no switch", {Raw::Int, 7}, true, true},
        {"a negative number", {Raw::Int, -1}, true, true},
        {"a fraction", {Raw::Real, 0, 0.5}, true, true},
        {"words", {Raw::Text, 0, 0.0, "maybe"}, true, true},
        {"empty text", {Raw::Text, 0, 0.0, ""}, true, true},
    };
    const char* keys[] = {"sound", "music", "firstrun", "holdtofire"};
    for (const char* key : keys) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key) + ": " + c.name);
            freshStore();
            put(store(), key, c.raw);
            reopen();
            clearLog();
            const SettingsData::Switches s = SettingsData::load();
            const bool got = std::string(key) == "sound"      ? s.sound
                             : std::string(key) == "music"    ? s.music
                             : std::string(key) == "firstrun" ? s.firstRun
                                                              : s.holdToFire;
            EXPECT_EQ(got, c.expected);
            // The other switches keep their defaults.
            EXPECT_EQ(s.sound && s.music && s.firstRun && s.holdToFire, c.expected);
            EXPECT_EQ(logged(std::string("SettingsData: stored \"") + key + "\""), c.damaged);
            if (c.damaged) {
                EXPECT_TRUE(logged("not on or off; using on"));
                // Mended in the save: the next start reads it without a word.
                reopen();
                clearLog();
                SettingsData::load();
                EXPECT_TRUE(lines_.empty());
                EXPECT_EQ(store().getStringForKey(key, ""), "1");
            }
        }
    }
}

TEST_F(SettingsDataTest, ReplayingTheHintsRearmsTheHintsOnlyAndKeepsTheStepsThatBuy) {
    GameData* data = GameData::sharedGameData();
    // A save past the whole tutorial, every one-time hint seen.
    data->SetGuideId(10004);
    data->setHaveDiamondGuide(false);
    data->SetShowMainCannonSmallGuide(false);
    BattleProgress::setGuideIdFlag(BattleProgress::kTreasureHintFlag);
    BattleProgress::setOfflineGuideShown();
    BattleProgress::setGuideFlag(8);
    SettingsData::storeMusic(false);

    SettingsData::replayHints();
    EXPECT_EQ(store().heldWrites(), 0u) << "committed at once";
    reopen();
    data = GameData::sharedGameData();
    EXPECT_FALSE(BattleProgress::isGuideIdFlagSet(BattleProgress::kTreasureHintFlag));
    EXPECT_FALSE(BattleProgress::isOfflineGuideShown());
    EXPECT_TRUE(data->IsShowMainCannonSmallGuide());
    // What buys stays done: the step id, the god step, the boss step; and
    // the switches are not the hints'.
    EXPECT_EQ(data->getGuideId(), 10004);
    EXPECT_FALSE(data->IsHaveDiamondGuide());
    EXPECT_TRUE(BattleProgress::isGuideFlagSet(8));
    EXPECT_FALSE(SettingsData::load().music);
}
