#pragma once
// Every sound of the game goes through one process-wide manager over the
// engine's audio engine. It adds the two switches (nothing plays while a
// switch is off), a per-file minimum interval for effects that would
// otherwise be asked for many times a second (coins), and, in the pool
// manager, the bookkeeping of preloaded effects.
//
// The switches are applied by Config (media/Config.h); callers fetch the
// manager anew for each use through sharedSoundManager(). Main thread only.
#include <map>
#include <string>

/// The tap sound of every button.
inline constexpr const char* kClickSound = "Sound/ogg/click.ogg";

class SoundManager {
public:
    /// The manager, a SoundPoolManager made on first use with the switches
    /// Config holds at that moment.
    static SoundManager* sharedSoundManager();
    /// Deletes the manager (a later sharedSoundManager() makes a fresh one).
    static void destory();

    /// Stops the music (keeping its data), shuts the audio engine down and
    /// logs "SoundManager destory".
    virtual ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    /// An effect; its sound id, or -1 when the effects switch is off.
    virtual int playEffect(const char* file, bool loop) = 0;
    /// Ids below 1 (none played, failed start) are ignored.
    virtual void stopEffect(int soundId) = 0;
    /// Preloads an effect once.
    virtual void buffEffect(const char* file) = 0;
    /// Unloads a preloaded effect.
    virtual void clearByFilename(const char* file) = 0;

    void setSound(bool on) { sound = on; }
    bool getSound() const { return sound; }
    /// On restarts the remembered track from its start, off pauses it.
    void setMusic(bool on);
    bool getMusic() const { return music; }

    /// Starts a looping track. A playing track is stopped first whatever the
    /// switch; with music off nothing starts, but the track is remembered
    /// for when music comes on.
    void playBackground(const char* file);
    void pauseBGM();
    /// With music on, plays the remembered track again from its start.
    void resumeBGM();

    /// An effect at most once per `minInterval` seconds of the wall clock
    /// (whole seconds). The first request for a file only starts its clock;
    /// every request moves it. -1 when nothing played.
    int playEffectWithInterval(const char* file, float minInterval);

    const std::string& getBgPath() const { return bgPath; }
    const std::map<std::string, int>& getLastPlayTimes() const { return lastPlayTimes; }

protected:
    SoundManager() = default;

    bool music = true;
    bool sound = true;
    std::string bgPath;
    std::map<std::string, int> lastPlayTimes;
};
