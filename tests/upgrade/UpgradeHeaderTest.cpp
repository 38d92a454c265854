// The upgrade screen's header: the wallet, the sword icon and the attack of
// the battle and assist tabs keep clear of one another and inside the panel,
// from a fresh wallet to amounts far past ten game hours.
#include "support/HudTestSupport.h"
#include "support/LayoutCheck.h"

#include "ui/upgrade/UpgradeLayer.h"

#include "kelp/scene/NodeBounds.h"
#include "kelp/ui/Label.h"

#include <string>
#include <vector>

namespace {

using testsupport::describe;

class UpgradeHeaderTest : public hudtest::HudTest {};

TEST_F(UpgradeHeaderTest, WalletIconAndAttackKeepApartAtEveryLength) {
    if (!ready_) GTEST_SKIP() << "no content";
    struct Case {
        const char* name;
        float coins;
        int base;
        int mainLevel;
        int viceLevel;
    };
    const Case cases[] = {
        {"fresh", 12.0f, 0, 0, 1},
        {"ten game hours", 347.0f, 150, 13000, 11000},
        {"far past them", 999.0f, 300, 20000, 15000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        pastTutorial();
        CannonData* cannons = CannonData::getInstance();
        if (c.mainLevel) cannons->addMainCannonLevel(c.mainLevel);
        cannons->AddViceCannonLevel(1, c.viceLevel);
        setCoins(c.coins, c.base);
        ASSERT_NE(quietBattle(), nullptr);
        for (int tab : {UpgradeLayer::kBattleTab, UpgradeLayer::kAssistTab}) {
            UpgradeLayer* screen = UpgradeLayer::create(tab, layer_);
            ASSERT_NE(screen, nullptr);
            scene_->addChild(screen, 0, GameLayer::TAG_UPGRADE);
            frame();
            const std::vector<kelp::Node*>& header = screen->getHeaderGroup(tab);
            ASSERT_EQ(header.size(), 4u); // coin icon, wallet, sword icon, attack
            std::vector<kelp::Rect> boxes;
            for (kelp::Node* n : header) boxes.push_back(kelp::worldBoundingBox(*n));
            const std::string wallet = static_cast<kelp::Label*>(header[1])->getString();
            EXPECT_EQ(wallet.find('E'), std::string::npos) << wallet;
            // The icons' frames carry a few points of clear margin, which the
            // numbers beside them may touch; the wallet's end must not reach the sword.
            EXPECT_LE(boxes[1].getMaxX(), boxes[2].getMinX() + 4.0f)
                << "tab " << tab << ": the wallet " << describe(boxes[1]) << " runs into the sword "
                << describe(boxes[2]) << " (" << wallet << ")";
            // The panel's right edge, less its rim.
            const float right = screen->getContentNode()->convertToWorldSpace(kelp::Vec2(404, 0)).x;
            EXPECT_LE(boxes[3].getMaxX(), right)
                << "tab " << tab << ": the attack " << describe(boxes[3]) << " runs past the panel";
            closePopup(GameLayer::TAG_UPGRADE);
            frame();
        }
    }
}

} // namespace
