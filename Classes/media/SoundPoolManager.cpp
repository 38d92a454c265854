/*
 * Plays and stops effects through the audio engine and keeps a list of the files it has preloaded.
 * Preloading adds a name once, clearing unloads and removes it, and the destructor unloads
 * whatever is left. Playing does not consult the list.
 */
#include "media/SoundPoolManager.h"

#include "media/ResourceCache.h"

#include "kelp/audio/AudioEngine.h"
#include "kelp/base/Log.h"

#include <algorithm>

namespace {}

SoundPoolManager::~SoundPoolManager() {
    kelp::AudioEngine& audio = kelp::AudioEngine::getInstance();
    // Effects are stopped before their data is unloaded below. The base destructor shuts the
    // engine down only after this one has finished.
    audio.stopAllEffects();
    for (const std::string& name : bufferedEffects) {
        kelp::log("buff clear effect sound %s", name.c_str());
        audio.unloadEffect(name);
    }
    bufferedEffects.clear();
    kelp::log("SoundPoolManager destory");
}

int SoundPoolManager::playEffect(const char* file, bool loop) {
    if (!sound || !file) return -1;
    kelp::AudioEngine& audio = kelp::AudioEngine::getInstance();
    int id = audio.playEffect(file, loop, 1.0f, 0.0f, 1.0f);
    // A second 0 goes back to the caller as it is; stopEffect ignores it, just as it ignores the
    // -1 of a switched-off effect.
    if (id == 0) id = audio.playEffect(file, loop, 1.0f, 0.0f, 1.0f);
    return id;
}

void SoundPoolManager::stopEffect(int soundId) {
    if (soundId < 1) return;
    kelp::log("stop effect %d", soundId);
    kelp::AudioEngine::getInstance().stopEffect(soundId);
}

void SoundPoolManager::buffEffect(const char* file) {
    if (!file) return;
    if (std::find(bufferedEffects.begin(), bufferedEffects.end(), file) != bufferedEffects.end()) return;
    char path[ResourceCache::kPathBufferSize];
    // A name too long for the buffer is neither preloaded nor listed, so the list holds only names
    // that were handed to the engine.
    if (!ResourceCache::sharedReourceCache()->getResFilePath(file, path, ResourceCache::kPathBufferSize)) return;
    kelp::AudioEngine::getInstance().preloadEffect(path);
    bufferedEffects.emplace_back(file);
}

void SoundPoolManager::clearByFilename(const char* file) {
    if (!file) return;
    auto it = std::find(bufferedEffects.begin(), bufferedEffects.end(), file);
    if (it == bufferedEffects.end()) {
        kelp::log("buff clear not find sound %s", file);
        return;
    }
    kelp::log("buff clear effect sound %s", file);
    char path[ResourceCache::kPathBufferSize];
    if (ResourceCache::sharedReourceCache()->getResFilePath(file, path, ResourceCache::kPathBufferSize))
        kelp::AudioEngine::getInstance().unloadEffect(path);
    bufferedEffects.erase(it);
}
