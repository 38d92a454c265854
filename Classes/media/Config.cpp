/*
 * Holds the sound, music and first-run flags in memory, so that queries never touch the store.
 * Each change sets the flag, writes and flushes it, and for the two switches then tells the sound
 * manager. loadGameConfig() must run before the queries reflect saved values.
 */
#include "media/Config.h"

#include "media/SoundManager.h"
#include "progress/ProgressStore.h"

#include "kelp/audio/AudioEngine.h"
#include "kelp/base/UserDefault.h"

namespace {

bool s_sound = true;
bool s_music = true;
bool s_firstRun = true;

void store(const char* key, bool value) {
    kelp::UserDefault& ud = ProgressStore::get();
    ud.setBoolForKey(key, value);
    ud.flush();
}

} // namespace

namespace Config {

void loadGameConfig() {
    kelp::UserDefault& ud = ProgressStore::get();
    s_sound = ud.getBoolForKey("sound", true);
    s_music = ud.getBoolForKey("music", true);
    s_firstRun = ud.getBoolForKey("firstrun", true);
    SoundManager* sm = SoundManager::sharedSoundManager();
    sm->setMusic(s_music);
    sm->setSound(s_sound);
}

bool isSoundOn() { return s_sound; }
bool isMusicOn() { return s_music; }
bool isFirstRun() { return s_firstRun; }

void switchSoundOn() {
    s_sound = true;
    store("sound", true);
    SoundManager::sharedSoundManager()->setSound(true);
}

void switchSoundOff() {
    s_sound = false;
    store("sound", false);
    SoundManager::sharedSoundManager()->setSound(false);
    // The switch alone is not relied on to silence effects that are already playing, so they are
    // stopped explicitly.
    kelp::AudioEngine::getInstance().stopAllEffects();
}

void switchMusicOn() {
    s_music = true;
    store("music", true);
    SoundManager::sharedSoundManager()->setMusic(true);
}

void switchMusicOff() {
    s_music = false;
    store("music", false);
    SoundManager::sharedSoundManager()->setMusic(false);
    kelp::AudioEngine::getInstance().stopBackgroundMusic(true);
}

void clearFirstRun() {
    s_firstRun = false;
    store("firstrun", false);
}

// Changes memory only: the store and the sound manager keep their state until loadGameConfig() or
// a switch call brings them back in line.
void reset() {
    s_sound = true;
    s_music = true;
    s_firstRun = true;
}

} // namespace Config
