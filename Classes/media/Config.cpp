/*
 * Keeps the player's switches in file-level flags, so the getters answer without reading the save.
 * Loading copies the stored values into the flags and then passes the two sound flags to the sound
 * manager. A switch change updates the flag, the stored value and then the manager, and turning
 * one off also stops what the audio engine is playing.
 */
#include "media/Config.h"

#include "media/SoundManager.h"
#include "progress/SettingsData.h"

#include "kelp/audio/AudioEngine.h"

namespace {

bool s_sound = true;
bool s_music = true;
bool s_firstRun = true;
bool s_holdToFire = true;

} // namespace

namespace Config {

void loadGameConfig() {
    const SettingsData::Switches stored = SettingsData::load();
    s_sound = stored.sound;
    s_music = stored.music;
    s_firstRun = stored.firstRun;
    s_holdToFire = stored.holdToFire;
    SoundManager* sm = SoundManager::sharedSoundManager();
    sm->setMusic(s_music);
    sm->setSound(s_sound);
}

bool isSoundOn() { return s_sound; }
bool isMusicOn() { return s_music; }
bool isFirstRun() { return s_firstRun; }
bool isAnySoundOn() { return s_sound || s_music; }
bool isHoldToFire() { return s_holdToFire; }

void setHoldToFire(bool on) {
    s_holdToFire = on;
    // Nothing else needs telling: this switch has no counterpart in the sound manager.
    SettingsData::storeHoldToFire(on);
}

void switchSoundOn() {
    s_sound = true;
    SettingsData::storeSound(true);
    SoundManager::sharedSoundManager()->setSound(true);
}

void switchSoundOff() {
    s_sound = false;
    SettingsData::storeSound(false);
    SoundManager::sharedSoundManager()->setSound(false);
    kelp::AudioEngine::getInstance().stopAllEffects();
}

void switchMusicOn() {
    s_music = true;
    SettingsData::storeMusic(true);
    SoundManager::sharedSoundManager()->setMusic(true);
}

void switchMusicOff() {
    s_music = false;
    SettingsData::storeMusic(false);
    SoundManager::sharedSoundManager()->setMusic(false);
    kelp::AudioEngine::getInstance().stopBackgroundMusic(true);
}

void clearFirstRun() {
    s_firstRun = false;
    SettingsData::storeFirstRun(false);
}

void reset() {
    // Only the flags change; the stored settings and the sound manager keep their state until the
    // next load or switch.
    s_sound = true;
    s_music = true;
    s_firstRun = true;
    s_holdToFire = true;
}

} // namespace Config
