// The forty loading steps load what their table names, in that order: after
// step s everything of steps 0..s is there and nothing of a later step.
#include "support/ProgressTestSupport.h"

#include "SpriteCache/SpriteCache.h"
#include "app/LoadingSteps.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/StageFishGroupInfoCache.h"
#include "defs/StageInfoCache.h"
#include "defs/ViceCannonSkillInfoCache.h"
#include "media/GB2ShapeCache.h"
#include "media/SoundPoolManager.h"

#include "kelp/app/Director.h"
#include "kelp/base/FileUtils.h"
#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/textures/SpriteFrameCache.h"

#include <algorithm>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

bool frame(const char* name) { return kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr; }

// Looks for the exact path in the pool's list of buffered effects. When the shared sound manager
// is of another kind the answer is false, so the sound rows fail after their step instead of
// crashing.
bool preloaded(const std::string& file) {
    auto* pool = dynamic_cast<SoundPoolManager*>(SoundManager::sharedSoundManager());
    if (!pool) return false;
    const auto& list = pool->getBufferedEffects();
    return std::find(list.begin(), list.end(), file) != list.end();
}

bool particle(const char* file) { return SpriteCache::sharedSpriteCache()->isParticleCached(file); }

bool armature(const char* name) { return kelp::ArmatureDataManager::getInstance()->hasArmature(name); }

// One thing to find loaded: `step` is the step that brings it, `what` names it in a failure
// message, and `loaded` is asked afresh before the first step and after every one.
struct Item {
    int step;
    std::string what;
    std::function<bool()> loaded;
};

// Runs against the real resource folder and starts without loaded content, which the test needs to
// see things appear step by step.
class LoadingStepsTest : public testsupport::ProgressTest {
protected:
    void SetUp() override {
        testsupport::ProgressTest::SetUp();
        struct stat st;
        // One generated file stands for the whole content. The skip returns from SetUp at once, so
        // `ready_` stays false and TearDown leaves the caches and the resource root alone.
        if (::stat((std::string(DEEPSHOT_RESOURCES_DIR) + "/SPSprite/FishInfo.plist").c_str(), &st) != 0)
            GTEST_SKIP() << "content not generated";
        savedRoot_ = kelp::FileUtils::getInstance().getResourceRoot();
        kelp::FileUtils::getInstance().setResourceRoot(DEEPSHOT_RESOURCES_DIR);
        kelp::Director::getInstance()->reset();
        ready_ = true;
    }
    void TearDown() override {
        // Drops the shared caches the steps filled, so a later test in this process doesn't find
        // them loaded, and puts the old resource root back. After a skip `savedRoot_` was never
        // filled, hence the condition. The base TearDown below runs either way, as the base SetUp
        // did.
        if (ready_) {
            SpriteCache::destory();
            kelp::ArmatureDataManager::destroyInstance();
            SoundManager::destory();
            FishInfoCache::destory();
            FishPathCache::destory();
            StageInfoCache::destory();
            StageFishGroupInfoCache::destory();
            GB2ShapeCache::destory();
            kelp::Director::getInstance()->reset();
            kelp::FileUtils::getInstance().setResourceRoot(savedRoot_);
        }
        testsupport::ProgressTest::TearDown();
    }
    bool ready_ = false;
    std::string savedRoot_;
};

TEST_F(LoadingStepsTest, EachStepLoadsItsRowInOrder) {
    // Several rows may share a step, as the three of step 7 do. Steps 8 to 16 are added by the
    // loop below. Step 3 has no row: after it the test can only see that earlier things are still
    // there and later ones are not.
    std::vector<Item> items = {
        {0, "BattleUI frames", [] { return frame("cannon1.png"); }},
        {0, "vice-cannon skills", [] { return ViceCannonSkillInfoCache::sharedCache()->getSlotCount() > 0; }},
        {1, "Common frames", [] { return frame("kefuBg.png"); }},
        {2, "commonHigh frames", [] { return frame("bossCome.png"); }},
        {4, "cancer.ogg", [] { return preloaded("Sound/ogg/cancer.ogg"); }},
        {5, "cannon1.ogg", [] { return preloaded("Sound/ogg/cannon1.ogg"); }},
        {6, "swim paths", [] { return FishPathCache::sharedFishPathCache()->getFishPathCount() > 0; }},
        {6, "fish kinds", [] { return FishInfoCache::sharedFishInfoCache()->getFishInfoCount() > 0; }},
        {7, "physics shapes", [] { return GB2ShapeCache::sharedShapeCache()->bodyDef(100) != nullptr; }},
        {7, "stage entries", [] { return StageInfoCache::sharedStageInfoCache()->getStageInfoCount() > 0; }},
        {7, "fish groups",
         [] { return StageFishGroupInfoCache::sharedStageFishGroupInfoCache()->getStageFishGroupCount() > 0; }},
        {17, "click.ogg", [] { return preloaded("Sound/ogg/click.ogg"); }},
        {18, "coin.ogg", [] { return preloaded("Sound/ogg/coin.ogg"); }},
        {19, "coinGet.ogg", [] { return preloaded("Sound/ogg/coinGet.ogg"); }},
        {20, "hitFish.ogg", [] { return preloaded("Sound/ogg/hitFish.ogg"); }},
        {21, "BattleUI3 frames", [] { return frame("huaFei1.png"); }},
        {22, "Items frames", [] { return frame("SkillItem0.png"); }},
        {22, "mainCannon.ogg", [] { return preloaded("Sound/ogg/mainCannon.ogg"); }},
        {23, "UpgradeLayer frames", [] { return frame("za_a.png"); }},
        {23, "mainCannon2.ogg", [] { return preloaded("Sound/ogg/mainCannon2.ogg"); }},
        {24, "Rewardsmall", [] { return preloaded("Sound/ogg/10_Rewardsmall.ogg"); }},
        {24, "Rewardmiddle", [] { return preloaded("Sound/ogg/11_Rewardmiddle.ogg"); }},
        {24, "Rewardbig", [] { return preloaded("Sound/ogg/12_Rewardbig.ogg"); }},
        {25, "openBox.ogg", [] { return preloaded("Sound/ogg/openBox.ogg"); }},
        {26, "BattleUI2 frames", [] { return frame("guide.png"); }},
        {27, "bomb.ogg", [] { return preloaded("Sound/ogg/bomb.ogg"); }},
        {28, "skill4.ogg", [] { return preloaded("Sound/ogg/skill4.ogg"); }},
        {29, "Coin_BOSS", [] { return particle("ParticleEffect/Coin_BOSS.plist"); }},
        {30, "yanhua_lan", [] { return particle("ParticleEffect/yanhua_lan.plist"); }},
        {31, "star5", [] { return particle("ParticleEffect/star5.plist"); }},
        {32, "Diamond_BOSS", [] { return particle("ParticleEffect/Diamond_BOSS.plist"); }},
        {33, "paopao", [] { return particle("ParticleEffect/paopao.plist"); }},
        {34, "SkillBubble01", [] { return particle("ParticleEffect/SkillBubble01.plist"); }},
        {35, "Coin_03", [] { return particle("ParticleEffect/Coin_03.plist"); }},
        {35, "zhansha1 export", [] { return armature("zhansha"); }},
        {36, "wave export", [] { return armature("wave"); }},
        {37, "lanpao export", [] { return armature("lanpao"); }},
        {38, "zipao export", [] { return armature("zipao"); }},
        {39, "djs export", [] { return armature("djs"); }},
    };
    // The cannon sounds 2 to 10 belong to consecutive steps: cannon2 to 2 + 6 = 8, cannon10 to 16.
    // cannon1 doesn't follow this rule, as it comes in step 5, and so has its own row above.
    for (int n = 2; n <= 10; ++n) {
        const std::string file = "Sound/ogg/cannon" + std::to_string(n) + ".ogg";
        // The lambda copies `file`, since the string is gone by the time the check is called.
        items.push_back({n + 6, file, [file] { return preloaded(file); }});
    }

    // The loop below first looks after step 0, so only this pass shows that the rows of step 0
    // weren't there beforehand.
    for (const Item& item : items) EXPECT_FALSE(item.loaded()) << item.what << " before any step";
    for (int step = 0; step < kLoadingStepCount; ++step) {
        // All rows are checked again after each step, which catches a thing that comes too early
        // or too late and also one that a later step drops. After step 7 the swim paths (6 <= 7)
        // must be there and click.ogg (17) must not.
        runLoadingStep(step);
        for (const Item& item : items)
            EXPECT_EQ(item.loaded(), item.step <= step) << item.what << " after step " << step;
    }
    // Steps outside the table do nothing.
    runLoadingStep(-1);
    // The count is the first number past the last step, 39. The rows aren't checked again after
    // these two calls; they only have to return.
    runLoadingStep(kLoadingStepCount);
    // Pins the count because the loop depends on it: with 38 steps the rows of 38 and 39 would
    // only ever be expected missing, and the loop would pass without them.
    EXPECT_EQ(kLoadingStepCount, 40);
}

} // namespace
