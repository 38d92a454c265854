#pragma once
// The small interface AudioEngine plays through. Three implementations:
// SDL_mixer (the real one), a silent one for machines without an audio
// device, and a recording one that tests read back. All run on the main
// thread only.
//
// Every call gets the name as the game wrote it and the resolved full path
// ("" when no file of that name exists); the backend decides what a missing
// file means for it.
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kelp {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Short name for log lines ("sdl_mixer", "silent", "recording").
    virtual const char* name() const = 0;

    virtual void preloadBackgroundMusic(const std::string& file, const std::string& path) = 0;
    virtual bool playBackgroundMusic(const std::string& file, const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void rewindBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    /// 0..1
    virtual void setBackgroundMusicVolume(float volume) = 0;

    /// A new effect id (>= 1), or 0 when the effect could not start.
    virtual int playEffect(const std::string& file, const std::string& path, bool loop, float pitch, float pan,
                           float gain) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void pauseEffect(int id) = 0;
    virtual void resumeEffect(int id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void preloadEffect(const std::string& file, const std::string& path) = 0;
    virtual void unloadEffect(const std::string& file, const std::string& path) = 0;
    /// 0..1, applies to playing and future effects.
    virtual void setEffectsVolume(float volume) = 0;

    /// AudioEngine::end() with this backend installed. A backend that
    /// survives it (silent, recording) stays installed for the next use, so a
    /// test's record or a headless run's silence outlives a game's shutdown;
    /// the others are destroyed and the next use opens the device again.
    virtual bool survivesEnd() const { return false; }
    virtual void onEnd() {}
};

/// One call as the recording backend saw it.
struct AudioCall {
    std::string op;   ///< the AudioEngine method name, e.g. "playEffect"
    std::string file; ///< name as passed by the caller ("" for calls without one)
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
    bool releaseData = false; ///< stopBackgroundMusic
    float volume = 0.0f;      ///< set*Volume
    int id = 0;               ///< effect id passed in, or returned by playEffect
};

/// What the recording backend keeps: every call in order plus a little state
/// so the answers it gives (is music playing, ids) stay consistent.
class AudioRecord {
public:
    std::vector<AudioCall> calls;
    /// playEffect of these names returns 0, as a failed start would.
    std::set<std::string> failingFiles;

    bool musicPlaying = false;
    bool musicPaused = false;
    std::string musicFile;
    std::set<std::string> loadedEffects; ///< preloaded and not unloaded

    /// Calls with this op, in order.
    std::vector<AudioCall> callsTo(const std::string& op) const;
    size_t count(const std::string& op) const;
    /// "op(file)" per call, for readable test failures.
    std::vector<std::string> summary() const;
    void clear();
};

std::unique_ptr<AudioBackend> makeSdlMixerBackend(); ///< null when no device opens
std::unique_ptr<AudioBackend> makeSilentBackend();
std::unique_ptr<AudioBackend> makeRecordingBackend(std::shared_ptr<AudioRecord> record);

} // namespace kelp
