#pragma once
// The sound manager the game uses: effects straight through the audio
// engine, with the list of preloaded effect files so each is loaded once and
// unloaded when the manager goes.
#include "media/SoundManager.h"

#include <string>
#include <vector>

class SoundPoolManager : public SoundManager {
public:
    SoundPoolManager() = default;
    /// Stops every effect, unloads the preloaded ones in order (logging
    /// "buff clear effect sound %s" each) and logs "SoundPoolManager destory".
    ~SoundPoolManager() override;

    /// Pitch 1, pan 0, gain 1. A start the engine reports as failed (id 0) is
    /// tried once more and the second answer returned.
    int playEffect(const char* file, bool loop) override;
    void stopEffect(int soundId) override;
    void buffEffect(const char* file) override;
    void clearByFilename(const char* file) override;

    const std::vector<std::string>& getBufferedEffects() const { return bufferedEffects; }

private:
    std::vector<std::string> bufferedEffects;
};
