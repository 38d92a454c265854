// A window that changes shape while a tutorial step, the phone-credit
// dialog or the offline award is open lays it out again: the step (its
// bubble, OK button, hand and spotlight) and the dialog end where they would
// be had they opened in the new shape, inside the window, and a spotlight
// keeps to the control it points at when the layout moves that control. The
// award's and a gift's text sits inside the picture's frame, clear of the
// take button; the boss's bar and countdown re-centre on the battle and keep
// beside the upgrade screen.
#include "support/HudTestSupport.h"
#include "support/LayoutCheck.h"
#include "support/SpotlightCheck.h"
#include "support/WindowShapes.h"

#include "ui/guide/AwardTakeNode.h"
#include "ui/guide/FreeGiftLayer.h"
#include "ui/guide/GuideLayer.h"
#include "ui/guide/HuaFeiChargeLayer.h"
#include "ui/upgrade/MainCannonBattleItem.h"
#include "ui/upgrade/UpgradeLayer.h"
#include "ui/upgrade/UpgradeTabNode.h"

#include "kelp/scene/Layer.h"
#include "kelp/scene/NodeBounds.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace hudtest {
namespace popupresize {

using Shape = testsupport::WindowShape;
using testsupport::describe;
using testsupport::kWindowShapes;

// One visible piece of a pop-up: a description to compare and print, and its box in world
// coordinates. Two layouts are matched by index, so the order in which pieces are collected counts
// as part of the layout. A box of zero size stands for a bare point.
struct Placed {
    std::string what;
    kelp::Rect box;
};

/// What the upgrade screen's first step lights: the main cannon's level button.
const kelp::Node* screenStepControl() {
    // Walks from the open screen to its battle tab to the first shown row, and gives null as soon
    // as one link is missing or the row is of another type. Callers ask again after a resize and
    // assert the result, so they point at the control as it stands then.
    UpgradeLayer* screen = UpgradeLayer::getInstance();
    UpgradeTabNode* tab = screen ? screen->getTabNode(UpgradeLayer::kBattleTab) : nullptr;
    auto* row = tab ? dynamic_cast<MainCannonBattleItem*>(tab->getShownRow(0)) : nullptr;
    return row ? row->getUpgradeItem() : nullptr;
}

// The parameter is the shape the window ends in; the shape it starts from comes from startShape().
// The tests run several scenarios in one body by calling TearDown() and SetUp() themselves.
class PopupResizeTest : public HudTest, public ::testing::WithParamInterface<Shape> {
protected:
    struct Popup {
        // Printed in the failure trace, and also compared as text in the layout test to pick the
        // spotlight checks for two of the entries. Renaming such an entry here without changing
        // the comparison there would drop its check silently.
        const char* name;
        /// Opens it over a fresh battle and returns it.
        std::function<kelp::Node*(PopupResizeTest&)> open;
    };

    // The table is built once and shared by all parameter runs. The lambdas therefore capture
    // nothing and receive the running test as an argument, since each run has its own fixture
    // object.
    static const std::vector<Popup>& popups() {
        static const std::vector<Popup> all = {
            {"the upgrade button's step",
             [](PopupResizeTest& t) -> kelp::Node* {
                 t.layer_->ShowRightLeftBtn();
                 t.layer_->openGuide(true, t.layer_->leftEdgeSpotlight(), 267);
                 return t.guideShown();
             }},
            {"a hint without a spotlight",
             [](PopupResizeTest& t) -> kelp::Node* {
                 t.layer_->openGuide(false, kelp::Rect(), 272);
                 return t.guideShown();
             }},
            {"a note with its OK button",
             [](PopupResizeTest& t) -> kelp::Node* {
                 t.layer_->openGuide(true, kelp::Rect(), 273, true);
                 return t.guideShown();
             }},
            {"the first shot's step",
             [](PopupResizeTest& t) -> kelp::Node* {
                 // This spotlight is a fixed rectangle, not one taken from a control, so the test
                 // compares its layout and its centre but ties it to no node.
                 t.layer_->openGuide(true, kelp::Rect(300.0f, 200.0f, 150.0f, 150.0f), 266);
                 return t.guideShown();
             }},
            {"the upgrade screen's step",
             [](PopupResizeTest& t) -> kelp::Node* {
                 // The guide id is set before the screen opens, because the screen raises its step
                 // on the first frame after that. The step is then fetched through getCurrent(),
                 // as nothing here creates it directly.
                 GameData::sharedGameData()->SetGuideId(2);
                 t.layer_->ShowUpgradeLayer(nullptr);
                 t.frame(); // the screen raises its step on its first frame
                 return GuideLayer::getCurrent();
             }},
            {"the phone-credit dialog",
             [](PopupResizeTest& t) -> kelp::Node* {
                 HuaFeiChargeLayer* d = HuaFeiChargeLayer::create();
                 // A failed create is passed on as null, so the caller's assertion reports it
                 // instead of addChild() being handed a null node.
                 if (d) t.scene_->addChild(d, 10, GameLayer::TAG_CHARGE);
                 return d;
             }},
            {"the offline award", [](PopupResizeTest& t) -> kelp::Node* { return t.openGift(kAwardGift); }},
        };
        return all;
    }

    struct Gift {
        const char* name;
        int type;
        const char* text;
        int tag;
    };
    // The award's text has two lines and the coin gift's has one, so the frame test covers both
    // heights of text.
    static constexpr Gift kAwardGift{"the offline award", FreeGiftLayer::kOfflineAward, "away 10 s\nYou get 4 coins!",
                                     GameLayer::TAG_OFFLINE_AWARD};
    static constexpr Gift kCoinGift{"a coin gift", FreeGiftLayer::kFreeCoins, "You got 1.5K coins!",
                                    GameLayer::TAG_GIFT_DIALOG};

    FreeGiftLayer* openGift(const Gift& g) {
        FreeGiftLayer* d = FreeGiftLayer::create(g.type, g.text, false, 0.0f, layer_);
        if (d) scene_->addChild(d, 0, g.tag);
        return d;
    }

    void battleAt(const Shape& shape) {
        // The window gets its shape before the tutorial is passed and the battle set up, so the
        // battle is prepared in that shape. The assertion below leaves only this function when it
        // fails, which is why each caller checks HasFatalFailure() straight after the call.
        kelp::Director::getInstance()->setFrameSize(shape.width, shape.height);
        pastTutorial();
        ASSERT_NE(quietBattle(), nullptr);
        frame();
    }

    static const Shape& startShape(const Shape& to) {
        // A target named 16:9 starts from the table's first shape and any other target from its
        // second. The start has to differ from the target, or the resize changes nothing and the
        // comparison proves nothing, so check this choice whenever kWindowShapes is reordered.
        return std::string(to.name) == "16:9" ? kWindowShapes[0] : kWindowShapes[1];
    }

    /// What the pop-up draws, in order, with its boxes; the rings and a
    /// gift's take button pulse (their boxes change with time), so nodes
    /// that run an action, or lie in one that does, count by their centre
    /// alone.
    static std::vector<Placed> layoutOf(kelp::Node* popup) {
        std::vector<Placed> out;
        testsupport::walkVisible(popup, [&](kelp::Node* n) {
            // Returning early leaves out just this node, as the callback has no result with which
            // to stop the walk. Nodes without an area have no box worth comparing.
            if (n->getContentSize().width <= 0 || n->getContentSize().height <= 0) return;
            if (dynamic_cast<kelp::Menu*>(n)) return;
            // Menus and plain layers are containers rather than drawn pieces, so they are left
            // out; a LayerColor is kept although it is a layer too.
            if (dynamic_cast<kelp::Layer*>(n) && !dynamic_cast<kelp::LayerColor*>(n)) return;
            // The dynamic type's name depends on the compiler, which does no harm because it is
            // only compared with names from the same run. A label adds its text, so two labels
            // that swapped places do not pass as equal.
            std::string what = typeid(*n).name();
            if (auto* l = dynamic_cast<kelp::Label*>(n)) what += " \"" + l->getString() + "\"";
            kelp::Rect box = kelp::worldBoundingBox(*n);
            // Climbs from the node itself to the last ancestor below the pop-up, so an action on
            // the pop-up's own root does not count. The first running action found shrinks the box
            // to its centre: one spanning 100 to 140 across and 50 to 70 up becomes the point
            // (120, 60).
            for (const kelp::Node* a = n; a && a != popup; a = a->getParent()) {
                if (a->getNumberOfRunningActions() == 0) continue;
                box = kelp::Rect(box.getMidX(), box.getMidY(), 0, 0);
                break;
            }
            out.push_back({what, box});
        });
        return out;
    }

    /// The pop-up's own pieces that must lie in the window: the bubble and
    /// its OK button, the hand, the dialog's controls and field.
    static std::vector<Placed> mustBeOnScreen(kelp::Node* popup) {
        // The pop-up's real type decides which parts are listed; a cast that fails adds nothing.
        std::vector<Placed> out;
        if (auto* g = dynamic_cast<GuideLayer*>(popup)) {
            // A bubble without text is not required to be on screen. With text, the box of its
            // whole visible subtree is taken, so the pieces hanging from the bubble count too.
            if (g->getBubbleNode() && !g->getText().empty())
                out.push_back({"the bubble", kelp::visibleSubtreeBox(*g->getBubbleNode())});
            if (g->getHand()) out.push_back({"the hand", kelp::worldBoundingBox(*g->getHand())});
            // Steps opened with an empty rectangle have no spotlight to check. For the others only
            // the centre must lie in the window, so a spotlight may reach past the edge.
            if (g->getFocusRect().size.width > 0) {
                const kelp::Vec2 c = g->getSpotlightCentre();
                out.push_back({"the spotlight's centre", kelp::Rect(c.x, c.y, 0, 0)});
            }
        }
        if (auto* d = dynamic_cast<FreeGiftLayer*>(popup)) {
            out.push_back({"the take button", kelp::worldBoundingBox(*d->getActionButton())});
            out.push_back({"the close button", kelp::worldBoundingBox(*d->getCloseButton())});
        }
        if (auto* d = dynamic_cast<HuaFeiChargeLayer*>(popup)) {
            // The casts give the three buttons one common pointer type, which the braced list
            // needs for its element type to be deduced.
            for (const kelp::Node* n : {static_cast<const kelp::Node*>(d->getExchangeButton()),
                                        static_cast<const kelp::Node*>(d->getCloseButton()),
                                        static_cast<const kelp::Node*>(d->getOptionButton())})
                out.push_back({"a button", kelp::worldBoundingBox(*n)});
            out.push_back({"the phone field", d->getTrackNodeRect()});
        }
        return out;
    }

    static bool same(const kelp::Rect& a, const kelp::Rect& b) {
        // Compares the lower left corner and the size, each to less than half a unit: 100.0 and
        // 100.4 match, 100.0 and 100.5 do not. For pieces reduced to a point both sizes are zero,
        // so only the centre decides.
        return std::abs(a.getMinX() - b.getMinX()) < 0.5f && std::abs(a.getMinY() - b.getMinY()) < 0.5f &&
               std::abs(a.size.width - b.size.width) < 0.5f && std::abs(a.size.height - b.size.height) < 0.5f;
    }
};

// Each pop-up is opened twice, first directly in the target shape for reference and then in
// another shape that is resized while it is open. The two recorded layouts must agree piece by
// piece.
TEST_P(PopupResizeTest, AnOpenStepOrDialogLaysOutAsIfOpenedInTheNewShape) {
    const Shape& to = GetParam();
    const Shape& from = startShape(to);
    for (const Popup& p : popups()) {
        SCOPED_TRACE(p.name);
        // The framework has already run SetUp() before the body and runs TearDown() after it, so
        // tearing down first keeps the pairs balanced and gives every pass a fresh battle.
        TearDown();
        SetUp();
        battleAt(to);
        if (HasFatalFailure()) return;
        kelp::Node* fresh = p.open(*this);
        ASSERT_NE(fresh, nullptr);
        frame();
        // The layout is copied out as strings and rectangles before the next TearDown(), after
        // which the fresh pointer must no longer be used.
        const std::vector<Placed> want = layoutOf(fresh);

        TearDown();
        SetUp();
        battleAt(from);
        if (HasFatalFailure()) return;
        kelp::Node* popup = p.open(*this);
        ASSERT_NE(popup, nullptr);
        frame();
        // The resize comes while the pop-up is open, and a frame runs before measuring so that the
        // new layout can take effect.
        kelp::Director::getInstance()->setFrameSize(to.width, to.height);
        frame();
        const std::vector<Placed> got = layoutOf(popup);
        // Must stay a fatal check, because the loop below indexes both lists by the same number.
        ASSERT_EQ(want.size(), got.size()) << "the resized pop-up shows other nodes";
        int reported = 0;
        // At most eight differences are printed per pop-up, since one misplaced parent can shift
        // everything under it.
        for (size_t i = 0; i < want.size() && reported < 8; ++i) {
            if (want[i].what == got[i].what && same(want[i].box, got[i].box)) continue;
            ++reported;
            ADD_FAILURE() << want[i].what << " at " << describe(want[i].box) << " opened in this shape, but "
                          << got[i].what << " at " << describe(got[i].box) << " after the resize";
        }

        // Read after the resize, so the limits are those of the new shape.
        const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
        const kelp::Rect window(0, 0, win.width, win.height);
        for (const Placed& part : mustBeOnScreen(popup)) {
            EXPECT_TRUE(part.box.getMinX() >= -0.5f && part.box.getMinY() >= -0.5f &&
                        part.box.getMaxX() <= window.getMaxX() + 0.5f && part.box.getMaxY() <= window.getMaxY() + 0.5f)
                << part.what << " " << describe(part.box) << " is not inside the window " << describe(window);
        }
        // The spotlight is still on its control where the layout put it now.
        if (auto* g = dynamic_cast<GuideLayer*>(popup)) {
            if (std::string(p.name) == "the upgrade button's step") {
                // The expected rectangle is asked for again now; the one handed to openGuide()
                // belonged to the old shape.
                EXPECT_EQ(g->getFocusRect(), layer_->leftEdgeSpotlight());
            }
            if (std::string(p.name) == "the upgrade screen's step") {
                const kelp::Node* control = screenStepControl();
                ASSERT_NE(control, nullptr);
                testsupport::expectSpotlightOn(*g, *control);
            }
        }
    }
}

// Here the resize falls between asking for a step and showing it, so the step has to take its
// place from the control's position at the moment it opens, not at the moment it was requested.
TEST_P(PopupResizeTest, AScreenStepThatWaitedOpensOnItsControlInTheNewShape) {
    const Shape& to = GetParam();
    battleAt(startShape(to));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(layer_->openGiftDialog(12)); // open first: the screen's step waits for it
    frame();
    ASSERT_NE(giftDialog(), nullptr);
    GameData::sharedGameData()->SetGuideId(2);
    layer_->ShowUpgradeLayer(nullptr);
    frame();
    frame();
    ASSERT_NE(UpgradeLayer::getInstance(), nullptr);
    // Without this check the test could pass on a step that was already open during the resize,
    // which is the case the previous test covers.
    EXPECT_EQ(GuideLayer::getCurrent(), nullptr) << "the step did not wait for the dialog";
    kelp::Director::getInstance()->setFrameSize(to.width, to.height);
    frame();
    closePopup(GameLayer::TAG_GIFT_DIALOG);
    frame();
    frame();
    GuideLayer* step = GuideLayer::getCurrent();
    ASSERT_NE(step, nullptr);
    const kelp::Node* control = screenStepControl();
    ASSERT_NE(control, nullptr);
    testsupport::expectSpotlightOn(*step, *control);
}

TEST_P(PopupResizeTest, ThePrizeTickerKeepsUnderTheTopAndClearOfTheBossCountdown) {
    const Shape& to = GetParam();
    // The first pass starts in the target shape, so its later setFrameSize() repeats the same
    // size; the second pass really changes it.
    for (const Shape* start : {&to, &startShape(to)}) {
        SCOPED_TRACE(start == &to ? "opened in this shape" : "after a resize");
        TearDown();
        SetUp();
        battleAt(*start);
        if (HasFatalFailure()) return;
        ASSERT_NE(AwardTakeNode::create(layer_), nullptr);
        layer_->createBoss(22, 51);
        kelp::Director::getInstance()->setFrameSize(to.width, to.height);
        frame();
        AwardTakeNode* ticker = AwardTakeNode::getInstance();
        ASSERT_NE(ticker, nullptr);
        ASSERT_NE(ticker->getBackground(), nullptr);
        const kelp::Rect plate = kelp::worldBoundingBox(*ticker->getBackground());
        const float top = kelp::Director::getInstance()->getVisibleSize().height;
        // The plate's upper edge belongs 114 units below the window's top, whatever the shape: in
        // a window 1000 units high it must end at 886, give or take half a unit.
        EXPECT_NEAR(plate.getMaxY(), top - 114.0f, 0.5f) << describe(plate) << ": not under the stage plate";
        // The cast is unchecked, so the arguments given to createBoss() above must keep producing
        // this type of boss.
        auto* boss = static_cast<Boss13*>(fields().boss);
        ASSERT_NE(boss, nullptr);
        for (const kelp::Node* n : {static_cast<const kelp::Node*>(boss->getCountdownLabel()),
                                    static_cast<const kelp::Node*>(boss->getHpBarBg())}) {
            ASSERT_NE(n, nullptr);
            const kelp::Rect box = kelp::worldBoundingBox(*n);
            EXPECT_FALSE(testsupport::overlap(plate, box)) << describe(plate) << " overlaps " << describe(box);
        }
        ticker->ShowEnd();
    }
}

TEST_P(PopupResizeTest, AnAwardOrGiftDialogsTextSitsInsideItsFrame) {
    const Shape& to = GetParam();
    // Two dialogs, each opened in the target shape and resized into it, make four passes per
    // shape.
    for (const Gift& g : {kAwardGift, kCoinGift}) {
        for (const Shape* start : {&to, &startShape(to)}) {
            SCOPED_TRACE(std::string(g.name) + (start == &to ? ", opened in this shape" : ", after a resize"));
            TearDown();
            SetUp();
            battleAt(*start);
            if (HasFatalFailure()) return;
            FreeGiftLayer* d = openGift(g);
            ASSERT_NE(d, nullptr);
            frame();
            kelp::Director::getInstance()->setFrameSize(to.width, to.height);
            frame();
            ASSERT_NE(d->getPicture(), nullptr);
            ASSERT_NE(d->getTextLabel(), nullptr);
            ASSERT_NE(d->getTextPlate(), nullptr);
            ASSERT_NE(d->getActionButton(), nullptr);
            // The frame is the picture less its rim; the take button counts
            // at its full size (it pulses smaller).
            const float scale = d->getDialogNode()->getScale();
            // The rim is 12 units in the dialog's own measure and shrinks with it. At a scale of
            // 0.5 it is 6 world units, so a picture of 400 by 300 leaves a frame of 388 by 288.
            const float rim = 12.0f * scale;
            const kelp::Rect picture = kelp::worldBoundingBox(*d->getPicture());
            const kelp::Rect frame(picture.getMinX() + rim, picture.getMinY() + rim, picture.size.width - 2 * rim,
                                   picture.size.height - 2 * rim);
            kelp::MenuItem* take = d->getActionButton();
            // The button's position is relative to its parent, hence the conversion through the
            // parent. Its size comes from the content size and the dialog's scale alone, leaving
            // out the button's own changing scale. With content of 200 by 80, a scale of 0.5 and a
            // centre at (300, 100), the rectangle is 100 by 40 from (250, 80).
            const kelp::Vec2 takeAt = take->getParent()->convertToWorldSpace(take->getPosition());
            const kelp::Size takeSize = take->getContentSize() * scale;
            const kelp::Rect button(takeAt.x - takeSize.width / 2, takeAt.y - takeSize.height / 2, takeSize.width,
                                    takeSize.height);
            for (const Placed& part : {Placed{"the text", kelp::worldBoundingBox(*d->getTextLabel())},
                                       Placed{"the text's plate", kelp::worldBoundingBox(*d->getTextPlate())}}) {
                // Two opposite corners are enough, because both the box and the frame are upright
                // rectangles.
                EXPECT_TRUE(frame.containsPoint(part.box.origin) &&
                            frame.containsPoint(kelp::Vec2(part.box.getMaxX(), part.box.getMaxY())))
                    << part.what << " " << describe(part.box) << " is not inside the frame " << describe(frame);
                EXPECT_FALSE(testsupport::overlap(part.box, button))
                    << part.what << " " << describe(part.box) << " lies over the take button " << describe(button);
            }
        }
    }
}

TEST_P(PopupResizeTest, TheBossBarAndCountdownFollowTheWindowOnTheBattleAndBesideTheScreen) {
    const Shape& to = GetParam();
    // World positions of the bar and countdown on the battle, and of the countdown once the
    // upgrade screen is open.
    struct Seen {
        kelp::Vec2 bar, clock, clockOverScreen;
    };
    // Plays one whole scenario and returns what it saw, resizing either on the battle or with the
    // upgrade screen open. It reports through ADD_FAILURE() because the fatal assertions return
    // without a value and cannot be used in a function that returns one.
    auto look = [this](const Shape& start, const Shape& end, bool resizeOverScreen) -> Seen {
        Seen seen;
        TearDown();
        SetUp();
        battleAt(start);
        if (HasFatalFailure()) return seen;
        layer_->createBoss(22, 51);
        frame();
        auto* boss = static_cast<Boss13*>(fields().boss);
        if (!boss || !boss->getCountdownLabel() || !boss->getHpBarBg()) {
            ADD_FAILURE() << "no boss, bar or countdown";
            return seen;
        }
        // The countdown changes parent when the screen opens, so raw positions would not be
        // comparable; world positions are.
        auto worldOf = [](const kelp::Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); };
        if (!resizeOverScreen) kelp::Director::getInstance()->setFrameSize(end.width, end.height);
        frame();
        // When the resize is to come later, these two are still measured in the starting shape.
        seen.bar = worldOf(boss->getHpBarBg());
        seen.clock = worldOf(boss->getCountdownLabel());
        layer_->ShowUpgradeLayer(nullptr);
        frame();
        if (resizeOverScreen) kelp::Director::getInstance()->setFrameSize(end.width, end.height);
        frame();
        frame();
        // Confirms that the countdown was handed to the screen; otherwise the position below would
        // be that of a countdown still on the battle.
        if (boss->getCountdownLabel()->getParent() != UpgradeLayer::getInstance())
            ADD_FAILURE() << "the countdown is not over the screen";
        seen.clockOverScreen = worldOf(boss->getCountdownLabel());
        return seen;
    };
    // The reference run starts and ends in the target shape, so nothing moves it. HasFailure() is
    // checked next, rather than its fatal variant, because the lambda's own reports are not fatal.
    const Seen want = look(to, to, false);
    if (HasFailure()) return;
    const float centre = kelp::Director::getInstance()->getVisibleSize().width / 2;
    EXPECT_NEAR(want.bar.x, centre, 0.5f);
    EXPECT_NEAR(want.clock.x, centre, 0.5f);
    for (bool overScreen : {false, true}) {
        SCOPED_TRACE(overScreen ? "resized over the screen" : "resized on the battle");
        const Seen got = look(startShape(to), to, overScreen);
        // In the pass that resizes over the screen, the bar and battle countdown were recorded
        // before the resize, so comparing them with the reference would be wrong. The countdown
        // over the screen is comparable in both passes.
        if (!overScreen) {
            EXPECT_NEAR(got.bar.x, want.bar.x, 0.5f) << "the boss's bar";
            EXPECT_NEAR(got.bar.y, want.bar.y, 0.5f) << "the boss's bar";
            EXPECT_NEAR(got.clock.x, want.clock.x, 0.5f) << "the countdown on the battle";
            EXPECT_NEAR(got.clock.y, want.clock.y, 0.5f) << "the countdown on the battle";
        }
        EXPECT_NEAR(got.clockOverScreen.x, want.clockOverScreen.x, 0.5f) << "the countdown over the screen";
        EXPECT_NEAR(got.clockOverScreen.y, want.clockOverScreen.y, 0.5f) << "the countdown over the screen";
    }
}

// Runs every test above once per shape. The name function is needed because test names may hold
// only letters, digits and underscores, which a shape name such as 16:9 breaks.
INSTANTIATE_TEST_SUITE_P(WindowShapes, PopupResizeTest, ::testing::ValuesIn(testsupport::kWindowShapes),
                         [](const auto& info) { return testsupport::shapeTestName(info.param); });

} // namespace popupresize
} // namespace hudtest
