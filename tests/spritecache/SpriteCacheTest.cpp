// The layer atlases and the particle definition cache: which batch draws a
// frame, cached frame sequences, the assertion lines, and which particle
// files are kept.
#include "SpriteCache/SpriteCache.h"

#include "kelp/app/Director.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/base/Ref.h"
#include "kelp/effects/ParticleSystem.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/Sprite.h"
#include "kelp/scene/SpriteBatchNode.h"
#include "kelp/textures/SpriteFrame.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/textures/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs a real sprite cache against small atlases and particle files from the test data, with one
// layer standing in as the owner of the atlases. Atlases are registered with the layer pointer but
// looked up by the layer's ID, so the tests pass tag_ wherever a key is wanted. Log output goes
// into lines_, which lets a test check the exact text of a failure as well as the null it returns.
// The cache, the frame cache and the director are shared between tests, so SetUp and TearDown
// reset or restore them around each one.
class SpriteCacheTest : public ::testing::Test {
protected:
    // The old resource root and log sink are saved before they are replaced, because TearDown has
    // to put both back. The file names in the tests are relative to the root set here, hence its
    // closing slash.
    void SetUp() override {
        kelp::Director::getInstance()->reset();
        previousRoot_ = kelp::FileUtils::getInstance().getResourceRoot();
        kelp::FileUtils::getInstance().setResourceRoot(std::string(DEEPSHOT_TEST_DATA) + "/spritecache/");
        // The sink captures this, so it must not outlive the fixture; TearDown swaps the previous
        // one back in.
        previousSink_ = kelp::setLogSink([this](const std::string& l) { lines_.push_back(l); });
        kelp::setLogToStderr(false);
        layer_ = kelp::Layer::create();
        tag_ = static_cast<int>(layer_->getID());
    }

    // Takes things down in the reverse of their dependence: the cache goes while the layer holding
    // its batches still exists, then the fixture's reference to the layer, then whatever the
    // autorelease pool still holds. The log sink is restored last of the shared settings, so lines
    // written during the clean-up still land in lines_.
    void TearDown() override {
        SpriteCache::destory();
        layer_.reset();
        kelp::AutoreleasePool::current().drain();
        kelp::Director::getInstance()->reset();
        kelp::FileUtils::getInstance().setResourceRoot(previousRoot_);
        kelp::setLogSink(previousSink_);
        kelp::setLogToStderr(true);
    }

    // Fetches the shared instance on every call instead of storing it, so a test may go on using
    // it after destory().
    SpriteCache* cache() { return SpriteCache::sharedSpriteCache(); }
    // The order matters: shared.png is listed by both atlases, and first.plist must be registered
    // first for the tests that expect its batch to win. The z-orders 3 and 7 differ so that the
    // two batches can be told apart.
    void loadBoth() {
        cache()->addLayerBatchWithFiles("first.png", "first.plist", layer_.get(), 3);
        cache()->addLayerBatchWithFiles("second.png", "second.plist", layer_.get(), 7);
    }
    // Compares whole lines, so a message with anything added before or after does not count.
    bool logged(const std::string& line) const { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); }
    // Null for a null sprite, for one without a parent and for one whose parent is no batch node.
    static kelp::SpriteBatchNode* batchOf(kelp::Node* sprite) {
        return dynamic_cast<kelp::SpriteBatchNode*>(sprite ? sprite->getParent() : nullptr);
    }
    // Gives an empty string when there is no batch or texture, so a search for a file name in it
    // fails the expectation instead of crashing.
    static std::string textureOf(kelp::SpriteBatchNode* batch) {
        return batch && batch->getTexture() ? batch->getTexture()->getPath() : "";
    }

    // Holds a reference of the fixture's own, so the layer lasts through the test until TearDown
    // lets go.
    kelp::RefPtr<kelp::Layer> layer_;
    int tag_ = 0;
    // Grows through the whole test; tests that count lines or compare the full list clear it
    // first.
    std::vector<std::string> lines_;
    kelp::LogSink previousSink_;
    std::string previousRoot_;
};

TEST_F(SpriteCacheTest, EachAtlasGetsOneBatchInTheLayerAtItsZOrder) {
    loadBoth();
    ASSERT_EQ(layer_->getChildrenCount(), 2u);
    SpriteFactory* factory = cache()->getFactory(tag_);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->getBatchForFrame("only_first.png")->getLocalZOrder(), 3);
    EXPECT_EQ(factory->getBatchForFrame("only_second.png")->getLocalZOrder(), 7);
    EXPECT_EQ(factory->getFrameFiles(), (std::vector<std::string>{"first.plist", "second.plist"}));
}

TEST_F(SpriteCacheTest, AFrameListedByTwoAtlasesAlwaysGoesToTheBatchOfTheFirst) {
    loadBoth();
    kelp::Sprite* shared = cache()->getSpriteByTagAndName(tag_, "shared.png", kelp::Vec2(10, 20), 4);
    ASSERT_NE(shared, nullptr);
    kelp::SpriteBatchNode* batch = batchOf(shared);
    ASSERT_NE(batch, nullptr);
    EXPECT_NE(textureOf(batch).find("first.png"), std::string::npos);
    EXPECT_EQ(shared->getLocalZOrder(), 4);
    EXPECT_EQ(shared->getPosition(), kelp::Vec2(10, 20));

    // Without the last argument the z-order is 0, as checked below.
    kelp::Sprite* second = cache()->getSpriteByTagAndName(tag_, "only_second.png", kelp::Vec2(0, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(textureOf(batchOf(second)).find("second.png"), std::string::npos);
    EXPECT_EQ(second->getLocalZOrder(), 0);
}

TEST_F(SpriteCacheTest, AFrameInNoAtlasYieldsNullAndTheLogLinesAndAddsNothing) {
    loadBoth();
    EXPECT_EQ(cache()->getSpriteByTagAndName(tag_, "absent.png", kelp::Vec2(0, 0)), nullptr);
    EXPECT_TRUE(logged("getSpriteByName absent.png fail,batch not found"));
    EXPECT_TRUE(
        logged("kelp assert: jni/../../Classes/SpriteCache/SpriteCache function:getSpriteByTagAndName line:81"));
    // The layer's children are the two batches; neither may have gained a sprite from the failed
    // lookup.
    for (kelp::Node* batch : layer_->getChildren()) EXPECT_EQ(batch->getChildrenCount(), 0u);
}

TEST_F(SpriteCacheTest, AFrameGoneFromTheFrameCacheIsReportedAsSpriteNotFound) {
    loadBoth();
    // The factory still maps the name to its batch, so the lookup passes the batch step and fails
    // at the sprite, which gives a different message from an unknown frame.
    kelp::SpriteFrameCache::getInstance()->removeSpriteFrameByName("only_first.png");
    EXPECT_EQ(cache()->getSpriteByTagAndName(tag_, "only_first.png", kelp::Vec2(0, 0)), nullptr);
    EXPECT_TRUE(logged("getSpriteByName only_first.png fail,sprite not found"));
}

TEST_F(SpriteCacheTest, SpritesWithoutBatchAreFreeAndPlaced) {
    loadBoth();
    kelp::Sprite* free = cache()->getSpriteByNameWithoutBatch(tag_, "only_first.png", kelp::Vec2(5, 6));
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->getParent(), nullptr);
    EXPECT_EQ(free->getPosition(), kelp::Vec2(5, 6));
}

// Each call with a key that has no factory writes its own assertion line.
struct AssertCase {
    const char* function;
    // The number the expected message ends with, compared as text.
    int line;
    // Wraps the call so that methods with different return types fit in one table.
    std::function<bool(SpriteCache*, int)> call; ///< true when the call returned null
};

TEST_F(SpriteCacheTest, CallsForALayerWithoutAtlasesWriteTheirAssertionLines) {
    const std::vector<AssertCase> cases = {
        {"getSpriteByTagAndName", 81,
         [](SpriteCache* c, int t) { return c->getSpriteByTagAndName(t, "shared.png", kelp::Vec2(0, 0)) == nullptr; }},
        {"getSpriteByNameWithoutBatch", 97,
         [](SpriteCache* c, int t) {
             return c->getSpriteByNameWithoutBatch(t, "shared.png", kelp::Vec2(0, 0)) == nullptr;
         }},
        {"getSpriteArrayByTagAndName", 109,
         [](SpriteCache* c, int t) { return c->getSpriteArrayByTagAndName(t, "swim_%d.png", 6) == nullptr; }},
        {"getSpriteArrayByTagAndNameList", 121,
         [](SpriteCache* c, int t) { return c->getSpriteArrayByTagAndNameList(t, "k", {"shared.png"}) == nullptr; }},
    };
    for (const AssertCase& c : cases) {
        lines_.clear();
        // The key tag_ + 1000 belongs to no layer registered here, so no factory is found.
        EXPECT_TRUE(c.call(cache(), tag_ + 1000)) << c.function;
        const std::string expected = std::string("kelp assert: jni/../../Classes/SpriteCache/SpriteCache function:") +
                                     c.function + " line:" + std::to_string(c.line);
        EXPECT_TRUE(logged(expected)) << expected;
    }
}

// A null layer is what produces the key of zero.
TEST_F(SpriteCacheTest, ALayerKeyOfZeroWritesTheAssertionLine) {
    cache()->addLayerBatchWithFiles("first.png", "first.plist", nullptr, 0);
    EXPECT_TRUE(
        logged("kelp assert: jni/../../Classes/SpriteCache/SpriteCache function:addLayerBatchWithFiles line:31"));
}

TEST_F(SpriteCacheTest, APatternYieldsItsFramesInOrderAndTheFirstCountDecidesTheLength) {
    loadBoth();
    const SpriteFrameArray* six = cache()->getSpriteArrayByTagAndName(tag_, "swim_%d.png", 6);
    ASSERT_NE(six, nullptr);
    ASSERT_EQ(six->size(), 6u);
    // Frame numbers start at 1 while the array starts at 0: index 0 holds swim_1.png and index 5
    // holds swim_6.png.
    for (size_t i = 0; i < 6; ++i) {
        const std::string name = "swim_" + std::to_string(i + 1) + ".png";
        EXPECT_EQ(six->at(i), kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) << name;
    }
    // The sequence is cached under its pattern and the count is no part of the key, so asking for
    // 3 returns the same array of 6.
    const SpriteFrameArray* again = cache()->getSpriteArrayByTagAndName(tag_, "swim_%d.png", 3);
    EXPECT_EQ(again, six);
    EXPECT_EQ(again->size(), 6u);
}

// A damaged count (2147483647 hung the start and wrote a line per missing
// frame) ends at the first missing frame with one line.
TEST_F(SpriteCacheTest, AHugeCountStopsAtTheFirstMissingFrameWithOneLine) {
    loadBoth();
    lines_.clear();
    const SpriteFrameArray* run = cache()->getSpriteArrayByTagAndName(tag_, "swim_%d.png", 2147483647);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->size(), 6u);
    const auto about = std::count_if(lines_.begin(), lines_.end(),
                                     [](const std::string& l) { return l.find("swim_%d.png") != std::string::npos; });
    EXPECT_LE(about, 2);
    // The total in the message is the number of frames in the frame cache, not the 2147483647
    // asked for: the count is capped there before the search begins. Frames 1 to 6 are found and
    // swim_7.png ends the run.
    EXPECT_TRUE(logged("getSpriteArrayByName swim_%d.png: frame swim_7.png not found; the animation has 6 of " +
                       std::to_string(kelp::SpriteFrameCache::getInstance()->getSpriteFrameCount()) + " frames"));

    // A hole ends the run there: frames after it would play out of order.
    kelp::SpriteFrameCache::getInstance()->removeSpriteFrameByName("swim_3.png");
    lines_.clear();
    // The different spelling of the pattern makes a new cache key, so the six frames stored under
    // swim_%d.png are not handed back and the search meets the hole. Frames 1 and 2 are kept. The
    // message says "of 6" because at least eight frames are still loaded, so the cap does not
    // lower the count.
    const SpriteFrameArray* holed = cache()->getSpriteArrayByTagAndName(tag_, "swim_%01d.png", 6); // same names
    ASSERT_NE(holed, nullptr);
    EXPECT_EQ(holed->size(), 2u);
    // Comparing the whole log also proves that nothing was written for the frames after the hole.
    EXPECT_EQ(lines_, (std::vector<std::string>{
                          "getSpriteArrayByName swim_%01d.png: frame swim_3.png not found; the animation has 2 of 6 "
                          "frames"}));
}

TEST_F(SpriteCacheTest, AListIsCachedUnderItsKey) {
    loadBoth();
    const SpriteFrameArray* list =
        cache()->getSpriteArrayByTagAndNameList(tag_, "pair", {"only_second.png", "shared.png"});
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(list->at(0), kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName("only_second.png"));
    // The key alone decides: a different list of names under "pair" still returns the first array.
    EXPECT_EQ(cache()->getSpriteArrayByTagAndNameList(tag_, "pair", {"only_first.png"}), list);
}

TEST_F(SpriteCacheTest, FrameSequencesKeepTheirFramesAfterTheAtlasIsGone) {
    loadBoth();
    const SpriteFrameArray* six = cache()->getSpriteArrayByTagAndName(tag_, "swim_%d.png", 6);
    // This reference is taken before the removal, so the frame can be examined afterwards without
    // reading the array again.
    kelp::RefPtr<kelp::SpriteFrame> first(six->at(0));
    const unsigned held = first->getReferenceCount();
    cache()->removeLayerBatchByTag(tag_);
    // The cache, the array and we held it; now only we do.
    EXPECT_LT(first->getReferenceCount(), held);
    EXPECT_EQ(first->getReferenceCount(), 1u);
}

TEST_F(SpriteCacheTest, RemovingAFactoryDropsItsFramesAndStartsAgainFromEmptyMaps) {
    loadBoth();
    cache()->getSpriteArrayByTagAndName(tag_, "swim_%d.png", 6);
    cache()->removeLayerBatchByTag(tag_);
    EXPECT_EQ(cache()->getFactory(tag_), nullptr);
    EXPECT_EQ(kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName("only_first.png"), nullptr);
    EXPECT_EQ(kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName("only_second.png"), nullptr);
    cache()->removeLayerBatchByTag(tag_); // nothing left to remove

    cache()->addLayerBatchWithFiles("second.png", "second.plist", layer_.get(), 1);
    SpriteFactory* fresh = cache()->getFactory(tag_);
    ASSERT_NE(fresh, nullptr);
    // The swim sequence built before the removal must not have survived into the new factory.
    EXPECT_EQ(fresh->getFrameArrayCount(), 0u);
    EXPECT_EQ(fresh->getBatchForFrame("only_first.png"), nullptr);
    kelp::Sprite* shared = cache()->getSpriteByTagAndName(tag_, "shared.png", kelp::Vec2(0, 0));
    ASSERT_NE(shared, nullptr);
    // The same frame went to first.png's batch while both atlases were loaded; with second.plist
    // now the first to list it, the choice has to be made afresh.
    EXPECT_NE(textureOf(batchOf(shared)).find("second.png"), std::string::npos);
}

TEST_F(SpriteCacheTest, ParticleDefinitionsAreKeptWithTheirTextureResolved) {
    cache()->cachePaticle("spark.plist");
    ASSERT_TRUE(cache()->isParticleCached("spark.plist"));
    EXPECT_EQ(cache()->getCachedParticle("spark.plist")->at("textureFileName").asString(), "spark.png");

    kelp::RefPtr<kelp::ParticleSystem> a(cache()->getParticleByFile("spark.plist"));
    kelp::RefPtr<kelp::ParticleSystem> b(cache()->getParticleByFile("spark.plist"));
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    // One kept definition serves both calls, yet each returns a system of its own.
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->getTotalParticles(), 10);
}

TEST_F(SpriteCacheTest, GetParticleByFileCachesOnFirstUse) {
    kelp::RefPtr<kelp::ParticleSystem> p(cache()->getParticleByFile("spark.plist"));
    EXPECT_TRUE(p);
    EXPECT_TRUE(cache()->isParticleCached("spark.plist"));
}

TEST_F(SpriteCacheTest, ParticleFilesWhoseTextureDoesNotResolveAreNeverCached) {
    for (const char* file : {"no_texture.plist", "long_texture.plist", "absent.plist"}) {
        // The second attempt shows that the first failure left no entry behind. Since
        // getParticleByFile caches on first use, both ways into the cache are tried.
        for (int attempt = 0; attempt < 2; ++attempt) {
            cache()->cachePaticle(file);
            EXPECT_FALSE(cache()->isParticleCached(file)) << file;
            EXPECT_EQ(cache()->getParticleByFile(file), nullptr) << file;
        }
    }
}

TEST_F(SpriteCacheTest, ADefinitionTheEngineCannotBuildGivesNoSystem) {
    EXPECT_EQ(cache()->getParticleByFile("missing_texture.plist"), nullptr);
}

TEST_F(SpriteCacheTest, ClearingDropsFactoriesAndParticlesOrOnlyParticles) {
    loadBoth();
    cache()->cachePaticle("spark.plist");
    cache()->clearParticleCache();
    EXPECT_FALSE(cache()->isParticleCached("spark.plist"));
    EXPECT_EQ(cache()->getFactoryCount(), 1u);

    // Cached again because the clear above emptied it; otherwise the last check would pass without
    // clearBatchCache doing anything.
    cache()->cachePaticle("spark.plist");
    cache()->clearBatchCache();
    EXPECT_EQ(cache()->getFactoryCount(), 0u);
    EXPECT_FALSE(cache()->isParticleCached("spark.plist"));
}

TEST_F(SpriteCacheTest, DestoryMakesTheNextInstanceFresh) {
    loadBoth();
    cache()->cachePaticle("spark.plist");
    SpriteCache::destory();
    // cache() is called anew here, since a pointer kept from before destory() would no longer be
    // valid.
    EXPECT_EQ(cache()->getFactoryCount(), 0u);
    EXPECT_FALSE(cache()->isParticleCached("spark.plist"));
    // The old factory took its frames with it.
    EXPECT_EQ(kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName("only_first.png"), nullptr);
}

} // namespace
