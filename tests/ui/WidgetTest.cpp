// VoButton's caption and press feedback, VoLableTTF's font rules and sizes,
// and the menu helpers.
#include "ui/MenuHelper.h"
#include "ui/VoButton.h"
#include "ui/VoLableTTF.h"

#include "support/UiTestSupport.h"

#include "kelp/actions/Action.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Menu.h"

namespace {

// The frames are 120 by 45 and 20 by 10, far enough apart that a content size tells which image a
// widget carries. The name absent.png is not registered here, and the tests use it for a frame
// that cannot be found.
class WidgetTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addFrame("btn.png", 120, 45);
        addFrame("other.png", 20, 10);
    }
};

TEST_F(WidgetTest, TheCaptionSitsOnTheWholePointMiddleOfTheButton) {
    VoButton* b = VoButton::create("btn.png", "Go", nullptr);
    ASSERT_NE(b, nullptr);
    kelp::Label* caption = b->getTextLabel();
    ASSERT_NE(caption, nullptr);
    // The middle of 120 by 45 is (60, 22.5), and the caption is expected at (60, 22): the half
    // point is dropped. Its dimensions are the full button, so the centred alignments place the
    // text.
    EXPECT_EQ(caption->getPosition(), kelp::Vec2(60, 22));
    EXPECT_EQ(caption->getDimensions(), kelp::Size(120, 45));
    EXPECT_EQ(caption->getSystemFontName(), "Marker Felt");
    EXPECT_FLOAT_EQ(caption->getSystemFontSize(), 28);
    EXPECT_EQ(caption->getHorizontalAlignment(), kelp::TextHAlignment::CENTER);
    EXPECT_EQ(caption->getVerticalAlignment(), kelp::TextVAlignment::CENTER);
    EXPECT_EQ(caption->getLocalZOrder(), 1);
    EXPECT_EQ(b->getBMFontLabel(), nullptr);
    EXPECT_EQ(b->getTextSprite(), nullptr);
}

TEST_F(WidgetTest, OneImageServesAllThreeStates) {
    VoButton* b = VoButton::create("btn.png", nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->getNormalImage(), nullptr);
    // All three states hold the same node. A state change that hid the normal image to show
    // another would therefore leave nothing on screen, which is why visibility is checked after
    // selected().
    EXPECT_EQ(b->getNormalImage(), b->getSelectedImage());
    EXPECT_EQ(b->getNormalImage(), b->getDisabledImage());
    b->selected();
    EXPECT_TRUE(b->getNormalImage()->isVisible());

    VoButton* nine = VoButton::create("btn.png", "", nullptr, true, kelp::Size(300, 66));
    ASSERT_NE(nine, nullptr);
    EXPECT_NE(dynamic_cast<kelp::Scale9Sprite*>(nine->getNormalImage()), nullptr);
    // With the nine-slice flag set, the size passed in decides the button's size instead of the
    // frame's own 120 by 45.
    EXPECT_EQ(nine->getContentSize(), kelp::Size(300, 66));
    // A frame lost with a damaged atlas still gives a button to see and press.
    VoButton* lost = VoButton::create("absent.png", nullptr);
    ASSERT_NE(lost, nullptr);
    auto* shown = dynamic_cast<kelp::Sprite*>(lost->getNormalImage());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getTexture(), kelp::Sprite::createPlaceholder()->getTexture());
}

TEST_F(WidgetTest, PressShrinksTowardsNineTenthsAndReleaseSpringsBack) {
    VoButton* b = VoButton::create("btn.png", nullptr);
    // The button has to be in the scene, because its scale actions advance with the frames that
    // run() plays.
    scene_->addChild(b);
    b->selected();
    ASSERT_NE(b->getActionByTag(VoButton::kPressActionTag), nullptr);
    run(0.6f);
    EXPECT_FLOAT_EQ(b->getScale(), 0.9f);

    // This press starts from 0.9 and is cut off after three frames, so the release meets an
    // unfinished press action. One running action means the release took its place; two would both
    // be writing the scale.
    b->selected();
    frame(3);
    b->unselected(); // replaces the press
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
    run(0.6f);
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
}

TEST_F(WidgetTest, ADisabledButtonNeitherScalesNorChangesState) {
    VoButton* b = VoButton::create("btn.png", nullptr);
    scene_->addChild(b);
    // With the button disabled, selected() must start no action and unselected() must not spring
    // anything back, so the scale is still 1 after the time a full press would have had.
    b->setEnabled(false);
    b->selected();
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    b->unselected();
    run(0.6f);
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
}

TEST_F(WidgetTest, ATapOnTheButtonInAMenuPressesAndActivatesIt) {
    int taps = 0;
    VoButton* b = VoButton::create("btn.png", [&](kelp::Ref* sender) {
        ++taps;
        EXPECT_NE(sender, nullptr);
    });
    b->setPosition(kelp::Vec2(480, 152));
    kelp::Menu* menu = kelp::Menu::create(b, nullptr);
    scene_->addChild(menu);
    frame();
    director()->getEventDispatcher()->dispatchTouchBegan(0, kelp::Vec2(480, 152));
    // This is checked between touch and release, while the button is still held down.
    EXPECT_NE(b->getActionByTag(VoButton::kPressActionTag), nullptr);
    director()->getEventDispatcher()->dispatchTouchEnded(0, kelp::Vec2(480, 152));
    EXPECT_EQ(taps, 1);
    // This tap is 148 points above the button's centre, while half its height is 22.5, so the
    // count stays at 1.
    director()->getEventDispatcher()->dispatchTouchBegan(0, kelp::Vec2(480, 300));
    director()->getEventDispatcher()->dispatchTouchEnded(0, kelp::Vec2(480, 300));
    EXPECT_EQ(taps, 1);
}

// The sound switch of the battle HUD swaps its button's image on every tap:
// the new image is what every state shows, the tap area follows it, and the
// button keeps working.
TEST_F(WidgetTest, ASwappedImageServesEveryStateAndTheTapArea) {
    int taps = 0;
    VoButton* b = VoButton::create("btn.png", [&](kelp::Ref*) { ++taps; });
    ASSERT_NE(b, nullptr);
    b->setPosition(kelp::Vec2(480, 270));
    kelp::Menu* menu = kelp::Menu::create(b, nullptr);
    menu->setPosition(kelp::Vec2(0, 0));
    scene_->addChild(menu);
    frame();
    // Both touches use id 0 and the same point with no frame between them, so the tap completes
    // before the next line reads the count.
    auto tap = [&](float x, float y) {
        director()->getEventDispatcher()->dispatchTouchBegan(0, kelp::Vec2(x, y));
        director()->getEventDispatcher()->dispatchTouchEnded(0, kelp::Vec2(x, y));
    };
    // The point is 50 right of the centre at 480, within the half width of 60.
    tap(530, 270); // inside the 120-wide image
    EXPECT_EQ(taps, 1);

    // With the nine-slice flag off, the empty size does not shrink the button: it takes the new
    // frame's 20 by 10.
    b->setImage("other.png", false, kelp::Size());
    kelp::Node* image = b->getNormalImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(b->getSelectedImage(), image);
    EXPECT_EQ(b->getDisabledImage(), image);
    EXPECT_EQ(b->getContentSize(), kelp::Size(20, 10));
    // The new half width is 10, so a point 50 from the centre now misses. A tap area left at the
    // old size would count a second tap here.
    tap(530, 270); // where the old image was, outside the new one
    EXPECT_EQ(taps, 1);
    // Two points right and one up lies within the new half sizes of 10 and 5.
    tap(482, 271);
    EXPECT_EQ(taps, 2);
    b->selected();
    EXPECT_TRUE(image->isVisible()) << "pressing shows the same image";
    b->unselected();

    // A frame that is missing leaves the button as it was.
    b->setImage("absent.png", false, kelp::Size());
    // The same node as before the call is expected, so a failed swap neither drops nor rebuilds
    // the image, and it leaves a log entry naming the frame.
    EXPECT_EQ(b->getNormalImage(), image);
    EXPECT_TRUE(logged("VoButton::setImage: image absent.png missing"));
}

TEST_F(WidgetTest, LabelsAreLeftTopWithoutDimensionsAndAnchoredInTheMiddle) {
    VoLableTTF* l = VoLableTTF::create("Stage 3", "Arial", 18);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->isSystemFontLabel());
    EXPECT_EQ(l->getHorizontalAlignment(), kelp::TextHAlignment::LEFT);
    EXPECT_EQ(l->getVerticalAlignment(), kelp::TextVAlignment::TOP);
    EXPECT_EQ(l->getDimensions(), kelp::Size(0, 0));
    EXPECT_EQ(l->getAnchorPoint(), kelp::Vec2(0.5f, 0.5f));
    // A null text gives a label with an empty string, not a null label.
    EXPECT_EQ(VoLableTTF::create(nullptr, "Arial", 18)->getString(), "");
}

TEST_F(WidgetTest, WidthAndHeightAreWholePoints) {
    VoLableTTF* l = VoLableTTF::create("x", "Arial", 18);
    l->setContentSize(kelp::Size(10.7f, 5.9f));
    // The fraction is cut off, not rounded: 10.7 gives 10 and 5.9 gives 5, where rounding would
    // give 11 and 6.
    EXPECT_EQ(l->getWidth(), 10);
    EXPECT_EQ(l->getHeight(), 5);
}

TEST_F(WidgetTest, WithSystemFontsOnATrueTypeRequestGetsArialOfTheSameSize) {
    // The flag is static and shared by all labels, and this test depends on it being on. The font
    // path names no usable file, yet creation succeeds because the request turns into a system
    // font label that keeps only the size, 22.
    ASSERT_TRUE(VoLableTTF::_useSysFont);
    VoLableTTF* l = VoLableTTF::create(kelp::TTFConfig("fonts/none.ttf", 22), "hi");
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->isSystemFontLabel());
    EXPECT_EQ(l->getLabelType(), kelp::Label::Type::SYSTEM_FONT);
    EXPECT_EQ(l->getSystemFontName(), "Arial");
    EXPECT_FLOAT_EQ(l->getSystemFontSize(), 22);
}

TEST_F(WidgetTest, TrueTypeLabelsNeedTheirFontFile) {
    // With the flag off, the same request has to load its file, so a missing font gives null
    // instead of a label.
    VoLableTTF::_useSysFont = false;
    EXPECT_EQ(VoLableTTF::create(kelp::TTFConfig("fonts/none.ttf", 22), "hi"), nullptr);
    // The lookup can come back empty on a machine without this font, and the checks that need a
    // real font file are then skipped.
    const std::string arial = kelp::fonts::pathForSystemFont("Arial");
    if (!arial.empty()) {
        VoLableTTF* l = VoLableTTF::create(kelp::TTFConfig(arial, 22), "hi");
        ASSERT_NE(l, nullptr);
        EXPECT_FALSE(l->isSystemFontLabel());
        l->setTextColor(kelp::Color3B(10, 20, 30));
        // A TrueType label stores the colour as its text colour with alpha 255 and leaves the node
        // colour white. A system font label does the reverse.
        EXPECT_EQ(l->getTextColor(), kelp::Color4B(10, 20, 30, 255));
        EXPECT_EQ(l->getColor(), kelp::Color3B(255, 255, 255));
        l->setScale(2.0f);
        // The scale counts: the width is that of the bounding box, which includes the factor 2,
        // cut to a whole number.
        EXPECT_EQ(l->getWidth(), static_cast<int>(l->getBoundingBox().size.width));
    }
    // The flag outlives this test, and other tests here expect system fonts to be on.
    VoLableTTF::_useSysFont = true;
}

TEST_F(WidgetTest, SystemFontLabelsTakeTheColourAsNodeColour) {
    VoLableTTF* l = VoLableTTF::create("x", "Arial", 18);
    l->setTextColor(kelp::Color3B(10, 20, 30));
    EXPECT_EQ(l->getColor(), kelp::Color3B(10, 20, 30));
    EXPECT_EQ(l->getTextColor(), kelp::Color4B::WHITE);
}

TEST_F(WidgetTest, MenuHelpersMakeItemsFromFramesAndSwapTheirImages) {
    int taps = 0;
    kelp::MenuItemSprite* item = createMenuSprite("btn.png", [&](kelp::Ref*) { ++taps; });
    ASSERT_NE(item, nullptr);
    // The helper leaves the selected state empty when it gets one frame, unlike VoButton, which
    // puts its image in all three states.
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getContentSize(), kelp::Size(120, 45));
    item->activate();
    EXPECT_EQ(taps, 1);

    updateSprite(item, "other.png");
    EXPECT_EQ(item->getContentSize(), kelp::Size(20, 10));
    updateSprite(item, "absent.png"); // keeps the image it has
    EXPECT_EQ(item->getContentSize(), kelp::Size(20, 10));

    kelp::MenuItemSprite* nine = createMenuScale9Sprite("btn.png", nullptr, kelp::Size(300, 66));
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->getContentSize(), kelp::Size(300, 66));
    // The given 200 by 50 wins over the frame's own 20 by 10, as it does when the item is created.
    updateScale9Sprite(nine, "other.png", kelp::Size(200, 50));
    EXPECT_EQ(nine->getContentSize(), kelp::Size(200, 50));

    kelp::Sprite* normal = kelp::Sprite::createWithSpriteFrameName("btn.png");
    kelp::Sprite* pressed = kelp::Sprite::createWithSpriteFrameName("other.png");
    kelp::MenuItemSprite* two = createMenuSprite(normal, pressed, nullptr);
    EXPECT_EQ(two->getSelectedImage(), pressed);
}

TEST_F(WidgetTest, NodeOffsetRunsFromTheAnchorToTheNormalisedPoint) {
    kelp::Node* n = kelp::Node::create();
    n->setContentSize(kelp::Size(100, 40));
    n->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
    // The offset is the point minus the anchor, times the size: (1 - 0.5) * 100 = 50 and (1 - 0.5)
    // * 40 = 20.
    EXPECT_EQ(getNodeOffset(n, kelp::Vec2(1, 1)), kelp::Vec2(50, 20));
    EXPECT_EQ(getNodeOffset(n, kelp::Vec2(0, 0.5f)), kelp::Vec2(-50, 0));
    n->setAnchorPoint(kelp::Vec2(0, 1));
    // With the anchor at the top left, the middle lies right and down: (0.5 - 0) * 100 = 50 and
    // (0.5 - 1) * 40 = -20.
    EXPECT_EQ(getNodeOffset(n, kelp::Vec2(0.5f, 0.5f)), kelp::Vec2(50, -20));
}

} // namespace
