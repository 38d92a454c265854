#pragma once
// The content generator's two halves: pictures (atlases, fonts, armatures,
// particles, shaders, fish tables and shapes) and data (paths, stages,
// groups, skills, strings, sounds, music). Each writes under ctx.outDir.
#include <string>

namespace contentgen {

struct Context {
    std::string outDir;     ///< the Resources/ tree
    std::string contentDir; ///< the editable inputs (content/)
    std::string sheetsDir;  ///< contact sheets, outside Resources/
    std::string iconsDir;   ///< the program's icons (SIZExSIZE.png), outside Resources/; "" = none
    int threads = 2;
};

/// Each returns false after logging when something could not be written.
bool generateArt(const Context& ctx);
bool generateData(const Context& ctx);
/// The desktop icon at 32 to 512 pixels, as DIR/<size>x<size>.png.
bool writeAppIcons(const std::string& dir, const std::string& contentDir);

} // namespace contentgen
