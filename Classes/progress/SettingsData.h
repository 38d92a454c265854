#pragma once
// The player's sound and music switches and the first-run flag, as the save
// keeps them ("sound", "music", "firstrun", each true when absent). Every
// write is committed and flushed at once: a switch flipped just before a quit
// must hold. media/Config applies them; this only stores. Main thread only.
class SettingsData {
public:
    struct Switches {
        bool sound = true;
        bool music = true;
        bool firstRun = true;
    };

    /// The three as stored.
    static Switches load();
    static void storeSound(bool on);
    static void storeMusic(bool on);
    static void storeFirstRun(bool firstRun);
};
