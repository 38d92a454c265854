// A whole resource tree, damaged: the atlas, tables, texts and font the
// battle needs, read by the game's own loaders from a scratch resource root,
// then used the way the battle uses them. The input is a list of files:
// records of [file index][length, 2 bytes little-endian][bytes]; a file the
// input does not give is missing. Checks: every loader survives, a missing
// frame still gives a sprite, every text is a text, fixtures stay on their body.
#include "FuzzSupport.h"

#include "core/TextUtil.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/StageFishGroupInfoCache.h"
#include "defs/StageInfoCache.h"
#include "defs/ViceCannonSkillInfoCache.h"
#include "media/GB2ShapeCache.h"

#include "kelp/app/Director.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/textures/TextureCache.h"
#include "kelp/ui/BMFontConfiguration.h"
#include "kelp/ui/Label.h"

#include <box2d/box2d.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

const char* const kFiles[] = {
    "Images/Game/BattleUI.plist",  "Images/Game/BattleUI.png",
    "SPSprite/FishInfo.plist",     "SPSprite/Physics.plist",
    "TrackPlist/FishPath.plist",   "TrackPlist/SFishStage.plist",
    "TrackPlist/SFishGroup.plist", "TrackPlist/ViceCannonSkillInfo.plist",
    "lang/res_lang0.txt",          "Images/Font/num1.fnt",
    "Images/Font/num1_0.png",
};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

void forgetEverything() {
    kelp::SpriteFrameCache::getInstance()->removeSpriteFrames();
    kelp::Director::getInstance()->getTextureCache()->removeAllTextures();
    kelp::BMFontConfiguration::purgeCache();
    FishInfoCache::destory();
    FishPathCache::destory();
    StageInfoCache::destory();
    StageFishGroupInfoCache::destory();
    ViceCannonSkillInfoCache::destory();
    GB2ShapeCache::destory();
    ReleaseString();
    std::error_code ec;
    for (const char* f : kFiles) std::filesystem::remove(fuzz::scratchDir() + f, ec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string& root = fuzz::scratchDir();
    forgetEverything();
    for (const char* dir : {"Images/Game", "Images/Font", "SPSprite", "TrackPlist", "lang"})
        std::filesystem::create_directories(root + dir);
    for (size_t at = 0; at + 3 <= size;) {
        const size_t index = data[at] % kFileCount;
        const size_t length = std::min<size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        fuzz::writeScratch(kFiles[index], data + at + 3, length);
        at += 3 + length;
    }

    // The loading steps' readers.
    kelp::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Game/BattleUI.plist");
    ViceCannonSkillInfoCache::sharedCache()->addViceCannonSkillInfoWithFile("TrackPlist/ViceCannonSkillInfo.plist");
    FishPathCache::sharedFishPathCache()->addFishPathWithFile("TrackPlist/FishPath.plist");
    FishInfoCache::sharedFishInfoCache()->addFishInfoWithFile("SPSprite/FishInfo.plist");
    GB2ShapeCache::sharedShapeCache()->addShapesWithFile("SPSprite/Physics.plist");
    StageInfoCache::sharedStageInfoCache()->addStageInfoWithFile("TrackPlist/SFishStage.plist");
    StageFishGroupInfoCache::sharedStageFishGroupInfoCache()->addStageFishGroupInfoWithFile(
        "TrackPlist/SFishGroup.plist");

    // What the battle then asks of them.
    for (const char* frame : {"cannon1.png", "pt_fa.png", "no-such-frame.png"}) {
        kelp::Sprite* s = kelp::Sprite::createWithSpriteFrameName(frame);
        FUZZ_CHECK(s != nullptr);
        kelp::RefPtr<kelp::Sprite> keep(s);
    }
    for (int id = -1; id <= kStringCount; ++id) FUZZ_CHECK(LoadString(id) != nullptr);
    for (int id = 0; id < 40; ++id) {
        (void)FishInfoCache::sharedFishInfoCache()->getFishInfoById(id);
        (void)FishPathCache::sharedFishPathCache()->getFishPathById(id);
    }
    {
        b2World world(b2Vec2(0.0f, 0.0f));
        b2BodyDef def;
        def.type = b2_dynamicBody;
        for (int shape = 0; shape < 30; ++shape) {
            b2Body* body = world.CreateBody(&def);
            const int made = GB2ShapeCache::sharedShapeCache()->addFixturesToBody(body, shape);
            int counted = 0;
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ++counted;
            FUZZ_CHECK(made == counted);
            world.DestroyBody(body);
        }
    }
    if (kelp::Label* label = kelp::Label::createWithBMFont("Images/Font/num1.fnt", "0123456789")) {
        kelp::RefPtr<kelp::Label> keep(label);
        label->setString(LoadString(94));
    }
    forgetEverything();
    kelp::AutoreleasePool::current().drain();
    return 0;
}
