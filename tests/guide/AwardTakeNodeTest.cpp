// The prize ticker: its message, how far and how long it scrolls, its window
// and plate on the parent, one ticker at a time, and its end.
#include "GuideTestSupport.h"

#include "core/TextUtil.h"
#include "ui/guide/AwardTakeNode.h"

#include "kelp/scene/ClippingNode.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/ui/Label.h"

namespace {

using guidetest::GuideTest;

// The ticker is a single shared instance, so one still running would be handed to the next test by
// create. It is ended here before the base class takes the scene down.
class AwardTakeNodeTest : public GuideTest {
protected:
    void TearDown() override {
        if (AwardTakeNode* t = AwardTakeNode::getInstance()) t->ShowEnd();
        GuideTest::TearDown();
    }
};

// The distance is 20 x characters + 200, so 23 characters give 660 and an empty line still has to
// cross 200. The time drops the fraction: 660 / 50 = 13.2 becomes 13.
TEST_F(AwardTakeNodeTest, ScrollsTwentyPointsACharacterPlusTheWindowAtFiftyASecond) {
    struct Case {
        int characters;
        float distance;
        float seconds;
    };
    const Case cases[] = {
        {20, 600.0f, 12.0f}, {0, 200.0f, 4.0f}, {23, 660.0f, 13.0f}, // 660 / 50 in whole seconds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters);
        EXPECT_EQ(AwardTakeNode::scrollDistance(c.characters), c.distance);
        EXPECT_EQ(AwardTakeNode::scrollSeconds(c.characters), c.seconds);
    }
}

// The second argument is padded with spaces to four places, so 7 becomes three spaces and a 7,
// while 9999 fills the field.
TEST_F(AwardTakeNodeTest, MessageMasksTheNumberBetweenTheTwoTexts) {
    const std::string a = LoadString(311);
    const std::string b = LoadString(312);
    EXPECT_EQ(AwardTakeNode::makeMessage(1, 7), a + "136XXXX   7" + b);
    EXPECT_EQ(AwardTakeNode::makeMessage(6, 9999), a + "182XXXX9999" + b);
    EXPECT_EQ(AwardTakeNode::makeMessage(3, 42), a + "159XXXX  42" + b);
}

TEST_F(AwardTakeNodeTest, LineCrossesTheWindowThenTheTickerEnds) {
    kelp::Node* battle = kelp::Node::create();
    scene_->addChild(battle);
    AwardTakeNode* t = AwardTakeNode::create(battle);
    ASSERT_NE(t, nullptr);
    const float W = visible().width;
    ASSERT_NE(t->getWindow(), nullptr);
    EXPECT_EQ(t->getWindow()->getParent(), battle);
    EXPECT_EQ(t->getWindow()->getLocalZOrder(), 1037);
    // Under the stage plate, which reaches 111 below the window's top.
    EXPECT_EQ(t->getWindow()->getPosition(), kelp::Vec2(W / 2 - 100, visible().height - 149));
    EXPECT_EQ(t->getBackground()->getPosition(), kelp::Vec2(W / 2, visible().height - 129));
    ASSERT_NE(t->getBackground(), nullptr);
    EXPECT_EQ(t->getBackground()->getParent(), battle);
    EXPECT_EQ(t->getBackground()->getContentSize(), kelp::Size(200, 30));
    EXPECT_EQ(t->getLabel()->getString(), t->getMessage());

    const int L = GetUtf8Length(t->getMessage().c_str());
    const float seconds = AwardTakeNode::scrollSeconds(L);
    const float startX = t->getLabel()->getPositionX();
    // Its first letters show in the 200-wide window at once, near its right edge.
    EXPECT_GT(startX, 100.0f);
    EXPECT_LT(startX, 200.0f - 20.0f);
    run(seconds / 2);
    EXPECT_NEAR(t->getLabel()->getPositionX(), startX - AwardTakeNode::scrollDistance(L) / 2, 1.0f);

    // A stage that starts meanwhile gets the running ticker, not a second one.
    EXPECT_EQ(AwardTakeNode::create(battle), t);
    int windows = 0;
    for (kelp::Node* n : battle->getChildren()) windows += dynamic_cast<kelp::ClippingNode*>(n) != nullptr;
    EXPECT_EQ(windows, 1);

    run(seconds / 2 + 0.05f);
    EXPECT_EQ(AwardTakeNode::getInstance(), nullptr);
    EXPECT_EQ(battle->getChildrenCount(), 0u);
    EXPECT_NE(AwardTakeNode::create(battle), nullptr) << "the next stage may start a new one";
}

// The battle is removed without ShowEnd being called. The shared instance must still read as null,
// or a later battle would get a ticker whose parent is gone.
TEST_F(AwardTakeNodeTest, TickerOfAGoneBattleCountsAsEnded) {
    kelp::Node* battle = kelp::Node::create();
    scene_->addChild(battle);
    ASSERT_NE(AwardTakeNode::create(battle), nullptr);
    battle->removeFromParent();
    frame();
    EXPECT_EQ(AwardTakeNode::getInstance(), nullptr);
}

} // namespace
