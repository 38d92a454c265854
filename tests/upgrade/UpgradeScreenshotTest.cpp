// The three tabs of the upgrade screen, drawn by the GL renderer in windows of
// five shapes and written as PNGs to build/shots/upgrade/ (DEEPSHOT_SHOTS_DIR
// overrides) for a person to look at. Read from the scene graph, every text
// of a row stays on its row's plate and clear of the row's other texts, and
// none is hidden under a button drawn over it.
#include "support/HudTestSupport.h"
#include "support/LayoutCheck.h"
#include "support/ShotWindow.h"

#include "progress/GodData.h"
#include "ui/upgrade/UpgradeLayer.h"
#include "ui/upgrade/UpgradeTabNode.h"

#include "kelp/ui/Menu.h"
#include "kelp/ui/TableView.h"
#include "ui/upgrade/MoreUpgradeRow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <regex>

namespace {

struct Shape {
    const char* name;
    int w, h;
};
constexpr Shape kShapes[] = {
    {"4x3", 1024, 768}, {"16x9", 1280, 720}, {"20x9", 1600, 720}, {"21x9", 1680, 720}, {"tall", 720, 1280},
};

using testsupport::Boxed;
using testsupport::describe;
using testsupport::overlap;

class UpgradeScreenshotTest : public hudtest::HudTest {
protected:
    /// A save with something of every kind in the rows: a main cannon past
    /// its skills, vice cannons built, levelled, unbuilt and with a skill
    /// waiting, gods owned and for sale, and coins for everything.
    void richSave() {
        pastTutorial();
        CannonData* c = CannonData::getInstance();
        c->addMainCannonLevel(420);
        c->AddViceCannonLevel(1, 30);
        c->AddViceCannonLevel(2, 10); // its first skill waits
        c->AddViceCannonLevel(3, 1);
        for (int id : {1, 4, 7}) GodData::sharedCache()->AddGodLevel(id);
        GameData::sharedGameData()->AddCrystalNum(123);
        setCoins(500.0f, 12);
    }

    /// Ten game hours in: every level in the thousands, so prices, attack
    /// and gains run to units of five and six letters (the wallet near
    /// 1000^114).
    void lateSave() {
        pastTutorial();
        CannonData* c = CannonData::getInstance();
        c->addMainCannonLevel(13000);
        for (int slot = 1; slot <= 10; ++slot) c->AddViceCannonLevel(slot, 10800 + 10 * slot);
        for (int id = 1; id <= 20; ++id) GodData::sharedCache()->AddGodLevel(id);
        GameData::sharedGameData()->AddCrystalNum(123456);
        setCoins(2.9f, 114);
    }

    struct Button {
        kelp::Rect box;
        int z; ///< its menu's, in the row
    };
    /// The visible buttons of a row, in world space, in drawing order.
    static std::vector<Button> buttonsOf(kelp::Node* row) {
        std::vector<Button> out;
        for (kelp::Node* c : row->getChildren()) {
            auto* menu = dynamic_cast<kelp::Menu*>(c);
            if (!menu || !menu->isVisible()) continue;
            for (kelp::Node* item : menu->getChildren())
                if (item->isVisible()) out.push_back({kelp::worldBoundingBox(*item), menu->getLocalZOrder()});
        }
        std::stable_sort(out.begin(), out.end(), [](const Button& a, const Button& b) { return a.z < b.z; });
        return out;
    }

    /// Every row's texts on its plate. A text written on a button (drawn
    /// over it) stays inside it, above its lower edge say; any other keeps
    /// off the buttons. With `groupsShown` the x10 / x100 buttons lie over
    /// the row's name by design, so only the texts on buttons are checked.
    void expectRowsTidy(UpgradeTabNode* tab, const std::string& where, bool groupsShown) {
        auto inside = [](const kelp::Rect& box, const kelp::Rect& in) {
            return box.getMinX() >= in.getMinX() - 0.5f && box.getMaxX() <= in.getMaxX() + 0.5f &&
                   box.getMinY() >= in.getMinY() - 0.5f && box.getMaxY() <= in.getMaxY() + 0.5f;
        };
        // A label's box holds its font's whole line; the letters fill about the middle 70%.
        auto letters = [](kelp::Rect r) {
            const float slack = 0.15f * r.size.height;
            r.origin.y += slack;
            r.size.height -= 2 * slack;
            return r;
        };
        for (const auto& rowRef : tab->getRows()) {
            kelp::Node* row = rowRef.get();
            if (!row->getParent()) continue; // not in a cell now
            const kelp::Rect plate = kelp::worldBoundingBox(*row->getChildren().front());
            const std::vector<Button> buttons = buttonsOf(row);
            std::vector<std::pair<Boxed, const Button*>> texts;
            for (const Boxed& t : testsupport::labelBoxes(row)) {
                const Button* on = nullptr;
                for (const Button& b : buttons) {
                    if (b.z <= t.node->getLocalZOrder() && b.box.containsPoint({t.box.getMidX(), t.box.getMidY()}))
                        on = &b; // the last: the one drawn on top
                }
                if (!groupsShown || on) texts.emplace_back(t, on);
            }
            for (size_t i = 0; i < texts.size(); ++i) {
                const auto& [t, on] = texts[i];
                EXPECT_TRUE(inside(t.box, plate))
                    << where << ": " << t.what << " " << describe(t.box) << " runs off its row " << describe(plate);
                if (on) {
                    EXPECT_TRUE(inside(t.box, on->box)) << where << ": " << t.what << " " << describe(t.box)
                                                        << " runs off its button " << describe(on->box);
                } else {
                    for (const Button& b : buttons)
                        EXPECT_FALSE(overlap(letters(t.box), b.box))
                            << where << ": " << t.what << " " << describe(t.box) << " runs into a button "
                            << describe(b.box);
                }
                for (size_t j = i + 1; j < texts.size(); ++j) {
                    const Boxed& u = texts[j].first;
                    EXPECT_FALSE(overlap(letters(t.box), letters(u.box)))
                        << where << ": " << t.what << " " << describe(t.box) << " overlaps " << u.what << " "
                        << describe(u.box);
                }
            }
        }
    }

    /// Opens the screen on each tab in each shape, checks every row and writes its shot.
    void shootEveryTab(const Shape* shapes, size_t count, bool late);

    testsupport::ShotWindow shots_{"upgrade"};
};

void UpgradeScreenshotTest::shootEveryTab(const Shape* shapes, size_t count, bool late) {
    for (size_t i = 0; i < count; ++i) {
        const Shape& s = shapes[i];
        SCOPED_TRACE(s.name);
        if (i > 0) {
            TearDown();
            SetUp();
        }
        if (!ready_) GTEST_SKIP() << "no content";
        if (!shots_.open("upgrade shots", s.w, s.h)) GTEST_SKIP() << "no GL window: " << SDL_GetError();
        late ? lateSave() : richSave();
        ASSERT_NE(quietBattle(), nullptr);
        UpgradeLayer* screen = UpgradeLayer::create(UpgradeLayer::kBattleTab, layer_);
        ASSERT_NE(screen, nullptr);
        layer_->getGameScene()->addChild(screen, 0, GameLayer::TAG_UPGRADE);
        frame();
        frame();
        const char* tabNames[] = {"battle", "assist", "god"};
        for (int tab : {UpgradeLayer::kBattleTab, UpgradeLayer::kAssistTab, UpgradeLayer::kGodTab}) {
            screen->ShowTab(tab);
            frame();
            UpgradeTabNode* node = screen->getTabNode(tab);
            ASSERT_NE(node, nullptr);
            const std::string name = std::string(late ? "late-" : "") + tabNames[tab] + "-" + s.name;
            expectRowsTidy(node, name, false);
            // The x10 and x100 groups of the rows that sell levels.
            bool groups = false;
            for (const auto& row : node->getRows()) {
                if (auto* more = dynamic_cast<MoreUpgradeRow*>(row.get())) {
                    more->ShowMoreUpgrade(false);
                    groups = true;
                }
            }
            frame();
            if (groups) expectRowsTidy(node, name + " with x10 and x100", true);
            // Every amount on screen (the screen, the HUD and the panels under
            // it) in the one letter scheme, none with an exponent.
            for (const Boxed& t : testsupport::labelBoxes(layer_->getGameScene()))
                EXPECT_FALSE(std::regex_search(t.what, std::regex("[0-9][Ee][+-]?[0-9]"))) << name << ": " << t.what;
            EXPECT_TRUE(shots_.shoot(name, [this] { frame(); })) << name;
        }
    }
}

TEST_F(UpgradeScreenshotTest, EveryTabInFiveWindowShapes) { shootEveryTab(kShapes, std::size(kShapes), false); }

TEST_F(UpgradeScreenshotTest, LateGameNumbersKeepToTheirButtons) {
    constexpr Shape kLateShapes[] = {
        {"960x540", 960, 540}, {"1260x540", 1260, 540}, {"4x3", 1024, 768}, {"16x9", 1280, 720}, {"tall", 720, 1280}};
    shootEveryTab(kLateShapes, std::size(kLateShapes), true);
}

} // namespace
