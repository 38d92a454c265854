#pragma once
// Background music and sound effects for the game. One process-wide engine
// in front of a backend (SDL_mixer, silent or recording, see AudioBackend.h).
//
// The backend is chosen on first use: SDL_mixer when an audio device opens,
// otherwise the silent backend (logged once), so the game runs anywhere.
// Headless runs and tests pick one explicitly before first use.
//
// File names resolve through FileUtils. A missing file logs one line per name
// and the call does nothing: playEffect returns 0, music reports not playing.
// Main thread only.
#include "kelp/audio/AudioBackend.h"
#include <memory>
#include <set>
#include <string>

namespace kelp {

class AudioEngine {
public:
    static AudioEngine& getInstance();
    /// Shuts the audio down: SDL_mixer closes the device and the next
    /// getInstance() opens it again; a silent or recording backend stays
    /// installed (see AudioBackend::survivesEnd). Volumes return to 1.
    static void end();

    /// Replaces the backend with a recording one and returns its record;
    /// game tests read the calls of their sound manager from it.
    static std::shared_ptr<AudioRecord> useRecordingBackend();
    /// Replaces the backend with the silent one (headless runs).
    static void useSilentBackend();
    /// Drops any backend; the next use picks SDL_mixer, else silent.
    static void useDefaultBackend();
    /// Installs any backend (takes ownership).
    static void useBackend(std::unique_ptr<AudioBackend> backend);

    const char* backendName() const { return backend_->name(); }

    // Background music: one track at a time.
    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = false);
    /// Stops the track; releaseData also frees the decoded track.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    /// True while a track plays (a paused track does not count).
    bool isBackgroundMusicPlaying() const;
    float getBackgroundMusicVolume() const { return musicVolume_; }
    /// Clamped to 0..1.
    void setBackgroundMusicVolume(float volume);

    // Effects: each play gets a fresh id >= 1; 0 means it did not start.
    /// pitch is accepted for the interface but SDL_mixer cannot shift it;
    /// pan -1 (left) .. 1 (right); gain 0..1 on top of the effects volume.
    int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f);
    void stopEffect(int id);
    void pauseEffect(int id);
    void resumeEffect(int id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);
    float getEffectsVolume() const { return effectsVolume_; }
    void setEffectsVolume(float volume);

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;
    ~AudioEngine();

private:
    explicit AudioEngine(std::unique_ptr<AudioBackend> backend);
    std::string resolve(const std::string& file);

    std::unique_ptr<AudioBackend> backend_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::set<std::string> reportedMissing_;
};

} // namespace kelp
