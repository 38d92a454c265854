// The title screen run headless with a fixed frame time: demonstration shoals
// come at once and every 10 s, cross the screen and are deleted only once
// their bodies have left the screen outline; every demonstration path is
// crossed upright; the start button's end of the content and the layer's
// tear-down leave nothing behind.
#include "support/TitleTestSupport.h"

#include "kelp/actions/Action.h"
#include "kelp/renderer/GLProgram.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/ui/Menu.h"

#include <box2d/box2d.h>

#include <map>
#include <set>

using titletest::TitleTest;

namespace {

const kelp::Rect kScreen(0, 0, 960, 540);
/// The screen outline lies 60 points outside the screen; a fish is deleted
/// once all of it has left the outline, so no part of it is within 30 points.
const kelp::Rect kNearScreen(-30, -30, 1020, 600);

/// What the watcher knows of one fish while it lives.
struct Seen {
    bool onScreen = false; ///< its sprite has been wholly inside the screen once
    kelp::Rect lastBox;    ///< its sprite's bounds in the previous frame
    float minHeading = 1e9f, maxHeading = -1e9f;
    bool upright = true; ///< belly down in every frame it moved sideways
};

/// Watches the title's fish frame by frame: which appeared, where each was
/// last seen, and which were deleted while any part of them was on screen.
class FishWatcher {
public:
    explicit FishWatcher(StartLayer* title) : title_(title) {}

    /// Call after every frame.
    void look() {
        std::set<const BaseFish*> now;
        for (const FishShoal* shoal : title_->getShoals()) {
            shoalsSeen_.insert(shoal);
            for (const BaseFish* f : *shoal) {
                now.insert(f);
                const auto* fish = dynamic_cast<const Fish*>(f);
                ASSERT_NE(fish, nullptr);
                Seen& s = seen_[f];
                if (s.lastBox.size.width == 0) ++created_;
                s.lastBox = fish->getSprite()->getBoundingBox();
                if (kScreen.containsPoint(s.lastBox.origin) &&
                    kScreen.containsPoint(s.lastBox.origin + kelp::Vec2(s.lastBox.size.width, s.lastBox.size.height)))
                    s.onScreen = true;
                s.minHeading = std::min(s.minHeading, fish->getHeading());
                s.maxHeading = std::max(s.maxHeading, fish->getHeading());
                // Frames face left, belly up: heading left (|h| < 90) must flip,
                // heading right (|h| > 90) must not.
                const float h = fish->getHeading();
                const bool flipped = fish->getSprite()->isFlippedY();
                if ((std::abs(h) < 80 && !flipped) || (std::abs(h) > 100 && flipped)) {
                    if (s.upright)
                        ADD_FAILURE() << "heading " << h << " flipped " << flipped << " at " << s.lastBox.origin.x
                                      << "," << s.lastBox.origin.y;
                    s.upright = false;
                }
                EXPECT_FLOAT_EQ(fish->getSprite()->getRotation(), h);
            }
        }
        for (auto it = seen_.begin(); it != seen_.end();) {
            if (now.count(it->first)) {
                ++it;
                continue;
            }
            // Deleted in this frame: it must have been out of sight.
            const Seen& s = it->second;
            EXPECT_FALSE(s.lastBox.intersectsRect(kNearScreen))
                << "a fish was deleted on screen at " << s.lastBox.origin.x << "," << s.lastBox.origin.y;
            EXPECT_TRUE(s.onScreen) << "a fish was deleted without ever crossing the screen";
            EXPECT_TRUE(s.upright) << "a fish swam belly up";
            if (s.maxHeading > 100) ++wentRight_;
            if (s.minHeading < 80 && s.minHeading > -80) ++wentLeft_;
            ++deleted_;
            it = seen_.erase(it);
        }
    }

    int created() const { return created_; }
    int deleted() const { return deleted_; }
    size_t alive() const { return seen_.size(); }
    size_t shoalsSeen() const { return shoalsSeen_.size(); }
    int wentLeft() const { return wentLeft_; }
    int wentRight() const { return wentRight_; }

private:
    StartLayer* title_;
    std::map<const BaseFish*, Seen> seen_;
    std::set<const FishShoal*> shoalsSeen_;
    int created_ = 0, deleted_ = 0, wentLeft_ = 0, wentRight_ = 0;
};

size_t liveFish(const StartLayer* title) {
    size_t n = 0;
    for (const FishShoal* shoal : title->getShoals()) n += shoal->size();
    return n;
}

} // namespace

TEST_F(TitleTest, ShoalsComeEveryTenSecondsAndLeaveOffScreen) {
    StartLayer* title = showTitle();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->getWorld(), nullptr);
    ASSERT_NE(title->getScreenBody(), nullptr);

    // One shoal at once: kind 1, 2 to 4 fish, entering.
    ASSERT_EQ(title->getShoals().size(), 1u);
    const FishShoal* first = title->getShoals().front();
    EXPECT_GE(first->size(), 2u);
    EXPECT_LE(first->size(), 4u);
    for (const BaseFish* f : *first) {
        EXPECT_EQ(f->getFishKind(), 1);
        EXPECT_EQ(f->getShoalRef(), first);
        EXPECT_TRUE(static_cast<const Fish*>(f)->isTitleFish());
    }

    FishWatcher watcher(title);
    watcher.look();
    int framesWithFish = 0;
    std::vector<size_t> shoalCounts;
    // 30 s of shoals, then the timer stops and the sea must empty by itself.
    for (int i = 1; i <= 30 * 60; ++i) {
        frame();
        watcher.look();
        if (i % 600 == 300) shoalCounts.push_back(watcher.shoalsSeen());
        if (liveFish(title) > 0) ++framesWithFish;
    }
    EXPECT_EQ(shoalCounts, (std::vector<size_t>{1, 2, 3})); // at 5 s, 15 s and 25 s
    EXPECT_GT(watcher.deleted(), 0);                        // the first shoals have crossed already
    title->unschedule(&StartLayer::createFish);
    for (int i = 0; i < 60 * 60 && liveFish(title) > 0; ++i) {
        frame();
        watcher.look();
    }
    EXPECT_EQ(liveFish(title), 0u);
    EXPECT_TRUE(title->getShoals().empty()); // empty shoals go with their last fish
    EXPECT_EQ(watcher.alive(), 0u);
    EXPECT_EQ(watcher.deleted(), watcher.created());
    EXPECT_GE(watcher.shoalsSeen(), 4u); // 0, 10, 20 and 30 s
    EXPECT_EQ(framesWithFish, 30 * 60);  // the sea is never empty while shoals come
    // Only the outline stays in the world.
    EXPECT_EQ(title->getWorld()->GetBodyCount(), 1);
}

TEST_F(TitleTest, EveryDemonstrationPathIsCrossedUpright) {
    StartLayer* title = showTitle();
    ASSERT_NE(title, nullptr);
    title->unschedule(&StartLayer::createFish);
    const int firstShoal = static_cast<int>(liveFish(title));
    for (int p = 0; p <= 13; ++p) title->createShoal(1, p, 3);
    FishWatcher watcher(title);
    for (int i = 0; i < 60 * 60 && liveFish(title) > 0; ++i) {
        frame();
        watcher.look();
    }
    EXPECT_EQ(liveFish(title), 0u);
    EXPECT_EQ(watcher.created(), firstShoal + 14 * 3);
    EXPECT_EQ(watcher.deleted(), watcher.created());
    EXPECT_GT(watcher.wentLeft(), 10);
    EXPECT_GT(watcher.wentRight(), 10);
}

TEST_F(TitleTest, MissingKindOrPathSpawnsNothing) {
    StartLayer* title = showTitle();
    ASSERT_NE(title, nullptr);
    const size_t before = title->getShoals().size();
    clearLog();
    title->createShoal(1, 99, 3);
    title->createShoal(77, 3, 3);
    EXPECT_EQ(title->getShoals().size(), before);
    EXPECT_TRUE(logged("fish 1 with path 99 not exists"));
    EXPECT_TRUE(logged("fish 77 with path 3 not exists"));
}

TEST_F(TitleTest, ShoalFormationUsesTheGrid) {
    StartLayer* title = showTitle();
    ASSERT_NE(title, nullptr);
    title->createShoal(1, 0, 4);
    const FishShoal* shoal = title->getShoals().back();
    ASSERT_EQ(shoal->size(), 4u);
    const FishInfo* info = FishInfoCache::sharedFishInfoCache()->getFishInfoById(1);
    std::set<std::pair<int, int>> places;
    for (const BaseFish* f : *shoal) {
        places.insert({f->getOffsetX(), f->getOffsetY()});
        EXPECT_TRUE(f->getOffsetX() == 0 || std::abs(f->getOffsetX()) == static_cast<int>(info->offsetx));
        EXPECT_TRUE(f->getOffsetY() == 0 || std::abs(f->getOffsetY()) == static_cast<int>(info->offsety));
        EXPECT_EQ(f->getFishStatus(), FISH_ENTERING);
        EXPECT_NE(f->getPhysicsBody(), nullptr);
    }
    EXPECT_EQ(shoal->front()->getOffsetX(), 0); // the centre first
    EXPECT_EQ(shoal->front()->getOffsetY(), 0);
    EXPECT_EQ(places.size(), 4u);
}

TEST_F(TitleTest, FishSpeedUpOnEnteringAndSettleOnTheScreen) {
    StartLayer* title = showTitle();
    ASSERT_NE(title, nullptr);
    const auto* fish = static_cast<const Fish*>(title->getShoals().front()->front());
    EXPECT_FLOAT_EQ(fish->getPathSpeedAction()->getSpeed(), 10.0f);
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(fish->getFishStatus(), FISH_SWIMMING);
    const float kindSpeed = FishInfoCache::sharedFishInfoCache()->getFishInfoById(1)->speed;
    EXPECT_FLOAT_EQ(fish->getPathSpeedAction()->getSpeed(), kindSpeed);
}

TEST_F(TitleTest, TitleDecorationsAndButtons) {
    StartLayer* title = showTitle();
    ASSERT_NE(title, nullptr);
    kelp::SpriteFrameCache* frames = kelp::SpriteFrameCache::getInstance();
    ASSERT_NE(frames->getSpriteFrameByName("logo.png"), nullptr);
    bool logo = false, background = false;
    for (kelp::Node* child : title->getChildren()) {
        auto* sprite = dynamic_cast<kelp::Sprite*>(child);
        if (sprite && sprite->isFrameDisplayed(frames->getSpriteFrameByName("logo.png"))) {
            logo = true;
            EXPECT_EQ(sprite->getLocalZOrder(), 3);
        }
        for (kelp::Node* inner : child->getChildren()) {
            if (child->getLocalZOrder() == 1 && dynamic_cast<kelp::Sprite*>(inner) && inner->getGLProgram()) {
                background = true;
                // Covers the 16:9 design area of a 16:9 window.
                EXPECT_NEAR(inner->getScale(), 1.0f, 1e-5f);
                EXPECT_GE(inner->getBoundingBox().size.width, 960.0f);
            }
        }
    }
    EXPECT_TRUE(logo);
    EXPECT_TRUE(background);
    ASSERT_NE(title->getStartMenu(), nullptr);
    EXPECT_EQ(title->getStartMenu()->getLocalZOrder(), StartLayer::kStartMenuZ);
    // No host offers more games here: only the start menu is a menu.
    int menus = 0;
    for (kelp::Node* child : title->getChildren())
        if (dynamic_cast<kelp::Menu*>(child)) ++menus;
    EXPECT_EQ(menus, 1);
}

TEST_F(TitleTest, EndOfTheContentAndTearDown) {
    StartLayer* title = showTitle();
    ASSERT_NE(title, nullptr);
    for (int i = 0; i < 120; ++i) frame();
    ASSERT_FALSE(title->getShoals().empty());
    const int key = static_cast<int>(title->getID());
    ASSERT_NE(SpriteCache::sharedSpriteCache()->getFactory(key), nullptr);

    title->endTitleContent();
    EXPECT_TRUE(title->getShoals().empty());
    EXPECT_EQ(title->getWorld(), nullptr);
    EXPECT_EQ(title->getScreenBody(), nullptr);
    EXPECT_FALSE(title->isScheduled(&StartLayer::createFish));
    EXPECT_FALSE(title->isScheduled(&StartLayer::gameUpdate));
    for (int i = 0; i < 700; ++i) frame(); // past the next 10 s tick: nothing comes back
    EXPECT_TRUE(title->getShoals().empty());

    clearLog();
    title->removeFromParent();
    frame();
    EXPECT_TRUE(logged("StartLayer dealloc begin"));
    EXPECT_EQ(SpriteCache::sharedSpriteCache()->getFactory(key), nullptr);
    EXPECT_EQ(kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName("logo.png"), nullptr);
}

TEST_F(TitleTest, LeavingTheTitleWithFishAliveFreesThem) {
    StartLayer* title = showTitle();
    ASSERT_NE(title, nullptr);
    for (int i = 0; i < 120; ++i) frame();
    ASSERT_FALSE(title->getShoals().empty());
    title->removeFromParent(); // the game ends on the title screen
    frame();                   // the sanitizer build checks nothing leaks
}

TEST_F(TitleTest, WaterCoversEveryWindowShape) {
    struct Case {
        float w, h;
    };
    const Case cases[] = {{1280, 720}, {1024, 768}, {2400, 1080}, {800, 600}, {2000, 800}};
    for (const Case& c : cases) {
        kelp::Director* d = kelp::Director::getInstance();
        d->setFrameSize(c.w, c.h);
        StartLayer* title = showTitle();
        ASSERT_NE(title, nullptr);
        const kelp::Size win = d->getVisibleSize();
        kelp::Sprite* water = nullptr;
        for (kelp::Node* child : title->getChildren())
            for (kelp::Node* inner : child->getChildren())
                if (child->getLocalZOrder() == 1 && inner->getGLProgram()) water = dynamic_cast<kelp::Sprite*>(inner);
        ASSERT_NE(water, nullptr) << c.w << "x" << c.h;
        const kelp::Rect box = water->getBoundingBox();
        EXPECT_LE(box.origin.x, 0.5f) << c.w << "x" << c.h;
        EXPECT_LE(box.origin.y, 0.5f) << c.w << "x" << c.h;
        EXPECT_GE(box.origin.x + box.size.width, win.width - 0.5f) << c.w << "x" << c.h;
        EXPECT_GE(box.origin.y + box.size.height, win.height - 0.5f) << c.w << "x" << c.h;
        EXPECT_TRUE(water->getGLProgram()->wantsBuiltins());
        // The text panel hangs from the top-left corner of any window.
        bool panel = false;
        for (kelp::Node* child : title->getChildren())
            if (child->getLocalZOrder() == 1028 && std::abs(child->getPositionY() - (win.height - 3)) < 1e-3f)
                panel = true;
        EXPECT_TRUE(panel) << c.w << "x" << c.h;
        title->removeFromParent();
        frame();
    }
}
