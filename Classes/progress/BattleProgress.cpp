/*
 * Keeps the battle's small persistent values as keyed entries in the store that
 * ProgressStore::get() returns. Numbered flags build their key from the id, the other values use
 * fixed keys, and each getter supplies the default that stands in for an entry never written.
 * Clearing a flag writes false instead of removing its key, so it reads the same as one never set.
 * Only the time stamp is checked further after it is read.
 */
#include "progress/BattleProgress.h"

#include "core/TextFormat.h"
#include "progress/ProgressStore.h"

#include "kelp/base/Log.h"
#include "kelp/base/UserDefault.h"

#include <string>

namespace {

constexpr const char* kTreasureStepKey = "stepId";
constexpr const char* kTimeKey = "Time";
constexpr const char* kOfflineGuideKey = "offlineGuideAward";

std::string guideKey(int id) { return formatText("guide%d", id); }
// The longer prefix keeps the two flag families apart: id 3 gives "guide3" in one and "guideId3"
// in the other.
std::string guideIdKey(int id) { return formatText("guideId%d", id); }

} // namespace

bool BattleProgress::isGuideFlagSet(int id) { return ProgressStore::get().getBoolForKey(guideKey(id).c_str(), false); }

void BattleProgress::setGuideFlag(int id) { ProgressStore::get().setBoolForKey(guideKey(id).c_str(), true); }

bool BattleProgress::isGuideIdFlagSet(int id) {
    return ProgressStore::get().getBoolForKey(guideIdKey(id).c_str(), false);
}

void BattleProgress::setGuideIdFlag(int id) { ProgressStore::get().setBoolForKey(guideIdKey(id).c_str(), true); }

void BattleProgress::clearGuideIdFlag(int id) { ProgressStore::get().setBoolForKey(guideIdKey(id).c_str(), false); }

int BattleProgress::getTreasureStep() { return ProgressStore::get().getIntegerForKey(kTreasureStepKey, 1); }

void BattleProgress::setTreasureStep(int step) { ProgressStore::get().setIntegerForKey(kTreasureStepKey, step); }

int BattleProgress::getTimeStamp() {
    kelp::UserDefault& store = ProgressStore::get();
    const int stamp = store.getIntegerForKey(kTimeKey, 0);
    // A positive stamp or an absent key needs no check. A stored -5 fails both tests, is logged
    // below and comes back as 0.
    if (stamp > 0 || !store.hasKey(kTimeKey)) return stamp;
    // A stamp the game never writes (text, a negative number) counts as none.
    const std::string raw = store.getStringForKey(kTimeKey, "");
    if (raw != "0")
        kelp::log("BattleProgress: stored \"%s\" is \"%s\", not a time; counting it as none", kTimeKey, raw.c_str());
    return 0;
}

void BattleProgress::setTimeStamp(int seconds) { ProgressStore::get().setIntegerForKey(kTimeKey, seconds); }

bool BattleProgress::isOfflineGuideShown() { return ProgressStore::get().getBoolForKey(kOfflineGuideKey, false); }

void BattleProgress::setOfflineGuideShown() { ProgressStore::get().setBoolForKey(kOfflineGuideKey, true); }

void BattleProgress::clearOfflineGuideShown() { ProgressStore::get().setBoolForKey(kOfflineGuideKey, false); }
