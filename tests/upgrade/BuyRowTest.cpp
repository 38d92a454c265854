// The rows of the upgrade screen's tabs and the battle's panels as the tabs
// and the autoplay bot see them: through BuyRow alone. Every row of every tab
// must sell through the button it names, and a row with x10 / x100 groups
// must name the biggest step shown that the wallet covers.
#include "support/HudTestSupport.h"

#include "progress/GodData.h"
#include "ui/upgrade/BattleTabNode.h"
#include "ui/upgrade/BuyRow.h"
#include "ui/upgrade/CannonUpgradeInfoNode.h"
#include "ui/upgrade/MainCannonBattleItem.h"
#include "ui/upgrade/UpgradeLayer.h"
#include "ui/upgrade/UpgradeTabNode.h"

#include "kelp/base/UserDefault.h"
#include "kelp/ui/MenuItem.h"

#include <string>

// A named namespace: the tests derive from the fixture and have external linkage.
namespace buyrowtest {

class BuyRowTest : public hudtest::HudTest {
protected:
    /// A screen on `tab` over a quiet battle, two frames old.
    UpgradeLayer* openOn(int tab) {
        if (!layer_ && !quietBattle()) return nullptr;
        UpgradeLayer* screen = UpgradeLayer::create(tab, layer_);
        layer_->getGameScene()->addChild(screen, 0, GameLayer::TAG_UPGRADE);
        frame();
        frame();
        return screen;
    }
};

} // namespace buyrowtest

using buyrowtest::BuyRowTest;

TEST_F(BuyRowTest, EveryRowOfEveryTabSellsThroughTheButtonItNames) {
    pastTutorial();
    // A purchase is one commit of the save (its level and its payment).
    int commits = 0;
    kelp::UserDefault::setWriteObserver([&] { ++commits; });
    struct Restore {
        ~Restore() { kelp::UserDefault::setWriteObserver(nullptr); }
    } restore;
    setCoins(900, 6);
    GameData::sharedGameData()->AddCrystalNum(50000);
    CannonData::getInstance()->addMainCannonLevel(400); // every main skill row can be bought
    for (int tabIndex : {UpgradeLayer::kBattleTab, UpgradeLayer::kAssistTab, UpgradeLayer::kGodTab}) {
        UpgradeLayer* screen = openOn(tabIndex);
        ASSERT_NE(screen, nullptr);
        UpgradeTabNode* tab = screen->getTabNode(tabIndex);
        ASSERT_NE(tab, nullptr);
        int rowsSeen = 0;
        for (int i = 0; i < tab->GetNumberOfCells(); ++i) {
            BuyRow* row = tab->getShownRow(i);
            if (!row || !row->isRunning()) continue; // below the view
            SCOPED_TRACE("tab " + std::to_string(tabIndex) + " row " + std::to_string(i));
            ++rowsSeen;
            kelp::MenuItemSprite* button = row->buyButton();
            ASSERT_NE(button, nullptr);
            commits = 0;
            button->activate();
            EXPECT_EQ(commits, 1) << "the named button bought nothing, or not in one commit";
            // A god bought rebuilds the god tab's cells: look the rows up again.
            if (tabIndex == UpgradeLayer::kGodTab) break;
            row->refresh(); // must be safe at any time
        }
        EXPECT_GT(rowsSeen, 0);
        screen->removeFromParent();
        frame();
    }
}

TEST_F(BuyRowTest, ARowNamesTheBiggestStepShownThatTheWalletCovers) {
    pastTutorial();
    UpgradeLayer* screen = openOn(UpgradeLayer::kBattleTab);
    ASSERT_NE(screen, nullptr);
    auto* tab = static_cast<BattleTabNode*>(screen->getTabNode(UpgradeLayer::kBattleTab));
    MainCannonBattleItem* main = tab->getMainRow();
    CannonUpgradeInfoNode* panel = mainPanel();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(panel, nullptr);

    // Before the double tap only the x1 button shows, whatever the wallet.
    setCoins(900, 6);
    BuyRow* rows[] = {main, panel};
    for (BuyRow* row : rows) {
        row->refresh();
        EXPECT_EQ(row->buyButton(), row == main ? main->getUpgradeItem() : panel->getUpgradeItem());
    }
    main->ShowMoreUpgrade(false);
    panel->ShowMoreUpgrade(false);

    struct Case {
        const char* wallet;
        BigNumInfo coins;
        int step; // 1, 10 or 100
    };
    const MainBattleInfo& info = main->getInfo();
    const Case cases[] = {
        {"covers x100", addResult(info.hundredUpgradeCost, {1.0f, 0}), 100},
        {"covers x10, not x100", info.tenUpgradeCost, 10},
        {"covers x1 only", info.upgradeCost, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wallet);
        setCoins(c.coins.value, c.coins.base);
        main->refresh();
        panel->refresh();
        const kelp::MenuItemSprite* wantMain = c.step == 100  ? main->getHundredGroup().item
                                               : c.step == 10 ? main->getTenGroup().item
                                                              : main->getUpgradeItem();
        const kelp::MenuItemSprite* wantPanel = c.step == 100  ? panel->getHundredGroup().item
                                                : c.step == 10 ? panel->getTenGroup().item
                                                               : panel->getUpgradeItem();
        EXPECT_EQ(static_cast<BuyRow*>(main)->buyButton(), wantMain);
        EXPECT_EQ(static_cast<BuyRow*>(panel)->buyButton(), wantPanel);
    }

    // The named x10 button buys ten levels.
    setCoins(info.tenUpgradeCost.value, info.tenUpgradeCost.base);
    const int level = CannonData::getInstance()->getMainCannonLevel();
    main->refresh();
    kelp::MenuItemSprite* ten = static_cast<BuyRow*>(main)->buyButton();
    ASSERT_EQ(ten, main->getTenGroup().item);
    ten->activate();
    EXPECT_EQ(CannonData::getInstance()->getMainCannonLevel(), level + 10);
}
