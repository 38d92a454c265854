// A gods tab row reads at once: the name on its ribbon, the level, both
// effects and the button with its crystal price and its verb, none over
// another, for every god at its first and its top level, with a short and a
// long price.
#include "support/HudTestSupport.h"
#include "support/LayoutCheck.h"

#include "progress/GodData.h"
#include "ui/VoLableTTF.h"
#include "ui/upgrade/GodUpgradeInfoItem.h"
#include "ui/upgrade/UpgradeLayer.h"

#include "kelp/scene/NodeBounds.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"

#include <string>
#include <vector>

namespace {

using testsupport::describe;
using testsupport::overlap;

// Builds one row per god and case, hangs it on a gods tab screen and measures it. The test sets
// the god's level, reads the info, may replace the cost, then passes the row to expectTidy. That
// method finds the pieces through the row's getters or, where it uses none, by position or text,
// and compares their world boxes with the row's plate, the button and one another.
class GodRowTest : public hudtest::HudTest {
protected:
    struct Piece {
        std::string what;
        kelp::Rect box;
    };

    /// A label's box holds its font's whole line; the letters fill about the middle 70%.
    static kelp::Rect letters(kelp::Rect r) {
        // Cuts 15% from top and bottom: a box at y 10 with height 20 becomes y 13 with height 14.
        const float slack = 0.15f * r.size.height;
        r.origin.y += slack;
        r.size.height -= 2 * slack;
        return r;
    }
    static bool inside(const kelp::Rect& box, const kelp::Rect& in) {
        // Half a point of overhang passes on each side: against a left edge at 100, a box starting
        // at 99.6 is inside and one at 99.4 is not.
        return box.getMinX() >= in.getMinX() - 0.5f && box.getMaxX() <= in.getMaxX() + 0.5f &&
               box.getMinY() >= in.getMinY() - 0.5f && box.getMaxY() <= in.getMaxY() + 0.5f;
    }
    static kelp::Node* childAt(kelp::Node* row, const kelp::Vec2& at) {
        // Looks only at direct children that are sprites and returns the first match, so moving
        // the ribbon or the crystal in the row's layout makes this return null.
        for (kelp::Node* c : row->getChildren())
            if (dynamic_cast<kelp::Sprite*>(c) && c->getPosition() == at) return c;
        return nullptr;
    }
    static kelp::Node* labelSaying(kelp::Node* row, const std::string& text) {
        for (kelp::Node* c : row->getChildren())
            if (auto* l = dynamic_cast<kelp::Label*>(c); l && l->getString() == text) return l;
        return nullptr;
    }

    // A failed ASSERT leaves only this method; the caller's loops go on to the next god.
    void expectTidy(GodUpgradeInfoItem* row, const std::string& where) {
        const GodUpgradeInfo& info = *row->getUpgradeInfo();
        // Relies on the row's first child being its background; another node in front of it would
        // change what counts as the row's area.
        const kelp::Rect plate = kelp::worldBoundingBox(*row->getChildren().front());
        kelp::Node* name = labelSaying(row, info.name);
        kelp::Node* ribbon = childAt(row, kelp::Vec2(79, 47));
        kelp::Node* crystal = childAt(row, kelp::Vec2(308, 57));
        ASSERT_NE(name, nullptr) << where;
        ASSERT_NE(ribbon, nullptr) << where;
        ASSERT_NE(crystal, nullptr) << where;
        ASSERT_NE(row->getCaptionLabel(), nullptr) << where;
        EXPECT_EQ(row->getCaptionLabel()->getString(), LoadString(277)) << where << ": the button has no verb";
        EXPECT_EQ(row->getLevelLabel()->getString(), "lv." + std::to_string(info.level)) << where;

        // Off the button, clear of one another (the level off the ribbon too).
        const std::vector<Piece> row_texts = {
            {"the name", letters(kelp::worldBoundingBox(*name))},
            {"the level", letters(kelp::worldBoundingBox(*row->getLevelLabel()))},
            {"the first effect", letters(kelp::worldBoundingBox(*row->getSkillLabel()))},
            {"the second effect", letters(kelp::worldBoundingBox(*row->getAttackLabel()))},
        };
        const kelp::Rect button = kelp::worldBoundingBox(*row->getUpgradeItem());
        // With j starting at i + 1 each pair is compared once, six pairs for the four texts.
        for (size_t i = 0; i < row_texts.size(); ++i) {
            const Piece& p = row_texts[i];
            EXPECT_TRUE(inside(p.box, plate)) << where << ": " << p.what << " " << describe(p.box) << " off the row";
            EXPECT_FALSE(overlap(p.box, button))
                << where << ": " << p.what << " " << describe(p.box) << " runs into the button " << describe(button);
            for (size_t j = i + 1; j < row_texts.size(); ++j)
                EXPECT_FALSE(overlap(p.box, row_texts[j].box))
                    << where << ": " << p.what << " " << describe(p.box) << " overlaps " << row_texts[j].what << " "
                    << describe(row_texts[j].box);
        }
        // Index 1 is the level, so this depends on the order of row_texts.
        const kelp::Rect level = row_texts[1].box;
        EXPECT_FALSE(overlap(level, kelp::worldBoundingBox(*ribbon)))
            << where << ": the level " << describe(level) << " lies on the name's ribbon";

        // On the button: the price beside its crystal, the verb under them.
        const std::vector<Piece> on_button = {
            {"the crystal", kelp::worldBoundingBox(*crystal)},
            {"the price", letters(kelp::worldBoundingBox(*row->getCostLabel()))},
            {"the verb", letters(kelp::worldBoundingBox(*row->getCaptionLabel()))},
        };
        // Unlike the texts above, these pieces must lie within the button, and their three pairs
        // must not overlap.
        for (size_t i = 0; i < on_button.size(); ++i) {
            const Piece& p = on_button[i];
            EXPECT_TRUE(inside(p.box, button))
                << where << ": " << p.what << " " << describe(p.box) << " runs off the button " << describe(button);
            for (size_t j = i + 1; j < on_button.size(); ++j)
                EXPECT_FALSE(overlap(p.box, on_button[j].box))
                    << where << ": " << p.what << " " << describe(p.box) << " overlaps " << on_button[j].what << " "
                    << describe(on_button[j].box);
        }
    }
};

TEST_F(GodRowTest, NameLevelEffectsPriceAndVerbReadAtOnce) {
    if (!ready_) GTEST_SKIP() << "no content";
    pastTutorial();
    GameData::sharedGameData()->AddCrystalNum(1000);
    GodData* gods = GodData::sharedCache();
    gods->AddGodLevel(1);
    ASSERT_NE(quietBattle(), nullptr);
    // The screen's frames, as the tab has them.
    UpgradeLayer* screen = UpgradeLayer::create(UpgradeLayer::kGodTab, layer_);
    ASSERT_NE(screen, nullptr);
    scene_->addChild(screen, 0, GameLayer::TAG_UPGRADE);
    frame();

    struct Case {
        const char* name;
        bool topLevel;
        int cost; ///< 0: the god's own
    };
    // The long prices have nine and ten digits; 2000000000 still fits a 32-bit int, whose limit is
    // 2147483647.
    const Case cases[] = {
        {"first level, its own price", false, 0},
        {"top level, a long price", true, 987654321},
        {"first level, a long price", false, 2000000000},
    };
    for (const Case& c : cases) {
        for (int id = 1; id <= 20; ++id) {
            const std::string where = std::string(c.name) + ", god " + std::to_string(id);
            // Set before read, which is given only the id and so has to find the level elsewhere.
            gods->SetGodLevel(id, c.topLevel ? gods->getGodMaxLevel(id) : 1);
            auto* info = new GodUpgradeInfo();
            info->read(id);
            // Replaced after read, which would otherwise supply the god's own cost, and before the
            // row is created from the info.
            if (c.cost) info->cost = c.cost;
            GodUpgradeInfoItem* row = GodUpgradeInfoItem::create(info);
            ASSERT_NE(row, nullptr) << where;
            screen->addChild(row);
            row->setPosition(100, 100);
            expectTidy(row, where);
            // Taken off before the next pass, so the screen never holds two test rows at once.
            row->removeFromParent();
        }
    }
}

} // namespace
