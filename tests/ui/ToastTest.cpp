// Toasts: where each one sits while they stack, when each one goes, and the
// geometry of one bar.
#include "ui/Qel_toast.h"

#include "support/UiTestSupport.h"

#include "kelp/scene/Scale9Sprite.h"
#include "kelp/ui/Label.h"

namespace {

// Toasts live in a static list shared by all tests. TearDown() empties it before the base fixture
// takes its own state down, so no toast is carried into the next test.
class ToastTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The bar's background frame has to be there before the first show(); one test below
        // removes it again on purpose.
        addFrame("bg_edit.png", 30, 30);
    }
    void TearDown() override {
        Qel_toast::destroyAll();
        UiTest::TearDown();
    }
    // The list runs from oldest to newest, so y(0) is the toast shown first. When that one closes,
    // the indexes move down by one.
    static const std::vector<Qel_toast*>& toasts() { return Qel_toast::getRunningToasts(); }
    static float y(size_t i) { return toasts().at(i)->getPositionY(); }
};

// The slide covers 28 points in 0.2 s, so 6 frames at 60 per second give 14. The later checks fall
// at 0.4 s, 1.9 s and 2.05 s, on either side of the 2 s life, which counts from show() and not
// from the end of the slide.
TEST_F(ToastTest, AToastSlidesUpOneBarAndGoesTwoSecondsAfterItWasShown) {
    Qel_toast::show("hello");
    ASSERT_EQ(toasts().size(), 1u);
    Qel_toast* toast = toasts()[0];
    EXPECT_EQ(toast->getParent(), scene_.get());
    EXPECT_EQ(toast->getLocalZOrder(), 200);
    EXPECT_FLOAT_EQ(toast->getPositionY(), 0.0f);
    frame(6); // 0.1 s: half way
    EXPECT_NEAR(toast->getPositionY(), 14.0f, 0.5f);
    run(0.3f);
    EXPECT_FLOAT_EQ(toast->getPositionY(), 28.0f);
    run(1.5f); // 1.9 s
    EXPECT_EQ(toasts().size(), 1u);
    run(0.15f);
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

// The raise is 30 minus the newest toast's height: 30 - 28 = 2 points at once. Both toasts then
// slide 28, giving 58 and 28.
TEST_F(ToastTest, AToastShownWhileTheLastIsAtRestRaisesItToThirtyBeforeBothSlide) {
    Qel_toast::show("first");
    run(1.0f);
    ASSERT_FLOAT_EQ(y(0), 28.0f);
    Qel_toast::show("second");
    EXPECT_FLOAT_EQ(y(0), 30.0f); // at once
    EXPECT_FLOAT_EQ(y(1), 0.0f);
    run(0.5f);
    EXPECT_FLOAT_EQ(y(0), 58.0f);
    EXPECT_FLOAT_EQ(y(1), 28.0f);

    // The first goes 2 s after its own show, the second 1 s later.
    run(0.55f); // 2.05 s after the first
    // The toast at index 0 is now the second one, 1.05 s old and at rest at 28; another second
    // takes it past its own 2 s.
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_FLOAT_EQ(y(0), 28.0f);
    run(1.0f);
    EXPECT_TRUE(toasts().empty());
}

// The first toast is still at 0, so the raise is the full 30. Its own slide is not cancelled: 28 +
// 30 + 28 = 86, which leaves a gap of 58 instead of the usual 30.
TEST_F(ToastTest, AToastShownInTheSameFrameRaisesTheNewestByThirtyAtOnce) {
    Qel_toast::show("first");
    Qel_toast::show("second");
    EXPECT_FLOAT_EQ(y(0), 30.0f);
    EXPECT_FLOAT_EQ(y(1), 0.0f);
    run(0.5f);
    // The first's own slide, the raise and the second slide all add up.
    EXPECT_FLOAT_EQ(y(0), 86.0f);
    EXPECT_FLOAT_EQ(y(1), 28.0f);
}

// At 31 the first toast gets neither the raise nor the shared slide, so it stays put and the
// second comes to rest only 3 points below it.
TEST_F(ToastTest, ANewestToastAtThirtyOrAboveCausesNoRaise) {
    Qel_toast::show("first");
    run(1.0f);
    toasts()[0]->setPositionY(31.0f);
    Qel_toast::show("second");
    EXPECT_FLOAT_EQ(y(0), 31.0f);
    run(0.5f);
    EXPECT_FLOAT_EQ(y(0), 31.0f);
    EXPECT_FLOAT_EQ(y(1), 28.0f);
}

// Each 0.25 s step outlasts the 0.2 s slide, so every show() finds the newest toast at rest at 28.
// All older toasts move by 2 + 28: the first goes 28, 58, 88 and the second 28, 58. At the end the
// oldest is 1.25 s old, so none has closed yet.
TEST_F(ToastTest, ThreeToastsAFifthOfASecondApartEndUpThirtyApart) {
    for (int i = 0; i < 3; ++i) {
        Qel_toast::show("toast");
        run(0.25f);
    }
    run(0.5f);
    EXPECT_FLOAT_EQ(y(2), 28.0f);
    EXPECT_FLOAT_EQ(y(1) - y(2), 30.0f);
    EXPECT_FLOAT_EQ(y(0) - y(1), 30.0f);
}

TEST_F(ToastTest, TheBarIsCentredAboveTheMiddleWithItsTextOnIt) {
    Qel_toast::show("text");
    ASSERT_EQ(toasts().size(), 1u);
    const kelp::Size win = director()->getVisibleSize();
    auto* bar = dynamic_cast<kelp::Scale9Sprite*>(toasts()[0]->getChildByTag(Qel_toast::kBackgroundTag));
    ASSERT_NE(bar, nullptr);
    const float barWidth = win.width * 0.5f + 80;
    EXPECT_EQ(bar->getContentSize(), kelp::Size(barWidth, 28));
    // The anchor is the middle of the top edge, so the bar hangs down from its position: from 100
    // points above the middle of the window to 72, before the toast slides.
    EXPECT_EQ(bar->getAnchorPoint(), kelp::Vec2(0.5f, 1.0f));
    EXPECT_EQ(bar->getPosition(), kelp::Vec2(win.width * 0.5f, win.height * 0.5f + 100));
    EXPECT_EQ(bar->getOpacity(), 100);
    ASSERT_EQ(bar->getChildrenCount(), 1u);
    auto* label = dynamic_cast<kelp::Label*>(bar->getChildren()[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "text");
    EXPECT_EQ(label->getSystemFontName(), "DroidSansFallback");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 16);
    EXPECT_EQ(label->getAnchorPoint(), kelp::Vec2(0.5f, 0.0f));
    EXPECT_EQ(label->getPosition(), kelp::Vec2(barWidth * 0.5f, 4));
}

TEST_F(ToastTest, WithoutTheBarFrameTheTextStillShows) {
    kelp::SpriteFrameCache::getInstance()->removeSpriteFrameByName("bg_edit.png");
    Qel_toast::show("text");
    ASSERT_EQ(toasts().size(), 1u);
    // Fetched as a plain node, since the point is that something still carries the background tag
    // and holds the label.
    kelp::Node* bar = toasts()[0]->getChildByTag(Qel_toast::kBackgroundTag);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getChildrenCount(), 1u);
}

TEST_F(ToastTest, NullTextOrNoRunningSceneShowsNothing) {
    Qel_toast::show(nullptr);
    Qel_toast::show(nullptr, 3);
    EXPECT_TRUE(toasts().empty());
    // After the reset there is no running scene to add a toast to, so show() must leave the list
    // empty as well.
    director()->reset();
    Qel_toast::show("nobody sees this");
    EXPECT_TRUE(toasts().empty());
}

TEST_F(ToastTest, DestroyAllRemovesEveryToastAtOnce) {
    Qel_toast::show("a");
    Qel_toast::show("b");
    Qel_toast::destroyAll();
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    run(2.5f); // their close timers went with them
}

} // namespace
