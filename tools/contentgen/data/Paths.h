#pragma once
// Swim paths: demonstration and shoal paths 0 to 41, boss paths 51 to 62 and
// the fish-group paths 71 to 78, each a chain of cubic Bezier sections.
#include "data/PlistWriter.h"
#include <map>
#include <vector>

namespace contentgen::data {

struct Vec2 {
    double x = 0, y = 0;
};

struct BezierSection {
    Vec2 sp, cp1, cp2, ep;
    double time = 0; ///< seconds at path speed 1
};

using PathTable = std::map<int, std::vector<BezierSection>>;

/// Every path of the game, keyed by path id.
PathTable buildPaths();
/// The "TrackPlist/FishPath.plist" document of a table.
plist::Node pathsToPlist(const PathTable& paths);

} // namespace contentgen::data
