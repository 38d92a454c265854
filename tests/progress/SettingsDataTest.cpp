// The sound, music and first-run switches as the save keeps them.
#include "support/ProgressTestSupport.h"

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
