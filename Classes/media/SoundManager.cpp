#include "media/SoundManager.h"

#include "media/Config.h"
#include "media/ResourceCache.h"
#include "media/SoundPoolManager.h"

#include "core/TextUtil.h"

#include "kelp/audio/AudioEngine.h"
#include "kelp/base/Log.h"

namespace {

SoundManager* s_manager = nullptr;

} // namespace

SoundManager* SoundManager::sharedSoundManager() {
    if (!s_manager) {
        s_manager = new SoundPoolManager();
        // A manager made again after destory() (the battle's end) keeps
        // honouring the player's switches instead of playing regardless.
        s_manager->music = Config::isMusicOn();
        s_manager->sound = Config::isSoundOn();
    }
    return s_manager;
}

void SoundManager::destory() {
    if (!s_manager) return;
    SoundManager* m = s_manager;
    // Cleared before the delete, so nobody can fetch the manager through it while its destructors
    // run.
    s_manager = nullptr;
    delete m;
}

// Runs after the subclass destructor, which therefore still finds the audio engine up when it
// unloads its effects.
SoundManager::~SoundManager() {
    kelp::AudioEngine::getInstance().stopBackgroundMusic(false);
    kelp::AudioEngine::end();
    kelp::log("SoundManager destory");
}

void SoundManager::setMusic(bool on) {
    // Set first, because resumeBGM does nothing while the switch reads off.
    music = on;
    if (on)
        resumeBGM();
    else
        pauseBGM();
}

void SoundManager::playBackground(const char* file) {
    kelp::AudioEngine& audio = kelp::AudioEngine::getInstance();
    if (audio.isBackgroundMusicPlaying()) audio.stopBackgroundMusic(false);
    if (!file) return;
    char path[ResourceCache::kPathBufferSize];
    if (!ResourceCache::sharedReourceCache()->getResFilePath(file, path, ResourceCache::kPathBufferSize)) return;
    // Remembered with music off too: music switched on later plays what the
    // game plays now (the stage's track), not one from screens ago (the
    // title's, or the boss warning's for good).
    bgPath = path;
    if (music) audio.playBackgroundMusic(bgPath, true);
}

void SoundManager::pauseBGM() { kelp::AudioEngine::getInstance().pauseBackgroundMusic(); }

void SoundManager::resumeBGM() {
    if (!music || bgPath.empty()) return;
    // From the start: the track was paused or stopped at some unknown point.
    kelp::AudioEngine::getInstance().playBackgroundMusic(bgPath, true);
}

int SoundManager::playEffectWithInterval(const char* file, float minInterval) {
    if (!sound || !file) return -1;
    const int now = getcurrTime();
    auto it = lastPlayTimes.find(file);
    if (it == lastPlayTimes.end()) {
        lastPlayTimes.emplace(file, now);
        return -1;
    }
    const float elapsed = static_cast<float>(now - it->second);
    // Moved even when nothing plays: with an interval of 2, requests at seconds 10, 11 and 13 give
    // -1, -1 (1 elapsed) and a sound (2 elapsed).
    it->second = now;
    if (elapsed >= minInterval) return playEffect(file, false);
    return -1;
}
