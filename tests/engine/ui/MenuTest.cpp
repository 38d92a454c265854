// Menus: which hooks run for each touch sequence, swallowing, enabled and
// visibility rules, image switching of sprite items.
#include "kelp/ui/Menu.h"
#include "kelp/input/EventListener.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/Texture2D.h"
#include "WidgetTestSupport.h"
#include <algorithm>

using namespace kelp;
using namespace kelp::testing;

namespace {

// Makes an opaque white sprite: every byte is 255, so colour and alpha are full in each pixel. The
// sizes are floats cut to int for the texture, so pass whole numbers.
Sprite* box(float w, float h) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 255);
    Texture2D* t = Texture2D::createWithData(px.data(), static_cast<int>(w), static_cast<int>(h), true);
    return Sprite::createWithTexture(t);
}

// Records the hooks the menu drives, as the game's press-feedback button does.
class ProbeItem : public MenuItemSprite {
public:
    // The name and log are set before the item is handed out because every hook and the callback
    // write through log_. The log belongs to the caller and has to outlive the item. The result is
    // autoreleased, so a parent or a RefPtr must take hold of it.
    static ProbeItem* create(const std::string& name, std::vector<std::string>* log) {
        auto* p = new ProbeItem();
        p->name_ = name;
        p->log_ = log;
        // The callback adds "?" when the sender is not this item, so a wrong sender breaks the
        // exact log comparisons. It captures a plain pointer, as the item owns the callback and a
        // counted one would keep the item alive for good.
        p->initWithNormalSprite(box(40, 40), nullptr, nullptr,
                                [p](Ref* sender) { p->log_->push_back("cb " + p->name_ + (sender == p ? "" : "?")); });
        p->autorelease();
        return p;
    }
    void selected() override {
        MenuItemSprite::selected();
        log_->push_back("sel " + name_);
    }
    void unselected() override {
        MenuItemSprite::unselected();
        log_->push_back("unsel " + name_);
    }
    // Logs before calling the base, which runs the callback; the other way round "cb" would come
    // ahead of "act".
    void activate() override {
        log_->push_back("act " + name_);
        MenuItemSprite::activate();
    }

private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

class MenuTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // A layer under the menu that claims whatever reaches it.
        under_ = Layer::create();
        auto* l = EventListenerTouchOneByOne::create();
        // Swallowing and returning true make this listener claim the touch. "under" in the log
        // therefore means the menu let the touch pass, and its absence means the menu took it.
        l->setSwallowTouches(true);
        l->onTouchBegan = [this](Touch*, Event*) {
            log_.push_back("under");
            return true;
        };
        under_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, under_);
        scene()->addChild(under_, 0);
        a_ = ProbeItem::create("A", &log_);
        b_ = ProbeItem::create("B", &log_);
        a_->setPosition(100, 100); // covers 80..120
        b_->setPosition(200, 100); // covers 180..220
        menu_ = Menu::create(a_, b_, nullptr);
        // Drawn above under_, which sits at order 0, so the menu is offered a touch first.
        scene()->addChild(menu_, 1);
        frame();
    }

    // Shared by both items and the layer below, so one list shows the order of events across all
    // of them.
    std::vector<std::string> log_;
    Layer* under_ = nullptr;
    Menu* menu_ = nullptr;
    ProbeItem* a_ = nullptr;
    ProbeItem* b_ = nullptr;
};

// kOnA2 is a second point inside A (80..120 both ways), kOnB is inside B, and kOff misses both.
const Vec2 kOnA(100, 100), kOnA2(115, 90), kOnB(200, 110), kOff(150, 300);

TEST_F(MenuTest, HookOrderForEachTouchSequence) {
    struct Step {
        char phase; // b, m, e, c
        Vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    // Leaving an item unselects it at once, and on release "unsel" comes before "act". In "to the
    // other item", A is let go before B is selected, and B is the one activated. "missed" logs
    // "under" once, since the layer logs only the start of a touch.
    const Case cases[] = {
        {"tap", {{'b', kOnA}, {'e', kOnA}}, {"sel A", "unsel A", "act A", "cb A"}},
        {"move within", {{'b', kOnA}, {'m', kOnA2}, {'e', kOnA2}}, {"sel A", "unsel A", "act A", "cb A"}},
        {"off and back",
         {{'b', kOnA}, {'m', kOff}, {'m', kOnA}, {'e', kOnA}},
         {"sel A", "unsel A", "sel A", "unsel A", "act A", "cb A"}},
        {"to the other item",
         {{'b', kOnA}, {'m', kOnB}, {'e', kOnB}},
         {"sel A", "unsel A", "sel B", "unsel B", "act B", "cb B"}},
        {"released off", {{'b', kOnA}, {'m', kOff}, {'e', kOff}}, {"sel A", "unsel A"}},
        {"cancelled", {{'b', kOnA}, {'c', kOnA}}, {"sel A", "unsel A"}},
        {"missed", {{'b', kOff}, {'e', kOff}}, {"under"}},
    };
    for (const auto& c : cases) {
        log_.clear();
        for (const auto& s : c.steps) {
            switch (s.phase) {
            case 'b': touchBegan(s.at); break;
            case 'm': touchMoved(s.at); break;
            case 'e': touchEnded(s.at); break;
            default: touchCancelled(s.at); break;
            }
        }
        EXPECT_EQ(log_, c.expected) << c.name;
        // Nothing may stay selected after a sequence ends, or the next case, which uses the same
        // menu, would start from a stale state.
        EXPECT_EQ(menu_->getSelectedItem(), nullptr) << c.name;
        EXPECT_FALSE(a_->isSelected());
    }
}

TEST_F(MenuTest, NothingIsClaimedWhileDisabledHiddenOrOffStage) {
    struct Case {
        const char* name;
        std::function<void()> setup, undo;
    };
    const Case cases[] = {
        {"item disabled", [&] { a_->setEnabled(false); }, [&] { a_->setEnabled(true); }},
        {"item hidden", [&] { a_->setVisible(false); }, [&] { a_->setVisible(true); }},
        {"menu disabled", [&] { menu_->setEnabled(false); }, [&] { menu_->setEnabled(true); }},
        {"menu hidden", [&] { menu_->setVisible(false); }, [&] { menu_->setVisible(true); }},
        {"parent hidden", [&] { scene()->setVisible(false); }, [&] { scene()->setVisible(true); }},
    };
    for (const auto& c : cases) {
        c.setup();
        log_.clear();
        tap(kOnA);
        // The layer below is a child of the same scene, so hiding the scene silences it too and
        // the log stays empty.
        if (std::string(c.name) == "parent hidden")
            EXPECT_TRUE(log_.empty()) << c.name;
        else
            EXPECT_EQ(log_, std::vector<std::string>{"under"}) << c.name;
        c.undo();
    }
    // With every undo applied the menu must respond again, which shows that the cases failed to
    // claim touches for their own reason and not through leftover state.
    log_.clear();
    tap(kOnA);
    EXPECT_EQ(log_.front(), "sel A");
}

TEST_F(MenuTest, AMenuNotInTheSceneSeesNoTouches) {
    // Leaving the scene drops the parent's reference; this one keeps the menu alive while the tap
    // is tested.
    RefPtr<Menu> keep(menu_);
    menu_->removeFromParentAndCleanup(false);
    log_.clear();
    tap(kOnA);
    EXPECT_EQ(log_, std::vector<std::string>{"under"});
}

// The running menus are the ones in the scene: in entering order, gone when
// they leave or die.
TEST_F(MenuTest, RunningMenusFollowTheScene) {
    // Counts entries instead of testing for presence, so a menu registered twice shows up as 2. It
    // compares addresses only and never reads through the pointer, so it also works for a menu
    // that has been destroyed.
    auto count = [](const Menu* m) {
        const auto& all = Menu::getRunningMenus();
        return std::count(all.begin(), all.end(), m);
    };
    EXPECT_EQ(count(menu_), 1);
    Menu* offStage = Menu::create();
    EXPECT_EQ(count(offStage), 0);
    // The menu enters through a holder, so registration has to follow the whole subtree and not
    // just direct children of the scene.
    Node* holder = Node::create();
    holder->addChild(offStage);
    scene()->addChild(holder);
    EXPECT_EQ(count(offStage), 1);
    EXPECT_EQ(Menu::getRunningMenus().back(), offStage);
    {
        RefPtr<Menu> keep(menu_);
        menu_->removeFromParentAndCleanup(false);
        EXPECT_EQ(count(menu_), 0);
        scene()->addChild(menu_, 1);
        EXPECT_EQ(count(menu_), 1) << "counted once after coming back";
    }
    holder->removeFromParent();
    frame();
    EXPECT_EQ(count(offStage), 0);
}

TEST_F(MenuTest, ACallbackMayRemoveTheMenu) {
    // Replaces the logging callback with one that takes the menu out of the scene while the menu
    // is still handling the touch.
    a_->setCallback([this](Ref*) { menu_->removeFromParent(); });
    tap(kOnA);
    frame();
    log_.clear();
    tap(kOnA);
    EXPECT_EQ(log_, std::vector<std::string>{"under"});
}

TEST_F(MenuTest, TheTopmostItemWins) {
    // B now covers 90..130 and A 80..120, so x = 115 lies in both.
    b_->setPosition(110, 100); // overlaps A, added later so drawn above
    log_.clear();
    tap(Vec2(115, 100));
    EXPECT_EQ(log_.front(), "sel B");
    // Order 5 lifts A above B, so the same tap now goes to A.
    menu_->reorderChild(a_, 5);
    log_.clear();
    tap(Vec2(115, 100));
    EXPECT_EQ(log_.front(), "sel A");
}

TEST_F(MenuTest, ItemsHonourTheirScaleAndParentTransform) {
    // The 40-unit box doubles to 80 around x = 100; a tap at 135 would miss it unscaled.
    a_->setScale(2.0f); // now covers 60..140
    log_.clear();
    tap(Vec2(135, 100));
    EXPECT_EQ(log_.front(), "sel A");
    // The shift carries A's centre from x = 100 to 600.
    menu_->setPosition(500, 0);
    log_.clear();
    tap(Vec2(600, 100));
    EXPECT_EQ(log_.front(), "sel A");
}

TEST(MenuItemSpriteImages, SwitchWithSelectionAndEnabledState) {
    // This test has no fixture, so it resets the shared director itself, before and after.
    Director::getInstance()->reset();
    Sprite* normal = box(30, 20);
    Sprite* selected = box(30, 20);
    Sprite* disabled = box(30, 20);
    MenuItemSprite* item = MenuItemSprite::create(normal, selected, disabled, nullptr);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getContentSize(), Size(30, 20));
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
    struct State {
        bool n, s, d;
    };
    auto shown = [&] { return State{normal->isVisible(), selected->isVisible(), disabled->isVisible()}; };
    auto same = [](State a, State b) { return a.n == b.n && a.s == b.s && a.d == b.d; };
    EXPECT_TRUE(same(shown(), {true, false, false}));
    item->selected();
    EXPECT_TRUE(same(shown(), {false, true, false}));
    item->unselected();
    EXPECT_TRUE(same(shown(), {true, false, false}));
    item->setEnabled(false);
    EXPECT_TRUE(same(shown(), {false, false, true}));
    item->setEnabled(true);
    EXPECT_TRUE(same(shown(), {true, false, false}));

    // The same node in every slot stays visible throughout.
    Sprite* one = box(50, 10);
    // One node fills all three slots but is added as a child once. Hiding the old image after
    // showing the new one would make it vanish here.
    MenuItemSprite* single = MenuItemSprite::create(one, one, one, nullptr);
    EXPECT_EQ(single->getChildrenCount(), 1u);
    single->selected();
    EXPECT_TRUE(one->isVisible());
    single->setEnabled(false);
    EXPECT_TRUE(one->isVisible());

    // Replacing the normal image takes the new size and drops the old node.
    Sprite* bigger = box(60, 40);
    item->setNormalImage(bigger);
    EXPECT_EQ(item->getContentSize(), Size(60, 40));
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(bigger->getParent(), item);
    Director::getInstance()->reset();
}

TEST(MenuItemLabelTest, ScalesWhilePressedAndGreysWhenDisabled) {
    Director::getInstance()->reset();
    Sprite* s = box(20, 10);
    MenuItemLabel* item = MenuItemLabel::create(s);
    item->setScale(2.0f);
    item->selected();
    // Pressing multiplies the item's own scale by 1.2 (2.0 to 2.4), and release must return to
    // 2.0, not to 1.
    EXPECT_FLOAT_EQ(item->getScale(), 2.4f);
    item->unselected();
    EXPECT_FLOAT_EQ(item->getScale(), 2.0f);
    item->setEnabled(false);
    // The grey goes on the label node, not the item, and enabling puts the earlier colour back.
    EXPECT_EQ(s->getColor(), Color3B(126, 126, 126));
    item->setEnabled(true);
    EXPECT_EQ(s->getColor(), Color3B::WHITE);
    Director::getInstance()->reset();
}

} // namespace
