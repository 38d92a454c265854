// The backend for machines without an audio device: every call succeeds and
// nothing is heard. It keeps just enough state that the answers stay
// consistent (a started track reports playing until stopped or paused).
#include "kelp/audio/AudioBackend.h"

namespace kelp {

namespace {
class SilentAudioBackend final : public AudioBackend {
public:
    const char* name() const override { return "silent"; }

    void preloadBackgroundMusic(const std::string&, const std::string&) override {}
    bool playBackgroundMusic(const std::string&, const std::string& path, bool) override {
        playing_ = !path.empty();
        paused_ = false;
        return playing_;
    }
    void stopBackgroundMusic(bool) override { playing_ = paused_ = false; }
    void pauseBackgroundMusic() override {
        if (playing_) paused_ = true;
    }
    void resumeBackgroundMusic() override { paused_ = false; }
    void rewindBackgroundMusic() override {}
    bool isBackgroundMusicPlaying() const override { return playing_ && !paused_; }
    void setBackgroundMusicVolume(float) override {}

    int playEffect(const std::string&, const std::string& path, bool, float, float, float) override {
        return path.empty() ? 0 : nextId_++;
    }
    void stopEffect(int) override {}
    void pauseEffect(int) override {}
    void resumeEffect(int) override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void stopAllEffects() override {}
    void preloadEffect(const std::string&, const std::string&) override {}
    void unloadEffect(const std::string&, const std::string&) override {}
    void setEffectsVolume(float) override {}
    bool survivesEnd() const override { return true; }
    void onEnd() override { playing_ = paused_ = false; }

private:
    bool playing_ = false;
    bool paused_ = false;
    int nextId_ = 1;
};
} // namespace

std::unique_ptr<AudioBackend> makeSilentBackend() { return std::make_unique<SilentAudioBackend>(); }

} // namespace kelp
