/*
 * Reads and writes four switches by key and keeps no copy: load asks the store each time, and the
 * setters share one helper that writes and flushes. Replaying the hints changes three flags in one
 * transaction.
 */
#include "progress/SettingsData.h"

#include "progress/BattleProgress.h"
#include "progress/GameData.h"
#include "progress/ProgressStore.h"
#include "progress/StoredRange.h"

#include "kelp/base/Log.h"
#include "kelp/base/UserDefault.h"

namespace {

constexpr const char* kHolder = "SettingsData";
constexpr const char* kSound = "sound";
constexpr const char* kMusic = "music";
constexpr const char* kFirstRun = "firstrun";
constexpr const char* kHoldToFire = "holdtofire";

void store(const char* key, bool value) {
    kelp::UserDefault& ud = ProgressStore::get();
    ud.setBoolForKey(key, value);
    ud.flush();
}

} // namespace

SettingsData::Switches SettingsData::load() {
    Switches s;
    s.sound = storedrange::loadSwitch(kHolder, kSound, true);
    s.music = storedrange::loadSwitch(kHolder, kMusic, true);
    s.firstRun = storedrange::loadSwitch(kHolder, kFirstRun, true);
    s.holdToFire = storedrange::loadSwitch(kHolder, kHoldToFire, true);
    return s;
}

void SettingsData::storeSound(bool on) { store(kSound, on); }
void SettingsData::storeMusic(bool on) { store(kMusic, on); }
void SettingsData::storeFirstRun(bool firstRun) { store(kFirstRun, firstRun); }
void SettingsData::storeHoldToFire(bool on) { store(kHoldToFire, on); }

void SettingsData::replayHints() {
    {
        // Lives only in this inner block, so the three changes are committed before the flush that
        // follows it.
        ProgressTransaction tx;
        BattleProgress::clearGuideIdFlag(BattleProgress::kTreasureHintFlag);
        BattleProgress::clearOfflineGuideShown();
        // Set rather than cleared: this flag says the arrow is still to be shown, while the two
        // above record hints already given.
        GameData::sharedGameData()->SetShowMainCannonSmallGuide(true);
    }
    ProgressStore::get().flush();
    kelp::log("SettingsData: the tutorial's hints show again");
}
