/*
 * Loads the game's shared resources in numbered pieces, so that a caller can spread the work over
 * frames. runLoadingStep turns a number into calls on the singleton caches, and
 * isBattleContentStep tells which numbers may wait until the title is up. Two lists that live as
 * long as the program link the steps to their callers: steps 6 and 7 record core tables that came
 * out empty, and postponed steps wait for the title to take them. Step 0 has to run before 6 and
 * 7, because it empties the first list.
 */
#include "app/LoadingSteps.h"

#include "SpriteCache/SpriteCache.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/StageFishGroupInfoCache.h"
#include "defs/StageInfoCache.h"
#include "defs/ViceCannonSkillInfoCache.h"
#include "media/GB2ShapeCache.h"
#include "media/SoundManager.h"

#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/textures/SpriteFrameCache.h"

#include <cstdio>

namespace {

void frames(const char* plist) { kelp::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist); }

void preload(const char* file) { SoundManager::sharedSoundManager()->buffEffect(file); }

void particle(const char* file) { SpriteCache::sharedSpriteCache()->cachePaticle(file); }

void armature(const char* image, const char* plist, const char* config) {
    kelp::ArmatureDataManager::getInstance()->addArmatureFileInfo(image, plist, config);
}

std::vector<std::string>& damaged() {
    static std::vector<std::string> files;
    return files;
}

// The loaders log what they met; an empty table here means the battle would
// run with no fish, so the loading screen must say so.
void requireRows(int rows, const char* file) {
    // The count is what the cache holds after the load, so a table with even one row passes.
    if (rows == 0) damaged().push_back(file);
}

std::vector<int>& deferred() {
    static std::vector<int> steps;
    return steps;
}

} // namespace

// Hands out the live list, not a copy: it changes when step 0, 6 or 7 runs again, so a caller that
// wants to keep the result copies it.
const std::vector<std::string>& damagedCoreTables() { return damaged(); }

// A step is postponed as a whole. The ranges cover 2 + 21 + 5 = 28 of the forty steps; numbers
// below 0 or from 40 on give false. A step added at the end counts as battle content once
// kLoadingStepCount is raised.
bool isBattleContentStep(int step) {
    // Steps 0-3, 6, 7 and 29-34 hold the tables, the shared atlases and the
    // particles the title's own fish and panels use.
    return step == 4 || step == 5 || (step >= 8 && step <= 28) || (step >= 35 && step < kLoadingStepCount);
}

void deferLoadingStep(int step) { deferred().push_back(step); }

std::vector<int> takeDeferredLoadingSteps() {
    std::vector<int> steps;
    // Swapping with an empty vector hands over the steps and clears the shared list in one go, so
    // a second call returns nothing until more are deferred. Step 0 does not touch this list.
    steps.swap(deferred());
    return steps;
}

void runLoadingStep(int step) {
    switch (step) {
    case 0:
        damaged().clear();
        frames("Images/Game/BattleUI.plist");
        ViceCannonSkillInfoCache::sharedCache()->addViceCannonSkillInfoWithFile("TrackPlist/ViceCannonSkillInfo.plist");
        break;
    case 1: frames("Images/Game/Common.plist"); break;
    case 2: frames("Images/Game/commonHigh.plist"); break;
    // Loads nothing but keeps its number, because isBattleContentStep and the cases below depend
    // on the numbering.
    case 3: break;
    case 4: preload("Sound/ogg/cancer.ogg"); break;
    case 5: preload("Sound/ogg/cannon1.ogg"); break;
    case 6:
        // Each table is checked right after its own load, so an empty path table does not keep the
        // fish table from loading, and both can be reported.
        FishPathCache::sharedFishPathCache()->addFishPathWithFile("TrackPlist/FishPath.plist");
        requireRows(FishPathCache::sharedFishPathCache()->getFishPathCount(), "TrackPlist/FishPath.plist");
        FishInfoCache::sharedFishInfoCache()->addFishInfoWithFile("SPSprite/FishInfo.plist");
        requireRows(FishInfoCache::sharedFishInfoCache()->getFishInfoCount(), "SPSprite/FishInfo.plist");
        break;
    case 7:
        GB2ShapeCache::sharedShapeCache()->addShapesWithFile("SPSprite/Physics.plist");
        requireRows(static_cast<int>(GB2ShapeCache::sharedShapeCache()->bodyCount()), "SPSprite/Physics.plist");
        StageInfoCache::sharedStageInfoCache()->addStageInfoWithFile("TrackPlist/SFishStage.plist");
        StageFishGroupInfoCache::sharedStageFishGroupInfoCache()->addStageFishGroupInfoWithFile(
            "TrackPlist/SFishGroup.plist");
        break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16: {
        // cannon2 .. cannon10, one per step
        char name[32];
        // Step 8 gives cannon2 and step 16 cannon10; cannon1 is step 5. The longest name takes 22
        // characters and a terminator, which fits the 32 bytes.
        std::snprintf(name, sizeof name, "Sound/ogg/cannon%d.ogg", step - 6);
        preload(name);
        break;
    }
    case 17: preload("Sound/ogg/click.ogg"); break;
    case 18: preload("Sound/ogg/coin.ogg"); break;
    case 19: preload("Sound/ogg/coinGet.ogg"); break;
    case 20: preload("Sound/ogg/hitFish.ogg"); break;
    case 21: frames("Images/Game/BattleUI3.plist"); break;
    case 22:
        frames("Images/Game/Items.plist");
        preload("Sound/ogg/mainCannon.ogg");
        break;
    case 23:
        frames("Images/Game/UpgradeLayer.plist");
        preload("Sound/ogg/mainCannon2.ogg");
        break;
    case 24:
        preload("Sound/ogg/10_Rewardsmall.ogg");
        preload("Sound/ogg/11_Rewardmiddle.ogg");
        preload("Sound/ogg/12_Rewardbig.ogg");
        break;
    case 25: preload("Sound/ogg/openBox.ogg"); break;
    case 26: frames("Images/Game/BattleUI2.plist"); break;
    case 27: preload("Sound/ogg/bomb.ogg"); break;
    case 28: preload("Sound/ogg/skill4.ogg"); break;
    case 29: particle("ParticleEffect/Coin_BOSS.plist"); break;
    case 30: particle("ParticleEffect/yanhua_lan.plist"); break;
    case 31: particle("ParticleEffect/star5.plist"); break;
    case 32: particle("ParticleEffect/Diamond_BOSS.plist"); break;
    case 33: particle("ParticleEffect/paopao.plist"); break;
    case 34: particle("ParticleEffect/SkillBubble01.plist"); break;
    case 35:
        particle("ParticleEffect/Coin_03.plist");
        armature("Images/Scene/GameLayer/zhansha1.png", "Images/Scene/GameLayer/zhansha1.plist",
                 "Images/Scene/GameLayer/zhansha1.xml");
        break;
    case 36:
        armature("Images/Scene/GameLayer/wave0.png", "Images/Scene/GameLayer/wave0.plist",
                 "Images/Scene/GameLayer/wave.ExportJson");
        break;
    case 37:
        armature("Images/Scene/GameLayer/lanpao0.png", "Images/Scene/GameLayer/lanpao0.plist",
                 "Images/Scene/GameLayer/lanpao.ExportJson");
        break;
    case 38:
        armature("Images/Scene/GameLayer/zipao0.png", "Images/Scene/GameLayer/zipao0.plist",
                 "Images/Scene/GameLayer/zipao.ExportJson");
        break;
    case 39:
        // The loading scene marks loading finished after this step.
        armature("Images/Scene/GameLayer/djs.png", "Images/Scene/GameLayer/djs.plist",
                 "Images/Scene/GameLayer/djs.xml");
        break;
    default: break;
    }
}
