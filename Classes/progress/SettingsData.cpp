#include "progress/SettingsData.h"

#include "progress/ProgressStore.h"

#include "kelp/base/UserDefault.h"

namespace {

constexpr const char* kSound = "sound";
constexpr const char* kMusic = "music";
constexpr const char* kFirstRun = "firstrun";

void store(const char* key, bool value) {
    kelp::UserDefault& ud = ProgressStore::get();
    ud.setBoolForKey(key, value);
    ud.flush();
}

} // namespace

SettingsData::Switches SettingsData::load() {
    kelp::UserDefault& ud = ProgressStore::get();
    Switches s;
    s.sound = ud.getBoolForKey(kSound, true);
    s.music = ud.getBoolForKey(kMusic, true);
    s.firstRun = ud.getBoolForKey(kFirstRun, true);
    return s;
}

void SettingsData::storeSound(bool on) { store(kSound, on); }
void SettingsData::storeMusic(bool on) { store(kMusic, on); }
void SettingsData::storeFirstRun(bool firstRun) { store(kFirstRun, firstRun); }
