#pragma once
// Sprite atlases: frames packed onto one page, written as the page image and
// a frame list in the texture-packer layout of docs/formats.md.
//
// Packing is a skyline bottom-left fit over frames sorted by height, width
// and name, tried on power-of-two pages from small to large; it is
// deterministic and fills pages of similar-sized frames (fish animations)
// well. Frames are never rotated or trimmed, so a frame's centre is its
// sprite's anchor and every engine reading the list places them alike.
#include "art/Draw.h"
#include <functional>
#include <string>
#include <vector>

namespace contentgen::art {

struct Frame {
    std::string name;
    Image img;
    double density = 1; ///< pixels per design unit (the game shows it at its size / density)
};

struct PackedFrame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    double density = 1;
};

enum class PageFormat { Png, PvrCcz };

struct Atlas {
    std::string plist; ///< e.g. "Images/Game/Fish01.plist", relative to Resources/
    std::string page;  ///< e.g. "Images/Game/Fish01.png"
    int width = 0, height = 0;
    std::vector<PackedFrame> frames;
    Image image; ///< the composed page
};

/// Packs and composes; returns false (logged) when the frames do not fit maxSide.
bool packAtlas(const std::string& plist, const std::string& page, std::vector<Frame>& frames, int maxSide, Atlas& out);
/// Writes the page and the frame list under outDir.
bool writeAtlas(const std::string& outDir, const Atlas& atlas, PageFormat format = PageFormat::Png);
/// The frame-list document alone.
std::string atlasPlist(const Atlas& atlas);

/// Runs fn(0..n-1) on up to `threads` workers; order of completion does not
/// matter because each call writes only its own slot.
void parallelFor(int threads, size_t n, const std::function<void(size_t)>& fn);

} // namespace contentgen::art
