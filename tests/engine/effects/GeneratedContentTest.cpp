// The generated content through the engine's readers: every armature
// export the game registers builds and plays, every particle file builds
// and emits, the fonts and bitmap fonts load. Skipped when the content has
// not been generated.
#include "kelp/effects/Armature.h"
#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/effects/ParticleSystem.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"
#include "engine/ui/WidgetTestSupport.h"
#include <cstdlib>

using namespace kelp;
using namespace kelp::testing;

namespace {

// The environment variable wins when it is set and not blank; otherwise the directory compiled in
// is used. Either one counts only if it holds the logo's XML, and a set variable pointing
// elsewhere does not fall back to the compiled one. An empty result makes SetUp skip the test.
std::string resources() {
    const char* env = std::getenv("DEEPSHOT_RESOURCES");
    std::string dir = env && *env ? env : DEEPSHOT_RESOURCES_DIR;
    return std::filesystem::exists(dir + "/armature/logo-Animation.xml") ? dir : "";
}

class GeneratedContentTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        root_ = resources();
        // GTEST_SKIP returns from SetUp at once, but TearDown still runs. root_ is then empty,
        // which tells TearDown that the resource root was never changed and oldRoot_ holds nothing
        // to restore.
        if (root_.empty()) GTEST_SKIP() << "no generated content";
        oldRoot_ = FileUtils::getInstance().getResourceRoot();
        FileUtils::getInstance().setResourceRoot(root_);
    }
    void TearDown() override {
        // The manager is a singleton, so armature data read under this root would otherwise
        // outlast the test.
        ArmatureDataManager::destroyInstance();
        if (!root_.empty()) FileUtils::getInstance().setResourceRoot(oldRoot_);
        SceneTest::TearDown();
    }
    std::string root_, oldRoot_;
};

TEST_F(GeneratedContentTest, EveryArmatureBuildsAndEveryMovementEnds) {
    struct Export {
        const char *image, *plist, *config, *name;
    };
    // The name is what Armature::create looks up, and it cannot be derived from the file names:
    // zhansha1.xml registers "zhansha", and middle-1 takes its atlas from middle-10.
    const Export exports[] = {
        {"armature/logo-Animation.pvr.ccz", "armature/logo-Animation.plist", "armature/logo-Animation.xml",
         "logo-Animation"},
        {"Images/Scene/GameLayer/zhansha1.png", "Images/Scene/GameLayer/zhansha1.plist",
         "Images/Scene/GameLayer/zhansha1.xml", "zhansha"},
        {"Images/Scene/GameLayer/wave0.png", "Images/Scene/GameLayer/wave0.plist",
         "Images/Scene/GameLayer/wave.ExportJson", "wave"},
        {"Images/Scene/GameLayer/lanpao0.png", "Images/Scene/GameLayer/lanpao0.plist",
         "Images/Scene/GameLayer/lanpao.ExportJson", "lanpao"},
        {"Images/Scene/GameLayer/zipao0.png", "Images/Scene/GameLayer/zipao0.plist",
         "Images/Scene/GameLayer/zipao.ExportJson", "zipao"},
        {"Images/Scene/GameLayer/djs.png", "Images/Scene/GameLayer/djs.plist", "Images/Scene/GameLayer/djs.xml", "djs"},
        {"Images/Scene/GameLayer/middle-10.png", "Images/Scene/GameLayer/middle-10.plist",
         "Images/Scene/GameLayer/middle-1.ExportJson", "middle-1"},
    };
    // Declared outside the loop so that the check at the end covers the loading and playing of all
    // the exports.
    LogCapture logs;
    for (const auto& e : exports) {
        ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(e.image, e.plist, e.config)) << e.config;
        Armature* a = Armature::create(e.name);
        ASSERT_TRUE(a) << e.name;
        EXPECT_GT(a->getContentSize().width, 0) << e.name;
        ASSERT_GT(a->getAnimation()->getMovementCount(), 0) << e.name;
        scene()->addChild(a);
        for (int m = 0; m < a->getAnimation()->getMovementCount(); ++m) {
            int ends = 0;
            // The callback holds a reference to this pass's counter, so it has to be set again for
            // each movement, before play starts.
            a->getAnimation()->setMovementEventCallFunc([&](Armature*, MovementEventType t, const std::string&) {
                // Any event but START counts as an end, so the test does not depend on which kind
                // of end a movement reports.
                if (t != MovementEventType::START) ++ends;
            });
            a->getAnimation()->playWithIndex(m);
            // Ten seconds at 60 frames per second is the limit for a movement to report its first
            // end.
            frames(60 * 10);
            EXPECT_GT(ends, 0) << e.name << " movement " << a->getAnimation()->getMovementName(m);
        }
        a->removeFromParent();
    }
    // Every display frame was found in its atlas.
    EXPECT_EQ(logs.countContaining("is not loaded"), 0u);
}

// The battle swaps its background when the stage wave completes and removes
// the wave in the same frame: the wave's water must then cover the whole
// playfield, on every window shape from 21:9 to a tall 9:16 one.
TEST_F(GeneratedContentTest, TheStageWaveCoversThePlayfieldWhenItCompletes) {
    ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo("Images/Scene/GameLayer/wave0.png",
                                                                        "Images/Scene/GameLayer/wave0.plist",
                                                                        "Images/Scene/GameLayer/wave.ExportJson"));
    // The playfield stays 960 wide, so the shape alone sets the height: 16:9 gives 540 and 9:16
    // gives 1707. The height moves the wave and sets the upper bound of the check; the view itself
    // is not resized.
    const float heights[] = {411, 443, 540, 720, 1707}; // 21:9, 20:9, 16:9, 4:3, 9:16
    for (float H : heights) {
        SCOPED_TRACE(::testing::Message() << "visible height " << H);
        Armature* wave = Armature::create("wave");
        ASSERT_TRUE(wave);
        wave->setAnchorPoint(Vec2(0.5f, 0.5f));
        wave->setPosition(480, H / 2); // as the battle places it
        scene()->addChild(wave);
        Rect water; // the body's box when the movement completes
        // Starts at 0 so that a missing bone or sprite fails the opacity check below instead of
        // passing unnoticed.
        int opacity = 0;
        bool completed = false;
        wave->getAnimation()->setMovementEventCallFunc([&](Armature* a, MovementEventType t, const std::string&) {
            // Only the first completion is measured, since that is the moment the battle swaps the
            // background.
            if (t != MovementEventType::COMPLETE || completed) return;
            // Set before the sprite is looked up, so the frame loop ends even when there is
            // nothing to measure.
            completed = true;
            Bone* back = a->getBone("back");
            Sprite* s = back ? back->getDisplaySprite() : nullptr;
            if (!s) return;
            // Measured inside the callback, because the pose at completion is the last one shown.
            // Two opposite corners are taken to world space; min and abs put them in order when a
            // mirrored sprite swaps them, so x from 970 to -10 becomes a box starting at -10 and
            // 980 wide.
            Vec2 lo = s->convertToWorldSpace(Vec2::ZERO);
            Vec2 hi = s->convertToWorldSpace(Vec2(s->getContentSize().width, s->getContentSize().height));
            water = Rect(std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y));
            opacity = s->getDisplayedOpacity();
        });
        wave->getAnimation()->playWithIndex(0);
        // Steps single frames so that playing stops on the completing frame, with the same ten
        // second limit.
        for (int i = 0; i < 60 * 10 && !completed; ++i) frame(1.0f / 60);
        ASSERT_TRUE(completed);
        EXPECT_LE(water.getMinX(), 0.0f);
        EXPECT_GE(water.getMaxX(), 960.0f);
        EXPECT_LE(water.getMinY(), 0.0f);
        EXPECT_GE(water.getMaxY(), H);
        // Covering the field is not enough: translucent water would let the background swap show
        // through.
        EXPECT_EQ(opacity, 255);
        wave->removeFromParent();
    }
}

TEST_F(GeneratedContentTest, EveryParticleFileBuildsAndEmits) {
    const char* files[] = {"Coin_BOSS", "yanhua_lan", "star5", "Diamond_BOSS", "paopao", "SkillBubble01", "Coin_03"};
    for (const char* f : files) {
        ParticleSystem* ps = ParticleSystem::create(std::string("ParticleEffect/") + f + ".plist");
        ASSERT_TRUE(ps) << f;
        scene()->addChild(ps);
        // Half a second has to be enough for the first particle. The count checked next is of all
        // particles emitted so far, so those that have already died still count.
        frames(30);
        EXPECT_GT(ps->getEmitter().emittedCount(), 0) << f;
        ps->removeFromParent();
    }
}

TEST_F(GeneratedContentTest, FontsAndBitmapFontsLoad) {
    LogCapture logs;
    struct Font {
        const char *name, *file;
    };
    for (const Font& f : {Font{"Arial", "fonts/Arial.ttf"}, Font{"Marker Felt", "fonts/MarkerFelt.ttf"},
                          Font{"DroidSansFallback", "fonts/DroidSansFallback.ttf"}}) {
        Label* l = Label::createWithSystemFont("Stage 12", f.name, 20);
        ASSERT_TRUE(l);
        // The label is asked for by font name, so the path's ending proves that the name led to
        // its own file and not to a substitute.
        EXPECT_TRUE(l->getFontFilePath().ends_with(f.file)) << f.name << ": " << l->getFontFilePath();
        EXPECT_GT(l->getContentSize().width, 0);
    }
    EXPECT_EQ(logs.countContaining("no font file"), 0u);
    for (const char* fnt : {"Images/Font/num1.fnt", "Images/Font/num3.fnt", "Images/Font/num4.fnt"}) {
        LabelBMFont* l = LabelBMFont::create("1234567890", fnt);
        ASSERT_TRUE(l) << fnt;
        // Ten digits must give ten glyphs, so a digit absent from the font shows up as a lower
        // count.
        EXPECT_EQ(l->getGlyphs().size(), 10u) << fnt;
    }
}

} // namespace
