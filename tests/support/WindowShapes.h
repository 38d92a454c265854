#pragma once
// The window shapes every screen is looked at in: 4:3, 16:9, 20:9, 21:9 and
// a tall 9:16 one, as window pixels (the 960-wide design spans the width),
// and a test name for each.
#include <cctype>
#include <string>

namespace testsupport {

struct WindowShape {
    const char* name;
    float width, height; // window pixels
};

inline constexpr WindowShape kWindowShapes[] = {
    {"4:3", 960, 720}, {"16:9", 960, 540}, {"20:9", 1200, 540}, {"21:9", 1260, 540}, {"tall 9:16", 540, 960},
};

/// "tall 9:16" gives "tall_9_16": a name a parameterised test may carry.
inline std::string shapeTestName(const WindowShape& shape) {
    std::string n;
    for (const char* c = shape.name; *c; ++c) n += (std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
    return n;
}

} // namespace testsupport
