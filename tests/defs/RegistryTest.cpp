// Loading rules of the definition tables: values through their text form,
// first definition of an id wins, counts in the log, and entries the game
// could not use rejected with a line naming the file and the id.
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/StageFishGroupInfoCache.h"
#include "defs/StageInfoCache.h"
#include "defs/ViceCannonSkillInfoCache.h"

#include "kelp/base/Log.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Feeds small plists from the test data directory to the five definition caches and checks what
// comes out: the values read, the ids refused and the totals logged. A test loads a file through a
// shared cache and looks entries up by id; where log lines matter, a LogCapture is opened before
// the call that writes them. The caches outlive a single test, so the fixture destroys them after
// each one. The expected totals depend on that, because a load reports what the cache holds and
// not what the file added.
const std::string kData = std::string(DEEPSHOT_TEST_DATA) + "/defs/";

using testsupport::LogCapture;

class Registries : public ::testing::Test {
protected:
    // Runs for all five caches whichever the test used, and again for one the test has already
    // destroyed itself, as with the path cache in PathSurvivesTheCacheWhileRetained. So destory
    // has to accept a cache that is not there.
    void TearDown() override {
        FishInfoCache::destory();
        FishPathCache::destory();
        StageInfoCache::destory();
        StageFishGroupInfoCache::destory();
        ViceCannonSkillInfoCache::destory();
    }
};

TEST_F(Registries, FishKindsReadThroughTheirTextForm) {
    LogCapture log;
    const std::string file = kData + "FishInfoA.plist";
    FishInfoCache::sharedFishInfoCache()->addFishInfoWithFile(file.c_str());
    auto* cache = FishInfoCache::sharedFishInfoCache();

    FishInfo* text = cache->getFishInfoById(1);
    FishInfo* real = cache->getFishInfoById(2);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(real, nullptr);
    // Both entries must give the same numbers; only the first is also checked for a second
    // animation.
    for (FishInfo* f : {text, real}) {
        EXPECT_FLOAT_EQ(f->speed, 1.5f);
        EXPECT_FLOAT_EQ(f->offsetx, 20.0f);
        EXPECT_FLOAT_EQ(f->offsety, 10.5f);
        ASSERT_FALSE(f->animations.empty());
        EXPECT_EQ(f->animations[0]->count, 12);
        EXPECT_FLOAT_EQ(f->animations[0]->delay, 0.1f);
    }
    ASSERT_EQ(text->animations.size(), 2u);
    EXPECT_EQ(text->animations[1]->count, 8);
    EXPECT_FLOAT_EQ(text->animations[1]->delay, 0.05f);

    // Leading number of a malformed text; missing keys read 0.
    FishInfo* sloppy = cache->getFishInfoById(6);
    ASSERT_NE(sloppy, nullptr);
    EXPECT_FLOAT_EQ(sloppy->speed, 2.0f);
    EXPECT_FLOAT_EQ(sloppy->offsetx, 0.0f);
    // Index 0 is read without a size check, relying on kinds without an animation being refused. A
    // frame count of 0 is not by itself a reason to refuse one.
    EXPECT_EQ(sloppy->animations[0]->count, 0);

    EXPECT_EQ(cache->getFishInfoById(99), nullptr);
    // Ids 1, 2 and 6 were accepted. The refused ids 3, 4, 5, 7 and 8 do not enter the total.
    EXPECT_TRUE(log.hasLine("Load 3 fishs info"));
}

TEST_F(Registries, FishKindsWithoutAnimationAreRejected) {
    LogCapture log;
    const std::string file = kData + "FishInfoA.plist";
    FishInfoCache::sharedFishInfoCache()->addFishInfoWithFile(file.c_str());
    for (int id : {3, 4, 5, 7, 8}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(FishInfoCache::sharedFishInfoCache()->getFishInfoById(id), nullptr);
        // The space after the number ends it, so a search for fish 3 does not match fish 30.
        // Exactly one line is expected for each refused entry.
        EXPECT_EQ(log.count(file + ": fish " + std::to_string(id) + " "), 1);
    }
}

TEST_F(Registries, SecondFishFileKeepsFirstDefinitions) {
    LogCapture log;
    auto* cache = FishInfoCache::sharedFishInfoCache();
    cache->addFishInfoWithFile((kData + "FishInfoA.plist").c_str());
    cache->addFishInfoWithFile((kData + "FishInfoB.plist").c_str());
    EXPECT_FLOAT_EQ(cache->getFishInfoById(1)->speed, 1.5f); // "01" of file B is id 1
    ASSERT_NE(cache->getFishInfoById(10), nullptr);
    // File A brings 1, 2 and 6, file B brings 1 and 10. The repeated 1 counts once, which gives 4
    // and not 5.
    EXPECT_TRUE(log.hasLine("Load 4 fishs info")); // distinct ids of both files
}

TEST_F(Registries, MissingFileAddsNothingAndReportsTheCount) {
    auto* cache = FishInfoCache::sharedFishInfoCache();
    cache->addFishInfoWithFile((kData + "FishInfoB.plist").c_str());
    // Opened after the first load, so the total found below can only come from the load of the
    // missing file. It is still 2, the entries of file B.
    LogCapture log;
    cache->addFishInfoWithFile((kData + "NoSuchFile.plist").c_str());
    EXPECT_TRUE(log.hasLine("Load 2 fishs info"));
}

TEST_F(Registries, DestoryStartsOverAndLogs) {
    FishInfoCache::sharedFishInfoCache()->addFishInfoWithFile((kData + "FishInfoB.plist").c_str());
    LogCapture log;
    FishInfoCache::destory();
    EXPECT_TRUE(log.hasLine("FishInfoCache destory"));
    // Id 10 came from file B; after destory the shared cache can be asked for again and starts out
    // empty.
    EXPECT_EQ(FishInfoCache::sharedFishInfoCache()->getFishInfoById(10), nullptr);
}

TEST_F(Registries, PathsAndSections) {
    LogCapture log;
    const std::string file = kData + "FishPath.plist";
    auto* cache = FishPathCache::sharedFishPathCache();
    cache->addFishPathWithFile(file.c_str());

    FishPath* p = cache->getFishPathById(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getPathId(), 0);
    ASSERT_EQ(p->getBezierSectionCount(), 2);
    const Bezier* b = p->getBezierSectionByIndex(0);
    EXPECT_EQ(b->sp, kelp::Vec2(-100, 270));
    EXPECT_EQ(b->cp1, kelp::Vec2(200, 400));
    EXPECT_EQ(b->cp2, kelp::Vec2(600, 100));
    EXPECT_EQ(b->ep, kelp::Vec2(1060, 270.5f));
    EXPECT_FLOAT_EQ(b->time, 12.5f);
    const Bezier* b2 = p->getBezierSectionByIndex(1);
    EXPECT_EQ(b2->cp1, kelp::Vec2(0, 0)); // missing keys read 0
    EXPECT_EQ(b2->ep, kelp::Vec2(1200, 0));
    // Valid indexes run from 0 to the count less one. With two sections, -1 and 2 lie just outside
    // and give null.
    EXPECT_EQ(p->getBezierSectionByIndex(-1), nullptr);
    EXPECT_EQ(p->getBezierSectionByIndex(2), nullptr);

    // A path without sections is kept, unlike paths 2 and 3 below, which are refused. Callers must
    // therefore expect a count of 0. Paths 0 and 1 make up the logged total of 2.
    FishPath* empty = cache->getFishPathById(1);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getBezierSectionCount(), 0);

    EXPECT_EQ(cache->getFishPathById(2), nullptr);
    EXPECT_EQ(cache->getFishPathById(3), nullptr);
    EXPECT_EQ(log.count(file + ": path 2 "), 1);
    EXPECT_EQ(log.count(file + ": path 3 "), 1);
    EXPECT_TRUE(log.hasLine("Load 2 paths info"));
}

TEST_F(Registries, PathSurvivesTheCacheWhileRetained) {
    FishPathCache::sharedFishPathCache()->addFishPathWithFile((kData + "FishPath.plist").c_str());
    FishPath* p = FishPathCache::sharedFishPathCache()->getFishPathById(0);
    p->retain(); // a fish still swimming it
    {
        LogCapture log;
        FishPathCache::destory();
        EXPECT_TRUE(log.hasLine("FishPathCache destory"));
    }
    // The reference taken above keeps the path and its sections alive after the cache is gone. It
    // has to be taken before destory, and p is not touched again once it is released.
    EXPECT_EQ(p->getBezierSectionCount(), 2);
    p->release();
}

TEST_F(Registries, StageEntries) {
    LogCapture log;
    const std::string file = kData + "SFishStage.plist";
    auto* cache = StageInfoCache::sharedStageInfoCache();
    cache->addStageInfoWithFile(file.c_str());
    cache->addStageInfoWithFile(file.c_str()); // repeated ids keep the first entry

    StageInfo* s1 = cache->getStageInfoById(1);
    ASSERT_NE(s1, nullptr);
    // Still two after the second load: the repeated entry is dropped whole, and its groups are not
    // appended to the first.
    ASSERT_EQ(s1->groups.size(), 2u);
    EXPECT_EQ(s1->groups[0]->fishid, 3);
    EXPECT_EQ(s1->groups[0]->pathid, 5);
    EXPECT_FLOAT_EQ(s1->groups[0]->wait, 0.0f);
    EXPECT_EQ(s1->groups[1]->fishid, 4);
    EXPECT_EQ(s1->groups[1]->pathid, 6);
    EXPECT_FLOAT_EQ(s1->groups[1]->wait, 5.0f);

    ASSERT_NE(cache->getStageInfoById(2), nullptr);
    // A stage with no groups is a valid entry, so a found stage may have nothing to release.
    EXPECT_TRUE(cache->getStageInfoById(2)->groups.empty());
    EXPECT_EQ(cache->getStageInfoById(3), nullptr);
    EXPECT_EQ(cache->getStageInfoById(4), nullptr);
    // Refusals are not remembered between loads, so loading the file twice reports each bad stage
    // twice.
    EXPECT_EQ(log.count(file + ": stage 3 "), 2);
    EXPECT_EQ(log.count(file + ": stage 4 "), 2);
    // Both loads report 2, for stages 1 and 2, because the second adds no new id.
    EXPECT_EQ(log.count("Load 2 stage info"), 2);
}

TEST_F(Registries, FishGroups) {
    LogCapture log;
    const std::string file = kData + "SFishGroup.plist";
    auto* cache = StageFishGroupInfoCache::sharedStageFishGroupInfoCache();
    cache->addStageFishGroupInfoWithFile(file.c_str());

    StageFishGroup* g = cache->getStageFishGroupById(1);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->cols.size(), 3u);
    EXPECT_FLOAT_EQ(g->cols[0]->wait, 9.0f);
    EXPECT_FLOAT_EQ(g->cols[1]->wait, 2.0f);
    EXPECT_FLOAT_EQ(g->cols[2]->wait, 3.0f);
    ASSERT_EQ(g->cols[0]->fish.size(), 2u);
    EXPECT_EQ(g->cols[0]->fish[0]->actorname, 2);
    EXPECT_FLOAT_EQ(g->cols[0]->fish[0]->offsety, 30.0f);
    EXPECT_EQ(g->cols[0]->fish[1]->actorname, 2);
    EXPECT_FLOAT_EQ(g->cols[0]->fish[1]->offsety, -30.0f);
    EXPECT_EQ(g->cols[1]->fish[0]->actorname, 5);
    // A column may hold no fish; it keeps its place in the group and its wait of 3.
    EXPECT_TRUE(g->cols[2]->fish.empty());

    for (int id : {2, 3, 4, 5}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(cache->getStageFishGroupById(id), nullptr);
        EXPECT_EQ(log.count(file + ": fish group " + std::to_string(id) + " "), 1);
    }
    // Only group 1 of the five was accepted, though the log line speaks of special fish.
    EXPECT_TRUE(log.hasLine("Load 1 special fish info"));
}

TEST_F(Registries, ViceCannonSkills) {
    LogCapture log;
    const std::string file = kData + "ViceCannonSkillInfo.plist";
    auto* cache = ViceCannonSkillInfoCache::sharedCache();
    cache->addViceCannonSkillInfoWithFile(file.c_str());

    auto items = cache->getViceCannonSkillInfoById(1);
    ASSERT_EQ(items.size(), 2u);
    const ViceCannonSkillInfoItem* a = items[0];
    EXPECT_EQ(a->skillId, 1);
    EXPECT_EQ(a->attackSelfPercent, 10);
    EXPECT_EQ(a->allAttack, 2); // a stored 2.5 reads as an integer
    EXPECT_EQ(a->mainCritAttack, 7);
    EXPECT_EQ(a->mainCritAttackRate, 1);
    EXPECT_EQ(a->mainAttack, 3);
    EXPECT_EQ(a->coinAdd, 4);
    EXPECT_EQ(a->boxCoinAdd, 5);
    EXPECT_EQ(a->bossAttack, 6);
    EXPECT_FLOAT_EQ(a->mainTotalAttack, 2.5f);
    EXPECT_EQ(items[1]->skillId, 2);
    EXPECT_EQ(items[1]->allAttack, 0);

    // An empty result does not say why a slot has no skills. The log line checked below is what
    // shows that slot 2 was refused.
    EXPECT_TRUE(cache->getViceCannonSkillInfoById(2).empty());
    EXPECT_TRUE(cache->getViceCannonSkillInfoById(3).empty());
    EXPECT_TRUE(cache->getViceCannonSkillInfoById(7).empty());
    EXPECT_EQ(log.count(file + ": vice cannon slot 2 "), 1);
    EXPECT_TRUE(log.hasLine("Load 2 ViceCannonSkillInfoCache info"));
    // A fresh capture, so the line found must come from the destory below. It opens while log is
    // still in scope and, being declared later, is destroyed first, so captures have to nest.
    LogCapture closing;
    ViceCannonSkillInfoCache::destory();
    EXPECT_TRUE(closing.has("ViceCannonSkillInfoCache destory"));
}

} // namespace
