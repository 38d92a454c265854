// The content tables whose numbers reach positions, physics bodies and the
// animation clock: fish paths (TrackPlist/FishPath.plist), fish kinds
// (SPSprite/FishInfo.plist), stage groups and fish groups, each read by its
// loader from the same property list. Beyond not crashing: every point, time,
// spacing, speed and delay kept is a finite number in its range, every frame
// count is bounded, and a damaged table writes only a few log lines.
#include "FuzzSupport.h"

#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/PlistFields.h"
#include "defs/StageFishGroupInfoCache.h"
#include "defs/StageInfoCache.h"

#include "kelp/base/Plist.h"

#include <cmath>
#include <cstdlib>

namespace {

bool inRange(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

bool placed(const kelp::Vec2& p) {
    return inRange(p.x, -defs::kMaxCoordinate, defs::kMaxCoordinate) &&
           inRange(p.y, -defs::kMaxCoordinate, defs::kMaxCoordinate);
}

// A point on the section, as the path movement computes it.
kelp::Vec2 at(const Bezier& b, float t) {
    const float u = 1.0f - t;
    return b.sp * (u * u * u) + b.cp1 * (3.0f * u * u * t) + b.cp2 * (3.0f * u * t * t) + b.ep * (t * t * t);
}

void checkPath(const FishPath& path) {
    for (int i = 0; i < path.getBezierSectionCount(); ++i) {
        const Bezier* b = path.getBezierSectionByIndex(i);
        FUZZ_CHECK(b != nullptr);
        FUZZ_CHECK(placed(b->sp) && placed(b->cp1) && placed(b->cp2) && placed(b->ep));
        FUZZ_CHECK(inRange(b->time, 0.0f, defs::kMaxSeconds));
        for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
            const kelp::Vec2 p = at(*b, t);
            FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y));
        }
    }
}

void checkFish(const FishInfo& f) {
    FUZZ_CHECK(inRange(f.speed, 0.0f, FishInfoCache::kMaxSpeed));
    FUZZ_CHECK(inRange(f.offsetx, -defs::kMaxCoordinate, defs::kMaxCoordinate));
    FUZZ_CHECK(inRange(f.offsety, -defs::kMaxCoordinate, defs::kMaxCoordinate));
    FUZZ_CHECK(!f.animations.empty());
    for (const AnimationInfo* a : f.animations) {
        FUZZ_CHECK(a != nullptr);
        FUZZ_CHECK(a->count >= 0 && a->count <= FishInfoCache::kMaxFrames);
        FUZZ_CHECK(inRange(a->delay, 0.0f, defs::kMaxSeconds));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string file = fuzz::writeScratch("table.plist", data, size);
    int lines = 0;
    const kelp::LogSink previous = kelp::setLogSink([&lines, &file](const std::string& line) {
        if (line.rfind(file + ": ", 0) == 0) ++lines;
    });

    FishPathCache* paths = FishPathCache::sharedFishPathCache();
    FishInfoCache* kinds = FishInfoCache::sharedFishInfoCache();
    StageInfoCache* stages = StageInfoCache::sharedStageInfoCache();
    StageFishGroupInfoCache* groups = StageFishGroupInfoCache::sharedStageFishGroupInfoCache();
    lines = 0;
    paths->addFishPathWithFile(file.c_str());
    kinds->addFishInfoWithFile(file.c_str());
    stages->addStageInfoWithFile(file.c_str());
    groups->addStageFishGroupInfoWithFile(file.c_str());
    // Per table: up to five damaged entries in full and one line counting the rest.
    FUZZ_CHECK(lines <= 4 * (defs::TableLog::kDetailedLines + 1));

    const kelp::ValueMap root = kelp::plist::parseDictionary(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& entry : root) {
        const int id = std::atoi(entry.first.c_str());
        if (const FishPath* p = paths->getFishPathById(id)) checkPath(*p);
        if (const FishInfo* f = kinds->getFishInfoById(id)) checkFish(*f);
        if (const StageInfo* s = stages->getStageInfoById(id))
            for (const StageGroupInfo* g : s->groups) FUZZ_CHECK(inRange(g->wait, 0.0f, defs::kMaxSeconds));
        if (const StageFishGroup* g = groups->getStageFishGroupById(id))
            for (const StageFishCol* c : g->cols) {
                FUZZ_CHECK(inRange(c->wait, 0.0f, defs::kMaxSeconds));
                for (const StageFishInfo* fi : c->fish)
                    FUZZ_CHECK(inRange(fi->offsetx, -defs::kMaxCoordinate, defs::kMaxCoordinate) &&
                               inRange(fi->offsety, -defs::kMaxCoordinate, defs::kMaxCoordinate));
            }
    }
    FishPathCache::destory();
    FishInfoCache::destory();
    StageInfoCache::destory();
    StageFishGroupInfoCache::destory();
    kelp::setLogSink(previous);
    return 0;
}
