#pragma once
// Ogg Vorbis (libvorbisenc) and MP3 (LAME) encoders writing into memory with
// fixed settings, so the same samples always give the same bytes.
#include "data/audio/Synth.h"
#include <string>

namespace contentgen::audio {

/// Vorbis at VBR quality q (-0.1..1) with the given Ogg stream serial number.
bool encodeOgg(const Stereo* stereo, const Mono* mono, int serial, float quality, std::string& out);
/// Joint-stereo MP3 at `kbps` constant bit rate, with a LAME/Info tag carrying
/// the encoder delay and padding, so gapless decoders loop it without a gap.
bool encodeMp3(const Stereo& s, int kbps, std::string& out);

/// A stable serial number for a file name (FNV-1a).
int serialFor(const std::string& name);

} // namespace contentgen::audio
