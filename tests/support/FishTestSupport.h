/*
 * Builds on the base fixture's scene, layer and Box2D world: SetUp fills the shared caches and
 * batches the atlases on the layer, and the two release hooks undo this on either side of the
 * director's reset. Tests then look up fish kinds and paths by id.
 */
#pragma once
// The content layer with the generated fish atlases, the fish tables and
// shapes loaded, for the fish tests.
#include "support/ContentTestSupport.h"

#include "battle/objects/BaseFish.h"
#include "battle/objects/Fish.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/StageFishGroupInfoCache.h"
#include "progress/GameData.h"

#include "kelp/actions/Action.h"
#include "kelp/textures/SpriteFrameCache.h"

#include <string>

namespace fishtest {

using testsupport::exists;
using testsupport::kDt;
using testsupport::resource;

class FishTest : public testsupport::ContentLayerTest {
protected:
    FishTest() : ContentLayerTest("Images/Game/Fish03.plist") {}

    void SetUp() override {
        ContentLayerTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check loading
        // would go on with no layer.
        if (!ready_) return;
        kelp::FileUtils::getInstance().addSearchPath("Images/Font");
        FishInfoCache::sharedFishInfoCache()->addFishInfoWithFile("SPSprite/FishInfo.plist");
        FishPathCache::sharedFishPathCache()->addFishPathWithFile("TrackPlist/FishPath.plist");
        kelp::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Game/BattleUI3.plist");
        SpriteCache* sc = SpriteCache::sharedSpriteCache();
        for (const char* atlas : {"Fish01", "Fish02", "Fish03", "BattleObject3", "StartFish"}) {
            // "Fish01" gives Images/Game/Fish01.png and Images/Game/Fish01.plist.
            const std::string base = std::string("Images/Game/") + atlas;
            sc->addLayerBatchWithFiles((base + ".png").c_str(), (base + ".plist").c_str(), layer_, 2);
        }
        BaseFish::resetZOrderCounter();
    }

    void releaseBeforeScene() override {
        kelp::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("Images/Game/BattleUI3.plist");
    }
    // Runs once the director is reset, so the tables outlast the scene; the hook and last position
    // are static state that would otherwise reach the next test.
    void releaseAfterScene() override {
        FishInfoCache::destory();
        FishPathCache::destory();
        StageFishGroupInfoCache::destory();
        BaseFish::setNewFishHook(nullptr);
        BaseFish::setLastPos(kelp::Vec2());
    }

    static FishInfo* kind(int id) { return FishInfoCache::sharedFishInfoCache()->getFishInfoById(id); }
    static FishPath* path(int id) { return FishPathCache::sharedFishPathCache()->getFishPathById(id); }
};

} // namespace fishtest
