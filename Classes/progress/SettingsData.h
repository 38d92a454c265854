#pragma once
// The player's switches and the first-run flag, as the save keeps them:
// "sound" (the effects), "music", "firstrun" and "holdtofire" (a press held
// on the water keeps firing), each true when absent. A stored value that is
// no switch reads as its default, with a log line, and the default is
// written back. Every write is committed and flushed at once: a switch
// flipped just before a quit must hold. media/Config applies them; this only
// stores. Main thread only.
class SettingsData {
public:
    struct Switches {
        bool sound = true;
        bool music = true;
        bool firstRun = true;
        bool holdToFire = true;
    };

    /// The four as stored.
    static Switches load();
    static void storeSound(bool on);
    static void storeMusic(bool on);
    static void storeFirstRun(bool firstRun);
    static void storeHoldToFire(bool on);

    /// The tutorial's one-time hints show again when their moment next comes:
    /// the treasure-chest hint, the note after the first offline award and
    /// the arrow on the main-cannon panel. The tutorial's steps that buy
    /// (the main-cannon level, the first vice cannon, the first god) and its
    /// step id stay where they are, so a save past them never pays for them
    /// twice. One commit.
    static void replayHints();
};
