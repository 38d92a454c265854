// The in-battle panels with the longest name and the largest amounts the
// game can show: every text keeps to its place, so the price never covers
// the name, the gain stays on its button and the one-day award inside the
// panel. Boxes are read from the scene graph.
#include "support/HudTestSupport.h"
#include "support/LayoutCheck.h"

#include "kelp/scene/NodeBounds.h"
#include "kelp/ui/Label.h"
#include "ui/upgrade/UpgradeRow.h"

#include <algorithm>
#include <string>
#include <vector>

namespace hudtest {
namespace {

class PanelFitTest : public HudTest {};

using testsupport::overlap;

TEST_F(PanelFitTest, LongestNameAndLargestAmountsKeepToTheirPlaces) {
    pastTutorial();
    CannonData::getInstance()->AddViceCannonLevel(1, 1);
    setCoins(500.0f, 12);
    ASSERT_NE(quietBattle(), nullptr);
    // The widest of the names a panel shows: the main cannon's and the ten vice cannons'.
    std::string longest = LoadString(28);
    auto width = [](const std::string& s) {
        return VoLableTTF::create(s.c_str(), "Arial", 20)->getContentSize().width;
    };
    for (int id = 31; id <= 40; ++id)
        if (width(LoadString(id)) > width(longest)) longest = LoadString(id);
    // The largest amount: three digits and the last two-letter suffix.
    const std::string most = "999zz";
    const std::string gain = formatText(LoadString(278), most.c_str());

    for (UpgradeRow* panel : {static_cast<UpgradeRow*>(mainPanel()), static_cast<UpgradeRow*>(vicePanel())}) {
        ASSERT_NE(panel, nullptr);
        panel->ShowMoreUpgrade(false);
        panel->getRowNameLabel()->setString(longest);
        panel->getAttackLabel()->setString(most);
        panel->getCostLabel()->setString(most);
        panel->getGainLabel()->setString(gain);
        for (const rowparts::MoreGroup* g : {&panel->getTenGroup(), &panel->getHundredGroup()}) {
            ASSERT_TRUE(g->exists());
            g->cost->setString(most);
            g->gain->setString(gain);
        }
        if (panel == vicePanel()) vicePanel()->getOfflineAwardLabel()->setString(most);
        panel->fitTexts();

        const std::vector<testsupport::Boxed> labels = testsupport::labelBoxes(panel);
        EXPECT_GE(labels.size(), 8u);
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(overlap(labels[i].box, labels[j].box)) << labels[i].what << " overlaps " << labels[j].what;
        // The x1 part stays inside the 180-wide panel; each caption on its button.
        const float left = panel->getContentNode()->convertToWorldSpace(kelp::Vec2(0, 0)).x;
        for (kelp::Node* n :
             {static_cast<kelp::Node*>(panel->getRowNameLabel()), static_cast<kelp::Node*>(panel->getAttackLabel()),
              static_cast<kelp::Node*>(panel->getCostLabel()), static_cast<kelp::Node*>(panel->getGainLabel())})
            EXPECT_LE(kelp::worldBoundingBox(*n).getMaxX(), left + 180.0f);
        if (panel == vicePanel()) {
            EXPECT_LE(kelp::worldBoundingBox(*vicePanel()->getOfflineAwardLabel()).getMaxX(), left + 180.0f);
        }
        // The name ends before the x1 button, where its coin and price sit.
        EXPECT_LE(kelp::worldBoundingBox(*panel->getRowNameLabel()).getMaxX(),
                  kelp::worldBoundingBox(*panel->getUpgradeItem()).getMinX());
        auto onButton = [](kelp::Node* caption, kelp::Node* button) {
            const kelp::Rect c = kelp::worldBoundingBox(*caption), b = kelp::worldBoundingBox(*button);
            EXPECT_GE(c.getMinX(), b.getMinX());
            EXPECT_LE(c.getMaxX(), b.getMaxX());
            // Inside its height too: a price never straddles the top edge.
            EXPECT_GE(c.getMinY(), b.getMinY());
            EXPECT_LE(c.getMaxY(), b.getMaxY());
        };
        for (kelp::Node* n :
             {static_cast<kelp::Node*>(panel->getGainLabel()), static_cast<kelp::Node*>(panel->getCostLabel())})
            onButton(n, panel->getUpgradeItem());
        for (const rowparts::MoreGroup* g : {&panel->getTenGroup(), &panel->getHundredGroup()})
            for (kelp::Node* n : {static_cast<kelp::Node*>(g->gain), static_cast<kelp::Node*>(g->cost),
                                  static_cast<kelp::Node*>(g->coinIcon)})
                onButton(n, g->item);
    }
}

} // namespace
} // namespace hudtest
