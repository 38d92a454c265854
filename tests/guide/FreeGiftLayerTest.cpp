// The gift and award dialogs: the self-closing countdown and timer (no click),
// the close button (a click), each kind's take paying exactly once, the exit
// question saving and ending the game, and the dialog's modality.
#include "GuideTestSupport.h"

#include "host/ExitHooks.h"
#include "host/HostBridge.h"
#include "progress/GameData.h"
#include "progress/StageData.h"
#include "support/FakeBattleUi.h"
#include "ui/guide/FreeGiftLayer.h"

#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/MenuItem.h"

#include <optional>

namespace {

using guidetest::GuideTest;

// countExitHook() is a free function without parameters, so its count has to live outside the
// fixture. It carries over from test to test, which is why the test that reads it sets it to 0
// first.
int s_exitHookRuns = 0;
void countExitHook() { ++s_exitHookRuns; }

/// A host that remembers the analytics events.
class EventHost : public NoHost {
public:
    // The vector is borrowed, not owned: it must outlive this host. The fixture passes its own
    // events_ and puts the default backend back in TearDown(), before that member is destroyed.
    explicit EventHost(std::vector<std::string>* events) : events_(events) {}
    // Keeps just the string argument of "onEvent" calls. Calls by other names are dropped, yet
    // they too return true, so the caller gets the same answer for both.
    bool callVoidString(const char* m, const char*, const std::string& arg) override {
        if (std::string(m) == "onEvent") events_->push_back(arg);
        return true;
    }

private:
    std::vector<std::string>* events_;
};

class FreeGiftLayerTest : public GuideTest {
protected:
    void SetUp() override {
        GuideTest::SetUp();
        // The base class has to be set up first, as its ready_ decides whether the backend and
        // hooks are touched; TearDown() tests the same flag so that it undoes only what was done
        // here.
        if (!ready_) return;
        HostBridge::setBackend(std::make_unique<EventHost>(&events_));
        ExitHooks::clear();
    }
    void TearDown() override {
        if (ready_) {
            HostBridge::useDefaultBackend();
            ExitHooks::clear();
        }
        GuideTest::TearDown();
    }

    // Hangs the dialog under tag 3, the tag showing() looks for, and runs one frame. That frame
    // counts towards the dialog's time, so tests that measure seconds must allow for it. A failed
    // create() comes back as null, hence the ASSERT_NE after the calls.
    FreeGiftLayer* open(int kind, const std::string& text = "", bool mustClose = false,
                        float seconds = FreeGiftLayer::kCountdownSeconds) {
        FreeGiftLayer* d = FreeGiftLayer::create(kind, text, mustClose, seconds, &battle_);
        if (d) scene_->addChild(d, 0, 3);
        frame();
        return d;
    }
    bool showing() const { return scene_->getChildByTag(3) != nullptr; }
    /// The centre of a dialog button in window coordinates.
    static kelp::Vec2 centreOf(const kelp::Node* n) {
        const kelp::Size& s = n->getContentSize();
        return n->convertToWorldSpace(kelp::Vec2(s.width / 2, s.height / 2));
    }
    // Compares frame pointers, not names: the sprite must hold the very object the cache returns
    // for that name. A null sprite gives false.
    bool isFrame(kelp::Sprite* s, const char* name) const {
        return s && s->getSpriteFrame() == kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
    size_t clicks() const { return soundsOf("Sound/ogg/click.ogg"); }
    /// Where a node's anchor point lies in the window.
    static kelp::Vec2 worldOf(const kelp::Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }
    /// A node's drawn box in the window.
    static kelp::Rect boxOf(const kelp::Node* n) {
        // The bounding box is in the parent's space, so two opposite corners are converted and the
        // size is taken from their difference; a scaled dialog thus gives its scaled size. Two
        // corners are enough only while no node above is rotated.
        const kelp::Rect b = n->getBoundingBox();
        const kelp::Vec2 lo = n->getParent()->convertToWorldSpace(b.origin);
        const kelp::Vec2 hi = n->getParent()->convertToWorldSpace(kelp::Vec2(b.getMaxX(), b.getMaxY()));
        return kelp::Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    }

    testsupport::FakeBattleUi battle_;
    std::vector<std::string> events_;
};

TEST_F(FreeGiftLayerTest, CountdownShowsThreeTwoOneASecondApartAndClosesWithoutAClick) {
    FreeGiftLayer* d = open(12, "Free coins!", true); // the three-argument form: 3 s
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->getCountdownSprite(), nullptr);
    kelp::Sprite* digits = d->getCountdownSprite();
    EXPECT_TRUE(isFrame(digits, "djs_3.png"));
    EXPECT_EQ(worldOf(digits), kelp::Vec2(visible().width / 2, visible().height / 2));

    // The first frame after creation already ran above.
    run(1.0f - 2 * guidetest::kDt);
    // One frame in open() plus 1 s less two frames makes 1 s less one frame, so the 3 must still
    // stand. The single frame that follows completes the first second and brings the 2.
    EXPECT_TRUE(isFrame(digits, "djs_3.png"));
    frame();
    EXPECT_TRUE(isFrame(digits, "djs_2.png"));
    run(1.0f);
    EXPECT_TRUE(isFrame(digits, "djs_1.png"));
    EXPECT_TRUE(showing());
    // This completes the third second. The digits sprite went into the scene with the dialog, so
    // from here on only showing() is asked and the pointer is left alone.
    run(1.0f);
    EXPECT_FALSE(showing());
    EXPECT_EQ(clicks(), 0u);
    EXPECT_TRUE(battle_.calls.empty()) << "closing by itself pays nothing";
}

TEST_F(FreeGiftLayerTest, TimedDialogClosesAfterItsTimeWithoutAClick) {
    FreeGiftLayer* d = open(12, "", true, 2.9f);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getCountdownSprite(), nullptr) << "only 3 s shows the digits";
    // With the frame from open() a little over 2.8 s have passed, short of 2.9 s; the next 0.15 s
    // carries the clock beyond it. The two runs bracket the closing time without depending on the
    // exact frame.
    run(2.8f);
    EXPECT_TRUE(showing());
    run(0.15f);
    EXPECT_FALSE(showing());
    EXPECT_EQ(clicks(), 0u);
}

TEST_F(FreeGiftLayerTest, CloseButtonClicksAndClosesWithoutPaying) {
    // Read before the dialog exists, so coins paid by opening it would show up as well as coins
    // paid by closing it.
    const BigNumInfo before = GameData::sharedGameData()->GetMyCoin();
    FreeGiftLayer* d = open(12, "", true); // a running countdown stops with it
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->getCloseButton(), nullptr);
    tap(centreOf(d->getCloseButton()));
    frame();
    EXPECT_FALSE(showing());
    EXPECT_EQ(clicks(), 1u);
    EXPECT_FALSE(isBigger(GameData::sharedGameData()->GetMyCoin(), before));
    run(4.0f); // the countdown went with the dialog
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(FreeGiftLayerTest, EachKindsTakePaysExactlyOnce) {
    StageData* stage = StageData::getInstance();
    struct Case {
        int kind;
        std::optional<BigNumInfo> coinAward; ///< set on a free-coin dialog
        BigNumInfo coins;                    ///< paid
        int crystals;                        ///< paid
        // Names of the calls expected on the fake battle. The whole list is compared, so an extra
        // call, a missing one or a changed order fails: kind 13 must start its animation before
        // its guide.
        std::vector<std::string> battleCalls;
    };
    const BigNumInfo box = stage->getStageBoxCoin();
    const BigNumInfo announced{250.0f, 1};
    const BigNumInfo offline{12.5f, 1};
    const Case cases[] = {
        {12, std::nullopt, box, 0, {}},
        {12, announced, announced, 0, {}}, // pays what its text announced
        {13, std::nullopt, {}, 1, {"ShowDiamondFreeAnimation", "ShowDiamondGuide"}},
        {15, std::nullopt, {}, 0, {"ShowSecKillEffect"}},
        {1001, std::nullopt, offline, 0, {"ShowGetOfflineAwardGuide"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        freshStore();
        // The fake battle and the event list belong to the fixture and outlast a pass of the loop,
        // so what the previous kind left in them has to go first.
        battle_.calls.clear();
        events_.clear();
        GameData* data = GameData::sharedGameData();
        const BigNumInfo coins0 = data->GetMyCoin();
        const int crystals0 = data->GetCrystalNum();

        // Built without open(), because the award and the offline amount must be set before the
        // dialog enters the scene and runs its first frame.
        FreeGiftLayer* d = FreeGiftLayer::create(c.kind, "", false, 0.0f, &battle_);
        ASSERT_NE(d, nullptr);
        if (c.coinAward) d->setCoinAward(*c.coinAward);
        if (c.kind == 1001) d->setOfflineUserdata(offline);
        scene_->addChild(d, 0, 3);
        frame();
        ASSERT_NE(d->getActionButton(), nullptr);
        // Worked out once, while the button is still in the scene; the second tap reuses the point
        // after the first has already taken the gift.
        const kelp::Vec2 at = centreOf(d->getActionButton());
        d->retain(); // kept alive to press it once more after it closed
        tap(at);     // two fast taps: the second lands before the removal shows
        tap(at);
        // Calls the handler directly, past the touch dispatch, so the dialog itself has to refuse
        // a repeated take. The retain() above keeps the object valid for this call.
        d->take(d->getActionButton());
        d->release();
        frame();

        EXPECT_FALSE(showing());
        // The difference is checked in two parts, base exactly and value within 0.001. Kinds that
        // pay no coins expect a default BigNumInfo, so an unchanged wallet must subtract to that
        // base too.
        const BigNumInfo paid = subResult(data->GetMyCoin(), coins0);
        EXPECT_EQ(paid.base, c.coins.base);
        EXPECT_NEAR(paid.value, c.coins.value, 1e-3f);
        EXPECT_EQ(data->GetCrystalNum() - crystals0, c.crystals);
        EXPECT_EQ(battle_.calls, c.battleCalls);
        // Three attempts must leave a single event, for example just "vel_13" for kind 13.
        EXPECT_EQ(events_, (std::vector<std::string>{"vel_" + std::to_string(c.kind)}));
        reopen(); // paid into the store, not only in memory
        // Asks for the shared data again after reopen() instead of using the data pointer fetched
        // before it; coins0 is a copy and stays usable.
        const BigNumInfo stored = subResult(GameData::sharedGameData()->GetMyCoin(), coins0);
        EXPECT_NEAR(stored.value, c.coins.value, 1e-3f);
    }
}

TEST_F(FreeGiftLayerTest, ExitQuestionSavesAndEndsTheGame) {
    s_exitHookRuns = 0;
    ExitHooks::add(&countExitHook);
    FreeGiftLayer* d = open(1000);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->getActionButton(), nullptr);
    // The position checked is that of the button's parent, not of the button: x is fixed at 380
    // while y follows the window, 142 below the middle. A height of 540 would give 270 - 142 =
    // 128.
    EXPECT_EQ(worldOf(d->getActionButton()->getParent()), kelp::Vec2(380, visible().height / 2 - 142));
    // Shows that opening the question ends nothing, so the ending seen below comes from the tap.
    EXPECT_FALSE(director()->isEnding());
    tap(centreOf(d->getActionButton()));
    EXPECT_EQ(s_exitHookRuns, 1) << "the coins are saved before the end";
    EXPECT_TRUE(director()->isEnding());
}

TEST_F(FreeGiftLayerTest, DialogSwallowsEveryTouchAndBackOnlyLogs) {
    auto beneath = addBeneath();
    ASSERT_NE(open(13), nullptr);
    tap(kelp::Vec2(100, 100));
    tap(kelp::Vec2(900, 500));
    EXPECT_EQ(beneath->touches, 0);
    events()->dispatchKeyReleased(kelp::KeyCode::KEY_BACK);
    frame();
    EXPECT_TRUE(showing());
    EXPECT_TRUE(logged("back handle by Mask Layer"));
}

TEST_F(FreeGiftLayerTest, DialogFitsEveryWindowShapeWithThePlateInsideItsFrameAboveTheButton) {
    for (const guidetest::WindowShape& sh : guidetest::kWindowShapes) {
        SCOPED_TRACE(sh.name);
        // The window is shaped before the dialog opens, so this covers the layout made at
        // creation; the next test covers a dialog that is already open.
        setWindow(sh.w, sh.h);
        const kelp::Rect window(0, 0, visible().width, visible().height);
        FreeGiftLayer* d = open(1001, "Welcome back! 2.5K coins");
        ASSERT_NE(d, nullptr);
        kelp::Node* picture = nullptr;
        kelp::Node* plate = nullptr;
        for (kelp::Node* n : d->getDialogNode()->getChildren()) {
            // The first sprite among the children is taken as the picture, and the plate is known
            // only by its z-order of 1028. A change to the order of children or to that number
            // breaks the lookup, not the layout.
            if (dynamic_cast<kelp::Sprite*>(n) && !picture) picture = n;
            if (n->getLocalZOrder() == 1028) plate = n;
        }
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(plate, nullptr);
        const kelp::Rect pic = boxOf(picture);
        // Half a point of slack absorbs rounding from the scaling. Only the picture's height is
        // held to the window here, whereas the buttons must fit with both corners.
        EXPECT_GE(pic.getMinY(), -0.5f);
        EXPECT_LE(pic.getMaxY(), window.getMaxY() + 0.5f);
        for (const kelp::Node* button : {static_cast<const kelp::Node*>(d->getActionButton()),
                                         static_cast<const kelp::Node*>(d->getCloseButton())}) {
            const kelp::Rect b = boxOf(button);
            EXPECT_TRUE(window.containsPoint(b.origin) && window.containsPoint(kelp::Vec2(b.getMaxX(), b.getMaxY())));
        }
        const kelp::Rect take = boxOf(d->getActionButton());
        const kelp::Rect onPlate = boxOf(plate);
        // Y grows upwards, so the plate's lower edge must be at or above the button's upper edge.
        EXPECT_GE(onPlate.getMinY(), take.getMaxY()) << "the plate lies over the take button";
        EXPECT_TRUE(pic.containsPoint(onPlate.origin) &&
                    pic.containsPoint(kelp::Vec2(onPlate.getMaxX(), onPlate.getMaxY())))
            << "the plate is outside the picture's frame";
        // Removes this dialog before the next shape opens its own, since both use tag 3.
        d->close(nullptr);
        frame();
    }
}

TEST_F(FreeGiftLayerTest, AnOpenDialogFollowsTheWindowWhenItChangesShape) {
    FreeGiftLayer* d = open(1001, "Welcome back! 2.5K coins"); // opened at 16:9
    ASSERT_NE(d, nullptr);
    for (const guidetest::WindowShape& sh : guidetest::kWindowShapes) {
        SCOPED_TRACE(sh.name);
        setWindow(sh.w, sh.h);
        // One dialog lives through all the shapes, and it gets this one frame to lay itself out
        // anew after each change.
        frame();
        const kelp::Rect window(0, 0, visible().width, visible().height);
        const kelp::Vec2 centre = worldOf(d->getDialogNode());
        EXPECT_NEAR(centre.x, window.getMidX(), 0.5f);
        EXPECT_NEAR(centre.y, window.getMidY(), 0.5f) << "not low in a tall window";
        for (const kelp::Node* button : {static_cast<const kelp::Node*>(d->getActionButton()),
                                         static_cast<const kelp::Node*>(d->getCloseButton())}) {
            const kelp::Rect b = boxOf(button);
            EXPECT_TRUE(window.containsPoint(b.origin) && window.containsPoint(kelp::Vec2(b.getMaxX(), b.getMaxY())))
                << "clipped";
        }
    }
}

TEST_F(FreeGiftLayerTest, TextPlateOnlyWithText) {
    for (const char* text : {"", "You got 5K coins"}) {
        SCOPED_TRACE(text);
        FreeGiftLayer* d = open(12, text);
        ASSERT_NE(d, nullptr);
        bool found = false;
        for (kelp::Node* n : d->getDialogNode()->getChildren()) {
            if (auto* l = dynamic_cast<kelp::Label*>(n)) {
                // With "" no label may exist at all: an empty label would equal the text, set
                // found to true and fail the check after the loop, which expects false. With "You
                // got 5K coins" a label holding exactly that string is required.
                found = l->getString() == text;
                // Centred, inside the picture, above the take button.
                ASSERT_NE(d->getPicture(), nullptr);
                const kelp::Rect pic = boxOf(d->getPicture());
                const kelp::Vec2 at = worldOf(l);
                EXPECT_FLOAT_EQ(at.x, visible().width / 2);
                EXPECT_TRUE(pic.containsPoint(at));
                EXPECT_GT(at.y, boxOf(d->getActionButton()).getMaxY());
            }
        }
        EXPECT_EQ(found, *text != '\0');
        d->close(nullptr);
        frame();
    }
}

} // namespace
