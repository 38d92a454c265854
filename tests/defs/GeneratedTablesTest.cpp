// The generated tables load completely: every entry accepted, and the ids the
// battle asks for are there. Skipped when the content has not been generated.
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/StageFishGroupInfoCache.h"
#include "defs/StageInfoCache.h"
#include "defs/ViceCannonSkillInfoCache.h"

#include "kelp/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Loads the five generated plists into their shared caches, then follows the references between
// them: stage entries to fish groups and paths, fish groups to fish kinds. The fixture looks for
// the files first and diverts the log while the caches load, so that refused entries come back as
// lines the test can turn into failures. Afterwards it restores the log and destroys the caches,
// leaving no loaded table to the next test.
std::string resource(const char* name) { return std::string(DEEPSHOT_RESOURCES_DIR) + "/" + name; }

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

class GeneratedTables : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"SPSprite/FishInfo.plist", "TrackPlist/FishPath.plist", "TrackPlist/SFishStage.plist",
                              "TrackPlist/SFishGroup.plist", "TrackPlist/ViceCannonSkillInfo.plist"})
            if (!exists(resource(f))) GTEST_SKIP() << resource(f) << " not generated";
        // Only lines containing "skipped" count as rejections, so a loader that words its refusal
        // differently would go unnoticed here. The sink holds this fixture's pointer and must be
        // replaced before the fixture dies.
        previous_ = kelp::setLogSink([this](const std::string& l) {
            if (l.find("skipped") != std::string::npos) rejected_.push_back(l);
        });
        kelp::setLogToStderr(false);
    }
    void TearDown() override {
        // Put back before the caches go, so the lines they log while being destroyed reach the
        // earlier sink.
        kelp::setLogSink(previous_);
        kelp::setLogToStderr(true);
        FishInfoCache::destory();
        FishPathCache::destory();
        StageInfoCache::destory();
        StageFishGroupInfoCache::destory();
        ViceCannonSkillInfoCache::destory();
    }
    std::vector<std::string> rejected_;
    kelp::LogSink previous_;
};

TEST_F(GeneratedTables, LoadWithoutRejections) {
    FishInfoCache::sharedFishInfoCache()->addFishInfoWithFile(resource("SPSprite/FishInfo.plist").c_str());
    FishPathCache::sharedFishPathCache()->addFishPathWithFile(resource("TrackPlist/FishPath.plist").c_str());
    StageInfoCache::sharedStageInfoCache()->addStageInfoWithFile(resource("TrackPlist/SFishStage.plist").c_str());
    StageFishGroupInfoCache::sharedStageFishGroupInfoCache()->addStageFishGroupInfoWithFile(
        resource("TrackPlist/SFishGroup.plist").c_str());
    ViceCannonSkillInfoCache::sharedCache()->addViceCannonSkillInfoWithFile(
        resource("TrackPlist/ViceCannonSkillInfo.plist").c_str());
    // A non-fatal failure per line, so one run names all the collected rejections.
    for (const std::string& line : rejected_) ADD_FAILURE() << line;

    EXPECT_GT(FishInfoCache::sharedFishInfoCache()->getFishInfoCount(), 0);
    // The ranges overlap at 1 to 13. Together they cover 0-41 and 51-62, which makes 54 paths to
    // find.
    for (int id = 0; id <= 62; ++id) {
        // Demonstration paths 0-13, shoal paths 1-41, boss paths 51-62.
        if (id > 41 && id < 51) continue;
        EXPECT_NE(FishPathCache::sharedFishPathCache()->getFishPathById(id), nullptr) << "path " << id;
    }
    for (int id : {1, 2}) {
        const StageInfo* s = StageInfoCache::sharedStageInfoCache()->getStageInfoById(id);
        ASSERT_NE(s, nullptr) << "stage entry " << id;
        for (const StageGroupInfo* g : s->groups) {
            // fishid is looked up as the id of a fish group; the kinds are named by actorname
            // inside the group.
            EXPECT_NE(StageFishGroupInfoCache::sharedStageFishGroupInfoCache()->getStageFishGroupById(g->fishid),
                      nullptr)
                << "stage entry " << id << " names fish group " << g->fishid;
            EXPECT_NE(FishPathCache::sharedFishPathCache()->getFishPathById(g->pathid), nullptr)
                << "stage entry " << id << " names path " << g->pathid;
        }
    }
    // Every fish a scripted group releases is a known kind, or the group stalls.
    for (int id = 0; id <= 1000; ++id) {
        // Group ids may have gaps, so null just moves on to the next id. A group numbered above
        // 1000 would not be checked.
        const StageFishGroup* g = StageFishGroupInfoCache::sharedStageFishGroupInfoCache()->getStageFishGroupById(id);
        if (!g) continue;
        for (const StageFishCol* col : g->cols)
            for (const StageFishInfo* f : col->fish)
                EXPECT_NE(FishInfoCache::sharedFishInfoCache()->getFishInfoById(f->actorname), nullptr)
                    << "fish group " << id << " names fish kind " << f->actorname;
    }
    // A slot without skills gives an empty result, not null.
    for (int slot = 1; slot <= 10; ++slot)
        EXPECT_FALSE(ViceCannonSkillInfoCache::sharedCache()->getViceCannonSkillInfoById(slot).empty())
            << "slot " << slot;
}

} // namespace
