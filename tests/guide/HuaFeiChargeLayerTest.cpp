// The phone-credit dialog: the keyboard opened and closed by taps (not by
// drags), the move-up when an on-screen keyboard would cover the field, the
// balance shown, the exchange notice, the digits-only field, and the typed
// number kept out of every log line and the save.
#include "GuideTestSupport.h"

#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "progress/GameData.h"
#include "ui/Qel_toast.h"
#include "ui/guide/HuaFeiChargeLayer.h"

#include "kelp/input/IMEDispatcher.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/MenuItem.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using guidetest::GuideTest;

// Fixture for the dialog's tests: touches go through the director's event dispatcher and text
// through the IME dispatcher, so a test drives the layer as a player would and then reads its
// state from getters. The scene starts with no children, and open() adds the dialog to it.
class HuaFeiChargeLayerTest : public GuideTest {
protected:
    // Toasts and the keyboard area are undone while the scene still exists, since the base
    // TearDown drops it and resets the director. The IME dispatcher is a singleton, so an area
    // left set would shift dialogs in later tests. With a skipped SetUp, ready_ is false and there
    // is nothing to undo.
    void TearDown() override {
        if (ready_) {
            Qel_toast::destroyAll();
            kelp::IMEDispatcher::getInstance()->setScreenKeyboardArea(nullptr);
        }
        GuideTest::TearDown();
    }

    // Returns null when creation fails, so callers assert before using it. The frame run after
    // adding lets the dialog enter the running scene before touches are sent.
    HuaFeiChargeLayer* open() {
        HuaFeiChargeLayer* d = HuaFeiChargeLayer::create();
        if (d) scene_->addChild(d, 10);
        frame();
        return d;
    }
    // Read afresh from the track rectangle on each call, because that rectangle moves with the
    // dialog when a keyboard pushes it up.
    kelp::Vec2 fieldCentre(HuaFeiChargeLayer* d) const {
        const kelp::Rect r = d->getTrackNodeRect();
        return kelp::Vec2(r.getMidX(), r.getMidY());
    }
    static kelp::Vec2 centreOf(const kelp::Node* n) {
        const kelp::Size& s = n->getContentSize();
        return n->convertToWorldSpace(kelp::Vec2(s.width / 2, s.height / 2));
    }
    // A move is sent even when both points are equal, so the same helper plays taps and drags.
    void drag(const kelp::Vec2& from, const kelp::Vec2& to) {
        events()->dispatchTouchBegan(0, from);
        events()->dispatchTouchMoved(0, to);
        events()->dispatchTouchEnded(0, to);
    }
    // The whole text arrives as one insert, as a paste would, and goes to whichever field is
    // attached at that moment.
    void type(const std::string& text) {
        kelp::IMEDispatcher::getInstance()->dispatchInsertText(text.data(), text.size());
    }
};

TEST_F(HuaFeiChargeLayerTest, TapsOnTheFieldOpenAndCloseTheKeyboardDragsDoNeither) {
    HuaFeiChargeLayer* d = open();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->getPhoneField(), nullptr);
    kelp::TextFieldTTF* field = d->getPhoneField();
    const kelp::Vec2 in = fieldCentre(d);
    const kelp::Vec2 out(in.x, in.y + 120);

    struct Case {
        const char* name;
        kelp::Vec2 from, to;
        bool attachedBefore, attachedAfter;
    };
    // The tap limit is held per axis, not as a distance: (5, -5) is about 7.1 points long yet
    // still a tap, while (6, 0) is shorter and counts as a drag.
    const Case cases[] = {
        {"tap on the field opens", in, in, false, true},
        {"a wobble of 5 points is still a tap", in, in + kelp::Vec2(5, -5), false, true},
        {"a drag over 5 points on the field does nothing", in, in + kelp::Vec2(6, 0), false, false},
        {"tap elsewhere closes", out, out, true, false},
        {"a drag elsewhere leaves it open", out, out + kelp::Vec2(0, 6), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One dialog serves all the cases, so the state the previous case left is overwritten
        // before each gesture.
        if (c.attachedBefore) {
            field->attachWithIME();
        } else {
            field->detachWithIME();
        }
        drag(c.from, c.to);
        EXPECT_EQ(field->isAttachedWithIME(), c.attachedAfter);
    }
}

TEST_F(HuaFeiChargeLayerTest, OnScreenKeyboardMovesTheDialogUpAndBack) {
    // The keyboard covers the lower half of the 960 x 540 visible area, so its top edge is at y =
    // 270.
    kelp::IMEDispatcher::getInstance()->setScreenKeyboardArea([] { return kelp::Rect(0, 0, 960, 270); });
    HuaFeiChargeLayer* d = open();
    ASSERT_NE(d, nullptr);
    // Both positions are taken before the tap, as the tap itself moves the dialog.
    const kelp::Rect before = d->getTrackNodeRect();
    ASSERT_LT(before.getMinY(), 270.0f) << "the field sits where a phone keyboard would cover it";
    const kelp::Vec2 content = d->getContentNode()->getPosition();

    tap(fieldCentre(d));
    ASSERT_TRUE(d->getPhoneField()->isAttachedWithIME());
    // The shift is exactly the covered part: a field whose bottom is at 200 would rise by 70, and
    // its bottom then rests on the keyboard's top edge.
    EXPECT_FLOAT_EQ(d->getKeyboardShift(), 270.0f - before.getMinY());
    EXPECT_FLOAT_EQ(d->getTrackNodeRect().getMinY(), 270.0f);
    EXPECT_FLOAT_EQ(d->getContentNode()->getPositionY(), content.y + d->getKeyboardShift());

    tap(kelp::Vec2(50, 500)); // elsewhere: the keyboard closes, the dialog comes back
    EXPECT_FALSE(d->getPhoneField()->isAttachedWithIME());
    EXPECT_EQ(d->getKeyboardShift(), 0.0f);
    EXPECT_EQ(d->getContentNode()->getPosition(), content);
}

TEST_F(HuaFeiChargeLayerTest, DialogFitsEveryWindowShape) {
    for (const guidetest::WindowShape& sh : guidetest::kWindowShapes) {
        SCOPED_TRACE(sh.name);
        // The size is set before the dialog is created, so each shape is laid out anew. The
        // visible width stays 960: a 1200 x 540 window gives a visible height of 432, a 540 x 960
        // one about 1707.
        setWindow(sh.w, sh.h);
        const kelp::Rect window(0, 0, visible().width, visible().height);
        HuaFeiChargeLayer* d = open();
        ASSERT_NE(d, nullptr);
        // Every control and the note's line lie on screen.
        for (const kelp::Node* n : {static_cast<const kelp::Node*>(d->getExchangeButton()),
                                    static_cast<const kelp::Node*>(d->getCloseButton()),
                                    static_cast<const kelp::Node*>(d->getOptionButton())}) {
            EXPECT_TRUE(window.containsPoint(centreOf(n)));
        }
        const kelp::Rect field = d->getTrackNodeRect();
        EXPECT_GE(field.getMinY(), 0.0f);
        EXPECT_LE(field.getMaxY(), window.getMaxY());
        // The point is in the content node's own coordinates and is converted, so any offset of
        // that node counts.
        EXPECT_GE(d->getContentNode()->convertToWorldSpace(kelp::Vec2(480, 112)).y, 0.0f) << "the note is cut off";
        // The field drawn is the field tapped.
        tap(fieldCentre(d));
        EXPECT_TRUE(d->getPhoneField()->isAttachedWithIME());
        // Ten points above the field's top edge is already elsewhere and closes the keyboard. The
        // rectangle read before the first tap still holds, because no on-screen keyboard area is
        // set here and the dialog has not moved.
        tap(kelp::Vec2(field.getMidX(), field.getMaxY() + 10));
        EXPECT_FALSE(d->getPhoneField()->isAttachedWithIME());
        // Removed before the next shape, or the old dialog would stay in the scene and could take
        // the touches meant for the new one.
        d->removeFromParent();
        frame();
    }
}

// No keyboard area is set in this test, so attaching the field must leave the content node exactly
// where it was.
TEST_F(HuaFeiChargeLayerTest, DesktopKeyboardMovesNothing) {
    HuaFeiChargeLayer* d = open();
    ASSERT_NE(d, nullptr);
    const kelp::Vec2 content = d->getContentNode()->getPosition();
    tap(fieldCentre(d));
    EXPECT_TRUE(d->getPhoneField()->isAttachedWithIME());
    EXPECT_EQ(d->getContentNode()->getPosition(), content);
}

TEST_F(HuaFeiChargeLayerTest, BalanceShowsTwoDecimals) {
    struct Case {
        std::vector<float> raises;
        const char* shown;
    };
    // In the last case 94 + 1 would make 95, but the total stops at 94.5.
    const Case cases[] = {
        {{}, "0.00"}, {{0.5f}, "0.50"}, {{94.0f, 1.0f}, "94.50"}, // capped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // A new store for each case keeps the raises of one from adding to the next.
        freshStore();
        for (float v : c.raises) GameData::sharedGameData()->AddTotalMoney(v);
        HuaFeiChargeLayer* d = open();
        ASSERT_NE(d, nullptr);
        ASSERT_NE(d->getBalanceLabel(), nullptr);
        EXPECT_EQ(d->getBalanceLabel()->getString(), c.shown);
        d->removeFromParent();
        frame();
    }
}

TEST_F(HuaFeiChargeLayerTest, ExchangeOnlyShowsItsNotice) {
    // A balance above zero lets the check further down notice if the exchange took anything from
    // it.
    GameData::sharedGameData()->AddTotalMoney(5.0f);
    HuaFeiChargeLayer* d = open();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->getExchangeButton(), nullptr);
    tap(centreOf(d->getExchangeButton()));
    ASSERT_EQ(Qel_toast::getRunningToasts().size(), 1u);
    bool found = false;
    // The notice's text is a child of the toast's background bar, not of the toast itself, so the
    // bar is looked up by tag first.
    kelp::Node* bar = Qel_toast::getRunningToasts()[0]->getChildByTag(Qel_toast::kBackgroundTag);
    ASSERT_NE(bar, nullptr);
    for (kelp::Node* n : bar->getChildren()) {
        if (auto* l = dynamic_cast<kelp::Label*>(n)) found = l->getString() == LoadString(299);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(soundsOf("Sound/ogg/click.ogg"), 1u);
    EXPECT_FLOAT_EQ(GameData::sharedGameData()->getTotalMoney(), 5.0f);
    EXPECT_NE(d->getParent(), nullptr) << "the dialog stays";
}

TEST_F(HuaFeiChargeLayerTest, CloseAndOptionButtonsClick) {
    HuaFeiChargeLayer* d = open();
    ASSERT_NE(d, nullptr);
    tap(centreOf(d->getOptionButton()));
    // In the default 960-wide window this is x = 480 - 110 = 370.
    EXPECT_EQ(d->getSelectionMarker()->getPosition(), kelp::Vec2(visible().width / 2 - 110, 306));
    tap(centreOf(d->getCloseButton()));
    frame();
    EXPECT_EQ(soundsOf("Sound/ogg/click.ogg"), 2u);
    // The dialog was the scene's only child, so a count of zero means it has gone; its pointer
    // must not be used past this point.
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(HuaFeiChargeLayerTest, AFocusedFieldShowsABlinkingCaretAfterItsDigits) {
    HuaFeiChargeLayer* d = open();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->getCaret(), nullptr);
    kelp::TextFieldTTF* field = d->getPhoneField();
    frame();
    EXPECT_FALSE(d->isCaretShown()) << "no caret before the field is clicked";
    tap(fieldCentre(d));
    ASSERT_TRUE(field->isAttachedWithIME());
    frame();
    EXPECT_TRUE(d->isCaretShown()) << "a caret at once when clicked";
    // Kept as the reference for the empty field, to be compared once digits have been typed.
    const float emptyX = d->getCaret()->getPositionX();
    EXPECT_NEAR(emptyX, fieldCentre(d).x, 4.0f) << "in the middle of an empty field";
    type("1380");
    frame();
    EXPECT_GT(d->getCaret()->getPositionX(), emptyX + 10.0f) << "after the digits";
    bool hidden = false, shownAgain = false;
    for (int i = 0; i < 70; ++i) {
        frame();
        if (!d->isCaretShown()) hidden = true;
        // Counts only after a hidden frame has been seen, so the caret, shown at the start, has to
        // go and come back within the 70 frames.
        if (hidden && d->isCaretShown()) shownAgain = true;
    }
    EXPECT_TRUE(hidden && shownAgain) << "it blinks";
    field->detachWithIME();
    frame();
    EXPECT_FALSE(d->isCaretShown()) << "gone with the keyboard";
}

TEST_F(HuaFeiChargeLayerTest, FieldTakesDigitsOnlyAtMostEleven) {
    HuaFeiChargeLayer* d = open();
    ASSERT_NE(d, nullptr);
    kelp::TextFieldTTF* field = d->getPhoneField();
    tap(fieldCentre(d));
    ASSERT_TRUE(field->isAttachedWithIME());
    type("138");
    type("abc"); // dropped
    type("+");   // dropped
    type("0a0"); // the digits of a mixed paste stay
    // The field holds 13800 by now, from 138 and the two zeros of the mixed paste. Only six more
    // digits fit, so 138001 is taken from these thirteen and the rest is dropped.
    type("1380013800138");
    EXPECT_EQ(field->getString(), "13800138001");
    kelp::IMEDispatcher::getInstance()->dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), "1380013800");
    // Enter arrives as inserted text like any other key, but ends the input instead of adding a
    // character.
    type("\n"); // Enter closes the keyboard
    EXPECT_FALSE(field->isAttachedWithIME());
}

TEST_F(HuaFeiChargeLayerTest, TypedNumberReachesNoLogAndNoStoredByte) {
    // Eleven digits, the most the field takes, so the number is kept whole and can be searched for
    // as one string.
    const std::string number = "13912345678";
    HuaFeiChargeLayer* d = open();
    ASSERT_NE(d, nullptr);
    tap(fieldCentre(d));
    type(number);
    ASSERT_EQ(d->getPhoneField()->getString(), number);
    // Both buttons are pressed with the number still in the field, so whatever they log or store
    // is covered by the searches below.
    tap(centreOf(d->getExchangeButton()));
    tap(centreOf(d->getCloseButton()));
    frame();
    GameData::sharedGameData()->AddTotalMoney(1.0f); // the store is written after the number was typed
    for (const std::string& line : lines_) EXPECT_EQ(line.find(number), std::string::npos) << line;

    // The store is reopened before its directory is read, and every entry there is searched as raw
    // bytes, whatever its format.
    reopen();
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses round the first iterator keep this from being parsed as a function
        // declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(number), std::string::npos) << entry.path();
    }
}

} // namespace
