/*
 * Keeps one engine for the process and passes each sound call on to the backend it owns, after
 * resolving file names and clamping volumes, pan and gain. The engine is built on first use from a
 * backend left waiting in a second slot, or else from the SDL_mixer or silent one. Ending or
 * replacing the engine destroys the object, so a reference from getInstance() must not be kept
 * across those calls.
 */
#include "kelp/audio/AudioEngine.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include <algorithm>

namespace kelp {

namespace {
std::unique_ptr<AudioEngine>& instanceSlot() {
    static std::unique_ptr<AudioEngine> instance;
    return instance;
}
// A backend chosen before the engine exists waits here for getInstance().
std::unique_ptr<AudioBackend>& pendingBackend() {
    static std::unique_ptr<AudioBackend> pending;
    return pending;
}
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
} // namespace

AudioEngine::AudioEngine(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}

AudioEngine::~AudioEngine() = default; // closes the backend (and the device) with it

AudioEngine& AudioEngine::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        // Moving out empties the waiting slot, so a chosen backend is used once and then belongs
        // to the engine.
        std::unique_ptr<AudioBackend> backend = std::move(pendingBackend());
        if (!backend) backend = makeSdlMixerBackend();
        if (!backend) {
            log("AudioEngine: no audio device, sound is silent");
            backend = makeSilentBackend();
        }
        // make_unique cannot reach the private constructor, hence the plain new.
        slot.reset(new AudioEngine(std::move(backend)));
    }
    return *slot;
}

// Without an engine this does nothing, and a backend still waiting for first use stays there.
void AudioEngine::end() {
    auto& slot = instanceSlot();
    if (!slot) return;
    // Taken out before the reset, which would otherwise destroy the backend along with the engine.
    std::unique_ptr<AudioBackend> backend = std::move(slot->backend_);
    slot.reset();
    if (backend && backend->survivesEnd()) {
        backend->onEnd();
        // Parked for the next getInstance(), which builds a new engine around it with both volume
        // fields back at 1.
        pendingBackend() = std::move(backend);
    }
}

void AudioEngine::useBackend(std::unique_ptr<AudioBackend> backend) {
    auto& slot = instanceSlot();
    if (slot) {
        // Keep the volumes the game set; the new backend starts from them.
        float music = slot->musicVolume_, effects = slot->effectsVolume_;
        slot.reset(new AudioEngine(std::move(backend)));
        slot->setBackgroundMusicVolume(music);
        // These two calls reach the new backend, so a recording installed over a live engine
        // starts with two volume entries.
        slot->setEffectsVolume(effects);
    } else {
        pendingBackend() = std::move(backend);
    }
}

std::shared_ptr<AudioRecord> AudioEngine::useRecordingBackend() {
    // Shared with the backend, so the caller can still read the record after the backend is gone.
    auto record = std::make_shared<AudioRecord>();
    useBackend(makeRecordingBackend(record));
    return record;
}

void AudioEngine::useSilentBackend() { useBackend(makeSilentBackend()); }

void AudioEngine::useDefaultBackend() {
    instanceSlot().reset();
    pendingBackend().reset();
}

// An empty result does not stop the call: the backend still gets the name with an empty path.
// insert().second is true only the first time a name is added, which limits the log to one line
// per name for as long as this engine lives.
std::string AudioEngine::resolve(const std::string& file) {
    std::string path = file.empty() ? std::string() : FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty() && reportedMissing_.insert(file).second)
        log("AudioEngine: sound file \"%s\" not found", file.c_str());
    return path;
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    backend_->preloadBackgroundMusic(file, resolve(file));
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    backend_->playBackgroundMusic(file, resolve(file), loop);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) { backend_->stopBackgroundMusic(releaseData); }
void AudioEngine::pauseBackgroundMusic() { backend_->pauseBackgroundMusic(); }
void AudioEngine::resumeBackgroundMusic() { backend_->resumeBackgroundMusic(); }
void AudioEngine::rewindBackgroundMusic() { backend_->rewindBackgroundMusic(); }
bool AudioEngine::isBackgroundMusicPlaying() const { return backend_->isBackgroundMusicPlaying(); }

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // The clamped value is what the getter returns and what useBackend carries over: 1.5 is stored
    // and sent as 1.
    musicVolume_ = clamp01(volume);
    backend_->setBackgroundMusicVolume(musicVolume_);
}

int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // Pitch goes through unclamped; pan is held to -1..1 and gain to 0..1.
    return backend_->playEffect(file, resolve(file), loop, pitch, std::clamp(pan, -1.0f, 1.0f), clamp01(gain));
}

void AudioEngine::stopEffect(int id) { backend_->stopEffect(id); }
void AudioEngine::pauseEffect(int id) { backend_->pauseEffect(id); }
void AudioEngine::resumeEffect(int id) { backend_->resumeEffect(id); }
void AudioEngine::pauseAllEffects() { backend_->pauseAllEffects(); }
void AudioEngine::resumeAllEffects() { backend_->resumeAllEffects(); }
void AudioEngine::stopAllEffects() { backend_->stopAllEffects(); }
void AudioEngine::preloadEffect(const std::string& file) { backend_->preloadEffect(file, resolve(file)); }
void AudioEngine::unloadEffect(const std::string& file) { backend_->unloadEffect(file, resolve(file)); }

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clamp01(volume);
    backend_->setEffectsVolume(effectsVolume_);
}

} // namespace kelp
