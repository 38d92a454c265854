// Numbers of the content tables that reach positions, physics bodies and the
// animation clock: one that is not a finite number in range drops its entry
// with a line naming the file and the entry, and a table damaged in every row
// writes only a few lines.
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/StageFishGroupInfoCache.h"
#include "defs/StageInfoCache.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::LogCapture;
using testsupport::TempDir;

// The body is a run of key and value pairs for the top-level dict, so entries built by the helpers
// below can be joined with + before they are wrapped.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

// One path of one section whose start x is `spx` (as text) and time `time`.
std::string path(int id, const std::string& spx, const std::string& time = "2") {
    // The start x and the time are written as string elements, so text such as "nan" or "1e39"
    // reaches the loader exactly as given. The other three numbers stay valid, which leaves the
    // varied field as the one reason a path can be dropped.
    return "<key>" + std::to_string(id) + "</key><array><dict><key>sp_x</key><string>" + spx +
           "</string><key>sp_y</key><real>270</real><key>ep_x</key><real>1060</real><key>ep_y</key><real>270</real>"
           "<key>time</key><string>" +
           time + "</string></dict></array>";
}

// Speed, spacing, frame count and delay go in as text for the same reason as in path(). The kind
// has a single animation, which is why the expected log lines speak of animation 0.
std::string fish(int id, const std::string& speed, const std::string& offsetx, const std::string& count,
                 const std::string& delay) {
    return "<key>" + std::to_string(id) + "</key><dict><key>speed</key><string>" + speed +
           "</string><key>offsetx</key><string>" + offsetx + "</string><key>offsety</key><real>5</real>" +
           "<key>animation</key><array><dict><key>count</key><string>" + count + "</string><key>delay</key><string>" +
           delay + "</string></dict></array></dict>";
}

// The caches are reached through static accessors, so entries loaded by one case could still be
// found by the next. Clearing them keeps a lookup tied to the file just loaded.
void resetCaches() {
    FishInfoCache::destory();
    FishPathCache::destory();
    StageInfoCache::destory();
    StageFishGroupInfoCache::destory();
}

} // namespace

TEST(DamagedTableNumbers, APathWithANonFinitePointIsDropped) {
    // The values fail in different ways: 1e39 is above the largest float (about 3.4e38), 1e6 is
    // finite but out of range for a position, and a time of -1 is finite but negative. The third
    // member is the part of the log line that quotes the field, and for -1e39 just the field name
    // is matched.
    const struct {
        const char* spx;
        const char* time;
        const char* stored;
    } bad[] = {
        {"inf", "2", "sp_x = \"inf\""}, {"nan", "2", "sp_x = \"nan\""},  {"1e39", "2", "sp_x = \"1e39\""},
        {"-1e39", "2", "sp_x"},         {"1e6", "2", "sp_x = \"1e6\""},  {"10", "nan", "time = \"nan\""},
        {"10", "-1", "time = \"-1\""},  {"10", "inf", "time = \"inf\""},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(std::string(c.spx) + " " + c.time);
        // The folder and the log are new in each round, so the count of 1 below covers this row's
        // load alone.
        TempDir dir;
        const std::string file = dir.write("FishPath.plist", plist(path(1, "-100") + path(2, c.spx, c.time)));
        LogCapture log;
        FishPathCache::sharedFishPathCache()->addFishPathWithFile(file.c_str());
        // Path 1 is the control: it comes from the same file, so finding it shows that one bad
        // path does not cost its neighbours.
        EXPECT_NE(FishPathCache::sharedFishPathCache()->getFishPathById(1), nullptr);
        EXPECT_EQ(FishPathCache::sharedFishPathCache()->getFishPathById(2), nullptr);
        EXPECT_EQ(log.count(file + ": path 2 section 0 has " + c.stored), 1) << log.count("path 2");
        EXPECT_TRUE(log.has("not a finite number in range; path dropped"));
        resetCaches();
    }
}

TEST(DamagedTableNumbers, FishKindsWithNonFiniteNumbersAreDroppedAndCountsBounded) {
    TempDir dir;
    // Kinds 2 to 6 each spoil one field of kind 1. Kind 6 has a finite speed of -3, so being
    // finite is not enough to be kept.
    const std::string file = dir.write("FishInfo.plist", plist(fish(1, "1", "20", "12", "0.1") +         // sound
                                                               fish(2, "inf", "20", "12", "0.1") +       // speed
                                                               fish(3, "1", "1e39", "12", "0.1") +       // spacing
                                                               fish(4, "1", "20", "12", "nan") +         // delay
                                                               fish(5, "1", "20", "2147483647", "0.1") + // frames
                                                               fish(6, "-3", "20", "12", "0.1")));
    LogCapture log;
    FishInfoCache* cache = FishInfoCache::sharedFishInfoCache();
    cache->addFishInfoWithFile(file.c_str());
    ASSERT_NE(cache->getFishInfoById(1), nullptr);
    for (int id : {2, 3, 4, 6}) EXPECT_EQ(cache->getFishInfoById(id), nullptr) << id;
    EXPECT_EQ(log.count(file + ": fish 2 has a speed that is not a finite number in range"), 1);
    EXPECT_EQ(log.count(file + ": fish 3 has a offsetx that is not a finite number in range"), 1);
    EXPECT_EQ(log.count(file + ": fish 4 animation 0 has a delay that is not a finite number in range"), 1);
    // A bad frame count is treated differently from the other fields: the kind stays and its count
    // is cut to the limit. 2147483647 still fits an int, so this exercises the limit and not a
    // failed conversion. The assertion also guards the dereference that follows.
    ASSERT_NE(cache->getFishInfoById(5), nullptr);
    EXPECT_EQ(cache->getFishInfoById(5)->animations[0]->count, FishInfoCache::kMaxFrames);
    EXPECT_EQ(log.count(file + ": fish 5 animation 0 has 2147483647 frames; using 1000"), 1);
    resetCaches();
}

TEST(DamagedTableNumbers, GroupsAndStagesWithNonFiniteNumbersAreDropped) {
    TempDir dir;
    // The wait belongs to the column and offsetx to a fish inside it, so groups 2 and 3 put the
    // damage at two different depths.
    auto group = [](int id, const std::string& wait, const std::string& offsetx) {
        return "<key>" + std::to_string(id) + "</key><array><dict><key>wait</key><string>" + wait +
               "</string><key>fish</key><array><dict><key>actorname</key><integer>1</integer><key>offsetx</key>"
               "<string>" +
               offsetx + "</string></dict></array></dict></array>";
    };
    const std::string groups =
        dir.write("SFishGroup.plist", plist(group(1, "1", "10") + group(2, "1", "nan") + group(3, "inf", "10")));
    auto stage = [](int id, const std::string& wait) {
        return "<key>" + std::to_string(id) +
               "</key><array><dict><key>fishid</key><integer>1</integer>"
               "<key>pathid</key><integer>1</integer><key>wait</key><string>" +
               wait + "</string></dict></array>";
    };
    const std::string stages = dir.write("SFishStage.plist", plist(stage(1, "3") + stage(2, "nan")));
    // One capture spans both loads; the counts stay separate because the expected lines begin with
    // the path of their own table.
    LogCapture log;
    StageFishGroupInfoCache::sharedStageFishGroupInfoCache()->addStageFishGroupInfoWithFile(groups.c_str());
    StageInfoCache::sharedStageInfoCache()->addStageInfoWithFile(stages.c_str());
    EXPECT_NE(StageFishGroupInfoCache::sharedStageFishGroupInfoCache()->getStageFishGroupById(1), nullptr);
    // A single bad number in a column drops the whole group, not just that fish or column.
    EXPECT_EQ(StageFishGroupInfoCache::sharedStageFishGroupInfoCache()->getStageFishGroupById(2), nullptr);
    EXPECT_EQ(StageFishGroupInfoCache::sharedStageFishGroupInfoCache()->getStageFishGroupById(3), nullptr);
    EXPECT_NE(StageInfoCache::sharedStageInfoCache()->getStageInfoById(1), nullptr);
    EXPECT_EQ(StageInfoCache::sharedStageInfoCache()->getStageInfoById(2), nullptr);
    // Wait and spacing share one message, so the spacing of group 2 and the wait of group 3 are
    // reported in the same words.
    EXPECT_EQ(log.count(groups + ": fish group 2 column 0 has a wait or spacing"), 1);
    EXPECT_EQ(log.count(groups + ": fish group 3 column 0 has a wait or spacing"), 1);
    EXPECT_EQ(log.count(stages + ": stage 2 has a wait"), 1);
    resetCaches();
}

TEST(DamagedTableNumbers, ATableDamagedInEveryRowWritesAFewLines) {
    std::string body;
    // The time keeps its default of "2", so sp_x is the one bad field and a path counts as one
    // damaged entry.
    for (int id = 1; id <= 10000; ++id) body += path(id, "nan");
    TempDir dir;
    const std::string file = dir.write("FishPath.plist", plist(body));
    LogCapture log;
    FishPathCache::sharedFishPathCache()->addFishPathWithFile(file.c_str());
    EXPECT_EQ(log.count(file + ": "), 6); // five in full and one that counts the rest
    // The remainder is 10000 damaged paths less the 5 written in full, which gives 9995. Changing
    // the number of rows or the limit on full lines changes this figure too.
    EXPECT_TRUE(log.hasLine(file + ": 9995 more damaged entries, not listed"));
    resetCaches();
}
