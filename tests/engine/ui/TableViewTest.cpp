// Table views: which cells exist, reuse, drag scrolling with deceleration
// and bounce, taps versus drags, clipping of touches, reload behaviour.
#include "kelp/ui/TableView.h"
#include "kelp/app/Director.h"
#include "kelp/app/InputRouter.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/ui/Menu.h"
#include "WidgetTestSupport.h"

using namespace kelp;
using namespace kelp::testing;

namespace {

// The upgrade screen's shape: 416 x 460 at (10, 30), rows of 400 x 82.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    ssize_t count = 20;
    int created = 0;
    std::vector<ssize_t> touched;
    std::vector<ssize_t> recycled;
    int scrolls = 0;
    bool withButtons = false;
    std::vector<ssize_t> pressed;

    Size tableCellSizeForIndex(TableView*, ssize_t) override { return Size(400, 82); }
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t) override {
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            ++created;
            if (withButtons) {
                std::vector<uint8_t> px(400 * 82 * 4, 255);
                auto* item = MenuItemSprite::create(
                    Sprite::createWithTexture(Texture2D::createWithData(px.data(), 400, 82, true)), nullptr,
                    [this, cell](Ref*) { pressed.push_back(cell->getIdx()); });
                item->setPosition(200, 41);
                cell->addChild(Menu::create(item, nullptr));
            }
        }
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
    void tableCellWillRecycle(TableView*, TableViewCell* cell) override { recycled.push_back(cell->getIdx()); }
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
};

class TableViewTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        under_ = Layer::create();
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [this](Touch*, Event*) {
            ++underTouches_;
            return true;
        };
        under_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, under_);
        scene()->addChild(under_, 0);
    }
    TableView* makeTable(ScrollView::Direction dir = ScrollView::Direction::VERTICAL) {
        TableView* t = TableView::create(&rows_, Size(416, 460));
        t->setDirection(dir);
        t->setDelegate(&rows_);
        t->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
        t->setPosition(10, 30);
        scene()->addChild(t, 100);
        t->reloadData();
        return t;
    }
    std::vector<ssize_t> visible(TableView* t) {
        std::vector<ssize_t> out;
        for (auto* c : t->getVisibleCells()) out.push_back(c->getIdx());
        return out;
    }
    static std::vector<ssize_t> range(ssize_t a, ssize_t b) {
        std::vector<ssize_t> v;
        for (ssize_t i = a; i <= b; ++i) v.push_back(i);
        return v;
    }
    // A drag in `steps` moves of `step` each, one per frame.
    void drag(const Vec2& from, const Vec2& step, int steps, bool release = true) {
        touchBegan(from);
        Vec2 p = from;
        for (int i = 0; i < steps; ++i) {
            p += step;
            touchMoved(p);
            frame();
        }
        if (release) touchEnded(p);
    }

    Rows rows_;
    Layer* under_ = nullptr;
    int underTouches_ = 0;
};

TEST_F(TableViewTest, OnlyVisibleCellsExistTopDown) {
    TableView* t = makeTable();
    // 460 / 82: rows 0 to 5 are (partly) in the window.
    EXPECT_EQ(visible(t), range(0, 5));
    EXPECT_EQ(rows_.created, 6);
    EXPECT_EQ(t->getContentSize(), Size(416, 20 * 82));
    // Row 0 at the top of the window: its top edge at 30 + 460.
    TableViewCell* first = t->cellAtIndex(0);
    ASSERT_TRUE(first);
    Vec2 topLeft = first->convertToWorldSpace(Vec2(0, 82));
    EXPECT_TRUE(topLeft.fuzzyEquals(Vec2(10, 490), 1e-3f));
    EXPECT_EQ(t->cellAtIndex(6), nullptr);
}

TEST_F(TableViewTest, ScrolledOutCellsAreReusedNotRebuilt) {
    TableView* t = makeTable();
    Vec2 top = t->getContentOffset();
    t->setContentOffset(top + Vec2(0, 82 * 10)); // rows 10 to 15
    EXPECT_EQ(visible(t), range(10, 15));
    EXPECT_EQ(rows_.created, 6); // all six came from the free list
    EXPECT_EQ(rows_.recycled.size(), 6u);
    t->setContentOffset(top + Vec2(0, 82 * 10 + 41)); // half a row further: rows 10 to 16
    EXPECT_EQ(visible(t), range(10, 16));
    EXPECT_EQ(rows_.created, 7);
    t->setContentOffset(top);
    EXPECT_EQ(visible(t), range(0, 5));
    EXPECT_EQ(rows_.created, 7);
    EXPECT_EQ(t->getFreeCellCount(), 1u);
    // Each visible index shows exactly one cell, inside the container.
    for (auto* c : t->getVisibleCells()) EXPECT_EQ(c->getParent(), t->getContainer());
}

TEST_F(TableViewTest, DraggingScrollsThenGlidesAndStops) {
    TableView* t = makeTable();
    Vec2 start = t->getContentOffset();
    drag(Vec2(200, 200), Vec2(0, 20), 5); // finger up 100: the content follows
    float afterDrag = t->getContentOffset().y;
    EXPECT_NEAR(afterDrag - start.y, 100, 1e-3);
    EXPECT_TRUE(t->isScrolling());
    frames(120);
    float afterGlide = t->getContentOffset().y;
    EXPECT_GT(afterGlide, afterDrag + 50); // it kept going after release
    EXPECT_FALSE(t->isScrolling());
    frames(10);
    EXPECT_FLOAT_EQ(t->getContentOffset().y, afterGlide); // and stopped
    EXPECT_TRUE(rows_.touched.empty());
    EXPECT_GT(rows_.scrolls, 5);
    EXPECT_EQ(underTouches_, 0); // claimed and swallowed
}

TEST_F(TableViewTest, DraggingPastAnEndBouncesBack) {
    TableView* t = makeTable();
    Vec2 top = t->getContentOffset();
    // Pull down at the top: past the range, at half the finger's distance.
    drag(Vec2(200, 300), Vec2(0, -20), 6, false);
    float pulled = top.y - t->getContentOffset().y;
    EXPECT_GT(pulled, 20);
    EXPECT_LT(pulled, 100);
    frames(30); // the finger rests: nothing moves
    touchEnded(Vec2(200, 180));
    frames(30);
    EXPECT_NEAR(t->getContentOffset().y, top.y, 1e-3);
    // Without bounce the content never leaves the range.
    t->setBounceable(false);
    drag(Vec2(200, 300), Vec2(0, -20), 6);
    EXPECT_NEAR(t->getContentOffset().y, top.y, 1e-3);
    // A fling towards the bottom end stops at it.
    t->setBounceable(true);
    drag(Vec2(200, 100), Vec2(0, 60), 6);
    frames(240);
    EXPECT_NEAR(t->getContentOffset().y, t->maxContainerOffset().y, 1e-3);
    EXPECT_EQ(visible(t), range(14, 19));
}

TEST_F(TableViewTest, ATapTouchesTheCellADragDoesNot) {
    TableView* t = makeTable();
    struct Case {
        Vec2 down, up;
        std::vector<ssize_t> touched;
    };
    const Case cases[] = {
        {Vec2(100, 480), Vec2(100, 480), {0}}, // row 0 spans y 408..490
        {Vec2(100, 400), Vec2(100, 400), {1}},
        {Vec2(100, 400), Vec2(104, 403), {1}}, // a wobble under the threshold is still a tap
        {Vec2(100, 400), Vec2(100, 430), {}},  // a drag is not
        {Vec2(420, 400), Vec2(420, 400), {1}}, // rows own their band across the whole window
    };
    for (const auto& c : cases) {
        rows_.touched.clear();
        t->setContentOffset(t->minContainerOffset());
        touchBegan(c.down);
        touchMoved(c.up);
        touchEnded(c.up);
        frames(30);
        EXPECT_EQ(rows_.touched, c.touched) << c.down.x << "," << c.down.y << " -> " << c.up.x << "," << c.up.y;
    }
}

TEST_F(TableViewTest, TouchesOutsideTheWindowAreNotClaimed) {
    makeTable();
    tap(Vec2(5, 200));   // left of the window
    tap(Vec2(200, 495)); // above it
    tap(Vec2(200, 20));  // below it
    EXPECT_EQ(underTouches_, 3);
    EXPECT_TRUE(rows_.touched.empty());
}

TEST_F(TableViewTest, ButtonsInCellsOnlyTakeTouchesInsideTheWindow) {
    rows_.withButtons = true;
    TableView* t = makeTable();
    t->setContentOffset(t->getContentOffset() + Vec2(0, 41)); // row 0 half above the window
    frame();
    tap(Vec2(200, 500)); // on row 0's button, but clipped away
    EXPECT_TRUE(rows_.pressed.empty());
    EXPECT_EQ(underTouches_, 1);
    tap(Vec2(200, 480)); // on the visible half
    EXPECT_EQ(rows_.pressed, std::vector<ssize_t>{0});
}

TEST_F(TableViewTest, ClipsItsContentThroughTheRenderer) {
    makeTable();
    renderer()->setRecording(true);
    frame();
    EXPECT_EQ(renderer()->opsOfKind(NullRenderer::OpKind::BEGIN_STENCIL).size(), 1u);
    EXPECT_EQ(renderer()->opsOfKind(NullRenderer::OpKind::END_CLIP).size(), 1u);
}

TEST_F(TableViewTest, ReloadKeepsTheScrollDistanceFromTheTop) {
    TableView* t = makeTable();
    Vec2 top = t->getContentOffset();
    t->setContentOffset(top + Vec2(0, 164)); // two rows down
    EXPECT_EQ(visible(t).front(), 2);
    rows_.count = 25;
    t->reloadData();
    EXPECT_EQ(visible(t).front(), 2);
    EXPECT_EQ(t->getContentSize().height, 25 * 82);
    rows_.count = 3; // fewer rows than fit: they sit at the top
    t->reloadData();
    EXPECT_EQ(visible(t), range(0, 2));
    TableViewCell* first = t->cellAtIndex(0);
    EXPECT_TRUE(first->convertToWorldSpace(Vec2(0, 82)).fuzzyEquals(Vec2(10, 490), 1e-3f));
    rows_.count = 0;
    t->reloadData();
    EXPECT_TRUE(visible(t).empty());
}

TEST_F(TableViewTest, HorizontalTablesRunLeftToRight) {
    struct Columns : Rows {
        Size tableCellSizeForIndex(TableView*, ssize_t) override { return Size(100, 460); }
    } cols;
    TableView* t = TableView::create(&cols, Size(416, 460));
    t->setDirection(ScrollView::Direction::HORIZONTAL);
    t->setDelegate(&cols);
    t->setPosition(10, 30);
    scene()->addChild(t);
    t->reloadData();
    EXPECT_EQ(t->getVisibleCells().size(), 5u); // 416 / 100
    EXPECT_TRUE(t->cellAtIndex(1)->convertToWorldSpace(Vec2()).fuzzyEquals(Vec2(110, 30), 1e-3f));
    drag(Vec2(300, 200), Vec2(-30, 0), 4);
    frames(120);
    EXPECT_LT(t->getContentOffset().x, -100);
    EXPECT_EQ(t->getContentOffset().y, 0);
}

TEST_F(TableViewTest, ADragStartedOnAButtonScrollsAndPressesNothing) {
    rows_.withButtons = true;
    TableView* t = makeTable();
    struct Case {
        Vec2 step;
        int steps;
        bool pressed;
    };
    // Under the threshold the button keeps the touch; past it the table does.
    for (const Case c : {Case{Vec2(0, 2), 2, true}, Case{Vec2(0, 15), 6, false}, Case{Vec2(0, -12), 6, false}}) {
        rows_.pressed.clear();
        t->setContentOffset(Vec2(0, t->minContainerOffset().y + 200));
        frame();
        const float before = t->getContentOffset().y;
        drag(Vec2(200, 300), c.step, c.steps);
        frames(60);
        EXPECT_EQ(!rows_.pressed.empty(), c.pressed) << c.step.y;
        if (!c.pressed) {
            EXPECT_NE(t->getContentOffset().y, before) << c.step.y;
        }
    }
}

TEST_F(TableViewTest, TheWheelScrollsTheViewUnderThePointerWithinItsEnds) {
    TableView* t = makeTable();
    const float top = t->getContentOffset().y;
    auto wheel = [](const Vec2& at, float lines) {
        MouseWheel w{at, lines};
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kMouseWheelEvent, &w);
    };
    wheel(Vec2(200, 300), -2); // towards the user: the rows below come up
    EXPECT_FLOAT_EQ(t->getContentOffset().y, top + 80);
    wheel(Vec2(200, 300), 5); // back past the top stops at the top
    EXPECT_FLOAT_EQ(t->getContentOffset().y, top);
    wheel(Vec2(700, 300), -2); // outside the window: not this view's
    EXPECT_FLOAT_EQ(t->getContentOffset().y, top);
    wheel(Vec2(200, 300), -1000);
    EXPECT_FLOAT_EQ(t->getContentOffset().y, t->maxContainerOffset().y);
}

} // namespace
