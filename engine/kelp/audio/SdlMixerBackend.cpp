// The real backend: SDL_mixer on SDL's audio subsystem. Effects are decoded
// once per file into chunks and kept until unloaded; each play takes a mixer
// channel and the id remembers it. A channel is reused by later plays, so an
// id only acts while its channel still belongs to it.
#include "kelp/audio/AudioBackend.h"
#include "kelp/base/Log.h"
#include "kelp/base/Product.h"
#include <SDL.h>
#include <SDL_mixer.h>
#include <cmath>
#include <map>
#include <unordered_map>

namespace kelp {

namespace {

// Plays music and effects on one audio device opened at 44.1 kHz stereo. A factory brings the
// audio libraries up in order and hands out an object only once the device is open; the destructor
// takes them down again. Music and effects arrive as resolved paths, pass through a cache keyed by
// path, and go from there to the mixer. Starting an effect also records which channel it got, and
// later calls by id consult that record before touching the mixer. The two volumes are remembered
// here so that they also apply to sounds started later.
constexpr int kStartChannels = 32;
constexpr int kMaxChannels = 128;

class SdlMixerBackend final : public AudioBackend {
public:
    // Each failure undoes just the steps that succeeded before it, so a null result leaves no
    // audio subsystem held. A missing OGG or MP3 decoder is only logged: the device still opens,
    // and files that cannot be decoded fail one by one when loaded.
    static std::unique_ptr<AudioBackend> open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log("AudioEngine: SDL audio init failed: %s", SDL_GetError());
            return nullptr;
        }
        const int wanted = MIX_INIT_OGG | MIX_INIT_MP3;
        int got = Mix_Init(wanted);
        if ((got & wanted) != wanted)
            log("AudioEngine: SDL_mixer lacks%s%s support: %s", (got & MIX_INIT_OGG) ? "" : " ogg",
                (got & MIX_INIT_MP3) ? "" : " mp3", Mix_GetError());
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            log("AudioEngine: cannot open the audio device: %s", Mix_GetError());
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        return std::unique_ptr<AudioBackend>(new SdlMixerBackend());
    }

    ~SdlMixerBackend() override {
        // Halting comes first so that nothing is mixing a chunk or track while it is freed; the
        // caches are emptied while the device is still open, and the last three calls mirror
        // open() in reverse.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
        for (auto& [path, music] : tracks_) Mix_FreeMusic(music);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* name() const override { return "sdl_mixer"; }

    // --- music -------------------------------------------------------------
    void preloadBackgroundMusic(const std::string&, const std::string& path) override { track(path); }

    bool playBackgroundMusic(const std::string&, const std::string& path, bool loop) override {
        Mix_Music* music = track(path);
        if (!music) return false;
        // For music the count is the number of plays, so 1 plays once and -1 repeats endlessly.
        // Effects count extra repeats instead, which is why playEffect passes 0 for a single play.
        if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
            log("AudioEngine: cannot play \"%s\": %s", path.c_str(), Mix_GetError());
            return false;
        }
        Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
        current_ = path;
        return true;
    }

    void stopBackgroundMusic(bool releaseData) override {
        Mix_HaltMusic();
        // current_ survives a stop without release, so a later stop with releaseData still frees
        // that track. Tracks played before it stay cached until the destructor runs.
        if (releaseData && !current_.empty()) {
            auto it = tracks_.find(current_);
            if (it != tracks_.end()) {
                Mix_FreeMusic(it->second);
                tracks_.erase(it);
            }
            current_.clear();
        }
    }

    void pauseBackgroundMusic() override { Mix_PauseMusic(); }
    void resumeBackgroundMusic() override { Mix_ResumeMusic(); }
    void rewindBackgroundMusic() override { Mix_RewindMusic(); }
    bool isBackgroundMusicPlaying() const override { return Mix_PlayingMusic() && !Mix_PausedMusic(); }
    void setBackgroundMusicVolume(float v) override {
        musicVolume_ = v;
        Mix_VolumeMusic(static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
    }

    // --- effects -----------------------------------------------------------
    int playEffect(const std::string&, const std::string& path, bool loop, float /*pitch*/, float pan,
                   float gain) override {
        Mix_Chunk* chunk = load(path);
        if (!chunk) return 0;
        int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        // With no channel free the pool doubles, 32 to 64 to 128, and the play is retried. At 128
        // it stops growing and the oldest sound gives up its channel, even if that one loops.
        if (channel < 0 && channels_ < kMaxChannels) {
            channels_ = Mix_AllocateChannels(std::min(channels_ * 2, kMaxChannels));
            channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        }
        if (channel < 0) {
            // Every channel busy: the newest sound matters more than the oldest.
            int oldest = Mix_GroupOldest(-1);
            if (oldest >= 0) {
                Mix_HaltChannel(oldest);
                channel = Mix_PlayChannel(oldest, chunk, loop ? -1 : 0);
            }
        }
        if (channel < 0) {
            log("AudioEngine: cannot play \"%s\": %s", path.c_str(), Mix_GetError());
            return 0;
        }
        int id = nextId_++;
        // The channel's previous play is over; forget its id so the map stays small.
        if (auto prev = owner_.find(channel); prev != owner_.end()) channelOf_.erase(prev->second.id);
        // Both maps must change together. If id 5 played on channel 3 and id 9 now takes it, 5
        // leaves channelOf_ and owner_[3] names 9, so a late stopEffect(5) cannot cut off 9.
        owner_[channel] = {id, gain, chunk};
        channelOf_[id] = channel;
        Mix_Volume(channel, volumeFor(gain));
        // Panning: full volume on the side panned to, the other side fades.
        Uint8 left = static_cast<Uint8>(std::lround(255 * (pan <= 0 ? 1.0f : 1.0f - pan)));
        // pan must lie in -1..1 for both results to fit a Uint8. A pan of 0.5 gives left 128 and
        // right 255; -1 gives left 255 and right 0.
        Uint8 right = static_cast<Uint8>(std::lround(255 * (pan >= 0 ? 1.0f : 1.0f + pan)));
        Mix_SetPanning(channel, left, right);
        return id;
    }

    void stopEffect(int id) override {
        int ch = channelFor(id);
        if (ch >= 0) Mix_HaltChannel(ch);
        channelOf_.erase(id);
    }
    void pauseEffect(int id) override {
        int ch = channelFor(id);
        if (ch >= 0) Mix_Pause(ch);
    }
    void resumeEffect(int id) override {
        int ch = channelFor(id);
        if (ch >= 0) Mix_Resume(ch);
    }
    void pauseAllEffects() override { Mix_Pause(-1); }
    void resumeAllEffects() override { Mix_Resume(-1); }
    void stopAllEffects() override {
        Mix_HaltChannel(-1);
        channelOf_.clear();
    }

    void preloadEffect(const std::string&, const std::string& path) override { load(path); }

    // Entries in owner_ outlast their sounds, so the mixer is also asked whether the channel still
    // holds this chunk before it is halted. Unknown paths are ignored, and the next play of an
    // unloaded file decodes it again.
    void unloadEffect(const std::string&, const std::string& path) override {
        auto it = chunks_.find(path);
        if (it == chunks_.end()) return;
        // A chunk must not be freed while a channel still mixes it.
        for (auto& [channel, own] : owner_)
            if (own.chunk == it->second && Mix_GetChunk(channel) == it->second) Mix_HaltChannel(channel);
        Mix_FreeChunk(it->second);
        chunks_.erase(it);
    }

    void setEffectsVolume(float v) override {
        effectsVolume_ = v;
        // Rescales from each play's stored gain, so lowering the volume loses nothing: gain 0.5 at
        // volume 0.5 gives 32 of 128, and back at volume 1 gives 64.
        for (auto& [channel, own] : owner_) Mix_Volume(channel, volumeFor(own.gain));
    }

private:
    struct Owner {
        int id;
        float gain;
        Mix_Chunk* chunk;
    };

    SdlMixerBackend() { channels_ = Mix_AllocateChannels(kStartChannels); }

    int volumeFor(float gain) const { return static_cast<int>(std::lround(gain * effectsVolume_ * MIX_MAX_VOLUME)); }

    // Returns -1 for an id that was never issued, was stopped or lost its channel. An effect that
    // ended by itself keeps its mapping until the channel is reused.
    int channelFor(int id) const {
        auto it = channelOf_.find(id);
        if (it == channelOf_.end()) return -1;
        auto own = owner_.find(it->second);
        if (own == owner_.end() || own->second.id != id) return -1;
        return it->second;
    }

    // Returns a pointer the cache owns, so callers must not free it. Only successes are stored: a
    // file that fails to decode is tried, and logged, again on each call.
    Mix_Chunk* load(const std::string& path) {
        if (path.empty()) return nullptr;
        auto it = chunks_.find(path);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            log("AudioEngine: cannot decode \"%s\": %s", path.c_str(), Mix_GetError());
            return nullptr;
        }
        chunks_[path] = chunk;
        return chunk;
    }

    Mix_Music* track(const std::string& path) {
        if (path.empty()) return nullptr;
        auto it = tracks_.find(path);
        if (it != tracks_.end()) return it->second;
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        if (!music) {
            log("AudioEngine: cannot decode \"%s\": %s", path.c_str(), Mix_GetError());
            return nullptr;
        }
        tracks_[path] = music;
        return music;
    }

    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, Mix_Music*> tracks_;
    // Path of the last track that started, and the key into tracks_ for releasing it; a failed
    // start leaves it unchanged.
    std::string current_;
    std::unordered_map<int, Owner> owner_;   // channel -> the play that owns it
    std::unordered_map<int, int> channelOf_; // effect id -> channel
    int channels_ = 0;
    // Starts at 1 because playEffect returns 0 for a failed start.
    int nextId_ = 1;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

} // namespace

// The variable must equal "silent" exactly, including case; the caller then gets the same null as
// when no device opens.
std::unique_ptr<AudioBackend> makeSdlMixerBackend() {
    // An explicit request for silence (headless runs, CI) skips the device.
    if (const char* env = SDL_getenv(product().envName("AUDIO").c_str()); env && std::string(env) == "silent")
        return nullptr;
    return SdlMixerBackend::open();
}

} // namespace kelp
