#pragma once
// The persisted switches (effects, music, hold-to-fire) and the first-run
// flag. Each is true until loadGameConfig() reads them (progress/SettingsData
// keeps them in the save); every switch change is written through at once
// and the sound ones applied to the sound manager. Effects and music are
// independent: either plays while the other is off. Main thread only.
namespace Config {

/// Reads the flags, then applies music and sound to the sound manager.
void loadGameConfig();

bool isSoundOn();
bool isMusicOn();
bool isFirstRun();
/// Effects or music: what the round sound button shows as "on".
bool isAnySoundOn();
/// A press held on the water keeps firing; off, a press fires once.
bool isHoldToFire();
void setHoldToFire(bool on);

void switchSoundOn();
/// Also stops every playing effect.
void switchSoundOff();
/// Restarts the remembered track.
void switchMusicOn();
/// Pauses, then stops the music and releases its data.
void switchMusicOff();
void clearFirstRun();

/// Forgets what was loaded: all back to true (tests, a new save).
void reset();

} // namespace Config
