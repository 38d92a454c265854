#pragma once
// The two persisted sound switches and the first-run flag. Each is true
// until loadGameConfig() reads them (progress/SettingsData keeps them in the
// save); every switch change is written through at once and applied to the
// sound manager. Main thread only.
namespace Config {

/// Reads the three flags, then applies music and sound to the sound manager.
void loadGameConfig();

bool isSoundOn();
bool isMusicOn();
bool isFirstRun();

void switchSoundOn();
/// Also stops every playing effect.
void switchSoundOff();
/// Restarts the remembered track.
void switchMusicOn();
/// Pauses, then stops the music and releases its data.
void switchMusicOff();
void clearFirstRun();

/// Forgets what was loaded: all three back to true (tests, a new save).
void reset();

} // namespace Config
