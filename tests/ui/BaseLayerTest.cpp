// The layer bases: the Back-key delay, the child slots, the pop-up window
// handlers, exitGame, and the mask and waiting layers' Back and touch rules.
#include "ui/BaseLayer.h"
#include "ui/MaskLayer.h"
#include "ui/WaitingLayer.h"

#include "support/UiTestSupport.h"

#include "kelp/scene/Layer.h"

namespace {

using uitest::UiTest;

// Counts Back presses that arrive through onKeyBackClicked(). The layer below overrides
// keyBackClicked2() instead, so together they cover both places where a subclass can catch the
// key.
class CountingLayer : public BaseLayer {
public:
    static CountingLayer* create() {
        auto* l = new CountingLayer();
        if (l->init()) {
            l->autorelease();
            return l;
        }
        delete l;
        return nullptr;
    }
    void onKeyBackClicked() override { ++backs; }
    int backs = 0;
};

// A subclass that takes Back itself, as the battle layer does.
class TakingLayer : public BaseLayer {
public:
    static TakingLayer* create() {
        auto* l = new TakingLayer();
        l->init();
        l->autorelease();
        return l;
    }
    void keyBackClicked2() override { ++taken; }
    int taken = 0;
};

// A target for the OK selector. It derives from Ref so that its method can be cast to the layer's
// selector type. lastSender is a plain pointer for comparing and holds no reference to the sender.
class Receiver : public kelp::Ref {
public:
    void onOk(kelp::Ref* sender) {
        ++calls;
        lastSender = sender;
    }
    int calls = 0;
    kelp::Ref* lastSender = nullptr;
};

using BaseLayerTest = UiTest;

// The delay counts from when the layer enters the scene. At 0.25 s the press is dropped, not kept
// for later: backs is still 0 then, and the press at 0.35 s brings it to 1 rather than 2.
TEST_F(BaseLayerTest, BackIsIgnoredForTheFirstThreeTenthsOfASecond) {
    CountingLayer* layer = CountingLayer::create();
    scene_->addChild(layer);
    run(0.25f);
    pressBack();
    EXPECT_EQ(layer->backs, 0);
    EXPECT_FALSE(layer->isBackKeyEnabled());
    run(0.1f);
    EXPECT_TRUE(layer->isBackKeyEnabled());
    pressBack();
    EXPECT_EQ(layer->backs, 1);
}

TEST_F(BaseLayerTest, TheDelayAlsoHoldsBackASubclassThatTakesBackItself) {
    TakingLayer* layer = TakingLayer::create();
    scene_->addChild(layer);
    // Five frames are about 0.08 s, well inside the delay; the run below takes the layer to about
    // 0.43 s, past it.
    frame(5);
    pressBack();
    EXPECT_EQ(layer->taken, 0);
    run(0.35f);
    pressBack();
    EXPECT_EQ(layer->taken, 1);
}

TEST_F(BaseLayerTest, TheDefaultBackHandlerLogsAndOtherKeysAreIgnored) {
    BaseLayer* layer = BaseLayer::create();
    scene_->addChild(layer);
    // The layer is past its Back delay before Enter is sent, so the silence comes from the key and
    // not from the delay.
    run(0.4f);
    director()->getEventDispatcher()->dispatchKeyReleased(kelp::KeyCode::KEY_ENTER);
    EXPECT_FALSE(logged("back handle by Base Layer"));
    pressBack();
    EXPECT_EQ(countLogged("back handle by Base Layer"), 1u);
}

// The two slots treat a second request through their tags. After two showWaiting() calls one child
// carries the waiting tag, and one hideWaiting() empties the slot. A second modal layer takes the
// place of the first, which loses its parent.
TEST_F(BaseLayerTest, EachSlotHoldsAtMostOneChildAtZOrderOneHundred) {
    BaseLayer* layer = BaseLayer::create();
    scene_->addChild(layer);
    layer->showWaiting(5, nullptr, nullptr);
    layer->showWaiting(5, nullptr, nullptr);
    EXPECT_TRUE(layer->isShowWaiting());
    size_t waiting = 0;
    for (kelp::Node* child : layer->getChildren())
        if (child->getTag() == BaseLayer::kWaitingTag) ++waiting;
    EXPECT_EQ(waiting, 1u);
    EXPECT_EQ(layer->getChildByTag(BaseLayer::kWaitingTag)->getLocalZOrder(), 100);
    layer->hideWaiting();
    EXPECT_FALSE(layer->isShowWaiting());

    kelp::Layer* first = kelp::Layer::create();
    kelp::Layer* second = kelp::Layer::create();
    layer->showModalLayer(first);
    layer->showModalLayer(second);
    EXPECT_EQ(layer->getChildByTag(BaseLayer::kModalTag), second);
    EXPECT_EQ(first->getParent(), nullptr);
    layer->hideModalLayer();
    EXPECT_FALSE(layer->isShowModalLayer());
}

TEST_F(BaseLayerTest, PopWindowOkPlaysTheClickHidesTheWindowAndCallsTheTarget) {
    // The OK target and selector are protected: a subclass stores them.
    struct PopLayer : BaseLayer {
        // Both halves must match: the selector is a Receiver method cast to a Ref method, so
        // calling it on a target of another type would be undefined behaviour.
        void store(kelp::Ref* t, Selector s) {
            okTarget = t;
            okSelector = s;
        }
    };
    auto* layer = new PopLayer();
    ASSERT_TRUE(layer->init());
    layer->autorelease();
    scene_->addChild(layer);
    kelp::RefPtr<Receiver> receiver(new Receiver());
    // The RefPtr holds its own reference, so giving back the one from new leaves it the sole
    // owner, and the receiver lives until the end of the test.
    receiver->release();
    layer->store(receiver.get(), static_cast<BaseLayer::Selector>(&Receiver::onOk));
    layer->addChild(kelp::Layer::create(), 100, BaseLayer::kPopWindowTag);
    ASSERT_TRUE(layer->isShowPopWindow());

    // The null argument is not passed on: the target gets the layer itself as sender. The click
    // sound is counted from here, one for OK and a second for Cancel further down.
    layer->onPopWindowOkClick(nullptr);
    EXPECT_FALSE(layer->isShowPopWindow());
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_EQ(receiver->lastSender, layer);
    ASSERT_EQ(audio_->count("playEffect"), 1u);
    EXPECT_EQ(audio_->callsTo("playEffect")[0].file, "Sound/ogg/click.ogg");

    // The OK click freed the pop-up tag, so a new window can take it. Cancel hides the window and
    // plays the click too, but leaves the stored target alone: calls stays at 1.
    layer->addChild(kelp::Layer::create(), 100, BaseLayer::kPopWindowTag);
    layer->onPopWindowCancelClick(nullptr);
    EXPECT_FALSE(layer->isShowPopWindow());
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_EQ(audio_->count("playEffect"), 2u);
}

// The layer is in no scene and both arguments are null, so the answer has to come from the modal
// flag alone, without reading the touch or the event.
TEST_F(BaseLayerTest, TouchBeganAnswersTheModalFlag) {
    BaseLayer* layer = BaseLayer::create();
    EXPECT_FALSE(layer->onTouchBegan(nullptr, nullptr));
    layer->setModal();
    EXPECT_TRUE(layer->onTouchBegan(nullptr, nullptr));
}

TEST_F(BaseLayerTest, ExitGameStopsEveryTimerOfTheLayer) {
    BaseLayer* layer = BaseLayer::create();
    scene_->addChild(layer);
    int ticks = 0;
    // An interval of 0 fires once in every frame, so two frames give exactly two ticks.
    layer->schedule([&](float) { ++ticks; }, 0.0f, "count");
    frame(2);
    ASSERT_EQ(ticks, 2);
    layer->exitGame();
    // Thirty frames are 0.5 s, longer than the 0.3 s Back delay. Had the delay's timer outlived
    // exitGame(), Back would be enabled by now, so the check on isBackKeyEnabled() below covers
    // it. A shorter run would let that check pass for the wrong reason.
    frame(30);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(layer->isBackKeyEnabled()); // its own timer went too
}

// The position is left out: a 30 x 40 node placed at (100, 100) still gives a box from (0, 0). A
// null node gives the empty rect.
TEST_F(BaseLayerTest, NodeRectIsTheContentBoxAtTheOrigin) {
    EXPECT_EQ(BaseLayer::getNodeRect(nullptr), kelp::Rect());
    kelp::Node* node = kelp::Node::create();
    node->setContentSize(kelp::Size(30, 40));
    node->setPosition(100, 100);
    EXPECT_EQ(BaseLayer::getNodeRect(node), kelp::Rect(0, 0, 30, 40));
}

TEST_F(BaseLayerTest, InputNodesAreListedUntilCleared) {
    BaseLayer* layer = BaseLayer::create();
    // A null node is not listed, and clearing a list that is already empty leaves it empty.
    layer->addInputNode(nullptr);
    EXPECT_TRUE(layer->getInputNodes().empty());
    layer->clearInputNode();
    EXPECT_TRUE(layer->getInputNodes().empty());
}

using MaskLayerTest = UiTest;

// The callback is a plain function and cannot capture a local, so it leaves its result in this
// global. It outlives a test, so a test that reads it must set it to null first.
kelp::Node* g_touchedParent = nullptr;
void rememberParent(kelp::Node* parent) { g_touchedParent = parent; }

TEST_F(MaskLayerTest, DimsTheWholeScreen) {
    MaskLayer* mask = MaskLayer::create();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getColor(), kelp::Color3B(0, 0, 0));
    EXPECT_EQ(mask->getOpacity(), 150);
    EXPECT_EQ(mask->getContentSize(), director()->getVisibleSize());
}

// No frame runs between adding the mask and pressing Back, so a delay like the one in BaseLayer
// would swallow the press. The count is exact: this one pressBack() call leaves two log lines, and
// the mask keeps its parent.
TEST_F(MaskLayerTest, BackOnAnOpenDialogOnlyLogsAndTheDialogStays) {
    MaskLayer* mask = MaskLayer::create();
    scene_->addChild(mask);
    pressBack(); // no start-up delay
    EXPECT_EQ(countLogged("back handle by Mask Layer"), 2u);
    EXPECT_EQ(mask->getParent(), scene_.get());
}

// Without a callback the mask still claims the touch and logs it. With one set, the callback
// receives the mask's parent, here the scene, and not the mask. Two touches make two log lines.
TEST_F(MaskLayerTest, TouchBeganTellsTheParentAndClaims) {
    MaskLayer* mask = MaskLayer::create();
    scene_->addChild(mask);
    g_touchedParent = nullptr;
    EXPECT_TRUE(mask->onTouchBegan(nullptr, nullptr));
    EXPECT_EQ(g_touchedParent, nullptr);
    mask->SetTouchbackFunc(&rememberParent);
    EXPECT_TRUE(mask->onTouchBegan(nullptr, nullptr));
    EXPECT_EQ(g_touchedParent, scene_.get());
    EXPECT_EQ(countLogged("touch handle by Mask Layer"), 2u);
}

using WaitingLayerTest = UiTest;

TEST_F(WaitingLayerTest, SwallowsTouchesAndAnswersBackWithALogLine) {
    kelp::Layer* below = kelp::Layer::create();
    int belowTouches = 0;
    auto* listener = kelp::EventListenerTouchOneByOne::create();
    // This listener would claim any touch that reached it, so a count of 0 means the waiting
    // layer, one z-order higher, kept the touch from it.
    listener->onTouchBegan = [&](kelp::Touch*, kelp::Event*) {
        ++belowTouches;
        return true;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    scene_->addChild(below, 0);
    WaitingLayer* waiting = WaitingLayer::create();
    ASSERT_NE(waiting, nullptr);
    scene_->addChild(waiting, 1);
    EXPECT_EQ(waiting->getOpacity(), 150);

    director()->getEventDispatcher()->dispatchTouchBegan(0, kelp::Vec2(100, 100));
    director()->getEventDispatcher()->dispatchTouchEnded(0, kelp::Vec2(100, 100));
    EXPECT_EQ(belowTouches, 0);
    EXPECT_TRUE(logged("touch handle by Waiting Layer"));
    pressBack();
    EXPECT_TRUE(logged("back handle by Waiting Layer"));
}

} // namespace
