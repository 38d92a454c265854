#pragma once
// The game's sound effects and music loops, each with its file name under
// Resources/ and a function that renders it.
#include "data/audio/Synth.h"
#include <functional>
#include <string>
#include <vector>

namespace contentgen::audio {

struct EffectDef {
    std::string file; ///< e.g. "Sound/ogg/click.ogg"
    std::function<Mono()> render;
    bool loop = false; ///< played looping: seamless, no fades
};
struct MusicDef {
    std::string file;               ///< e.g. "Sound/ogg/CommonBg.mp3"
    std::function<Stereo()> render; ///< a seamless loop
};

std::vector<EffectDef> effectDefs();
std::vector<MusicDef> musicDefs();

} // namespace contentgen::audio
