// The upgrade screen over a quiet battle, driven by taps and drags on its
// real buttons and table views through the same input path as the mouse.
#include "support/HudTestSupport.h"
#include "support/LogCapture.h"
#include "support/SpotlightCheck.h"

#include "battle/objects/ViceCannon.h"
#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "progress/GodData.h"
#include "ui/Qel_toast.h"
#include "ui/VoLableTTF.h"
#include "ui/upgrade/AssistTabNode.h"
#include "ui/upgrade/BattleTabNode.h"
#include "ui/upgrade/CannonInfoLayer.h"
#include "ui/upgrade/GodPurchaseItem.h"
#include "ui/upgrade/GodReveal.h"
#include "ui/upgrade/GodTabNode.h"
#include "ui/upgrade/GodUpgradeInfoItem.h"
#include "ui/upgrade/MainCannonBattleItem.h"
#include "ui/upgrade/MainSkillBattleItem.h"
#include "ui/upgrade/PurchaseMainCannonBattleItem.h"
#include "ui/upgrade/RowParts.h"
#include "ui/upgrade/UpgradeLayer.h"
#include "ui/upgrade/ViceCannonAssistItem.h"

#include "kelp/app/Director.h"
#include "kelp/base/UserDefault.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Scene.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"
#include "kelp/ui/TableView.h"

#include <algorithm>

namespace {

// Sets the shared game, cannon and god data to a known state, opens the upgrade screen over the
// battle, acts on it, then compares what the labels, rows and buttons show with the figures those
// singletons hold. The state goes in before the screen opens where it decides the tab or tutorial
// step, and after it where the test is about a live refresh. The singletons outlast a screen, so
// tests that loop over independent cases rebuild the whole fixture between them. The helpers
// return null when no battle can be built, which callers assert on before using the result.
class UpgradeScreenTest : public hudtest::HudTest {
protected:
    /// The screen opened by the battle's own button, one frame old.
    UpgradeLayer* openScreen() {
        // The battle is built on the first open only. A later open in the same test reuses layer_,
        // so cannons bought and coins spent earlier are still there.
        if (!layer_ && !quietBattle()) return nullptr;
        tapNode(layer_->getUpgradeMenu()->getChildren().front());
        frame();
        // The tap's own handler creates the screen, so it is looked up afterwards rather than
        // returned by a call. If the tap opened nothing, the caller gets null here.
        return UpgradeLayer::getInstance();
    }
    /// A screen on `tab` without the battle's tutorial moves.
    UpgradeLayer* openOn(int tab) {
        if (!layer_ && !quietBattle()) return nullptr;
        // Creating the screen directly skips the battle button's handler, so the guide id a test
        // has set reaches the screen unchanged. The screen is hung on the game scene under
        // TAG_UPGRADE, and this helper takes no earlier screen away: a test that opens several
        // removes them itself or leaves them in the scene.
        UpgradeLayer* screen = UpgradeLayer::create(tab, layer_);
        layer_->getGameScene()->addChild(screen, 0, GameLayer::TAG_UPGRADE);
        frame();
        frame();
        return screen;
    }
    static std::string textOf(kelp::Node* label) {
        // A null node or one that is not a Label gives an empty string, so a missing label shows
        // up as a failed text comparison instead of a crash.
        auto* l = dynamic_cast<kelp::Label*>(label);
        return l ? l->getString() : std::string();
    }
    /// A finger drag on the table from `from` by `dy`, in `steps` moves, then lifted.
    void drag(const kelp::Vec2& from, float dy, int steps = 8) {
        input_.touchDown(from);
        frame();
        // The path is cut into equal parts with a frame after each, so the table sees a moving
        // finger and not one jump. A dy of 120 in the default 8 moves goes 15, 30 and so on to
        // 120; the release then lands where the last move ended.
        for (int i = 1; i <= steps; ++i) {
            input_.touchMove(from + kelp::Vec2(0, dy * static_cast<float>(i) / static_cast<float>(steps)));
            frame();
        }
        input_.touchUp(from + kelp::Vec2(0, dy));
        frame();
    }
    static kelp::Vec2 tableGrip(kelp::TableView* t) {
        // The point lies 40 units in from the left edge at half the window's height. It is taken
        // from the table and not from its scrolled content, so it stays at the same place on
        // screen however far the list has moved.
        return t->convertToWorldSpace(kelp::Vec2(40, t->getViewSize().height / 2));
    }
};

// Tab nodes are built when first shown: getTabNode gives null for a tab not visited yet. Guide id
// 5 has to be set before the battle's button is tapped, because that opening is what brings the
// screen up on the assist tab.
TEST_F(UpgradeScreenTest, OpeningOnAssistBuildsOnlyThatTabAndSwitchingBackKeepsIt) {
    GameData::sharedGameData()->SetGuideId(5);
    UpgradeLayer* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getCurrentTab(), UpgradeLayer::kAssistTab);
    UpgradeTabNode* assist = screen->getTabNode(UpgradeLayer::kAssistTab);
    ASSERT_NE(assist, nullptr);
    EXPECT_EQ(screen->getTabNode(UpgradeLayer::kBattleTab), nullptr);
    EXPECT_EQ(screen->getTabNode(UpgradeLayer::kGodTab), nullptr);

    // The vice step's spotlight would hold every other tap: done with it.
    ASSERT_NE(GuideLayer::getCurrent(), nullptr);
    GuideLayer::hide();
    frame(); // the tabs the step hid come back
    tapNode(screen->getTabButton(UpgradeLayer::kBattleTab));
    ASSERT_NE(screen->getTabNode(UpgradeLayer::kBattleTab), nullptr);
    EXPECT_FALSE(assist->isVisible());
    tapNode(screen->getTabButton(UpgradeLayer::kAssistTab));
    // Comparing the pointer with the one saved at the start proves that the node was hidden and
    // shown again. A rebuilt tab would look the same but lose its scroll position and rows.
    EXPECT_EQ(screen->getTabNode(UpgradeLayer::kAssistTab), assist);
    EXPECT_TRUE(assist->isVisible());
    EXPECT_FALSE(screen->getTabNode(UpgradeLayer::kBattleTab)->isVisible());
    EXPECT_EQ(screen->getTabNode(UpgradeLayer::kGodTab), nullptr);

    tapNode(screen->getCloseItem());
    EXPECT_EQ(UpgradeLayer::getInstance(), nullptr);
    EXPECT_TRUE(layer_->getUpgradeMenu()->isVisible());
}

// The sea and the dimming are left out only where the opaque panel lies, and
// come back whole once the screen closes.
TEST_F(UpgradeScreenTest, TheSeaIsLeftOutOnlyUnderTheOpaquePanel) {
    UpgradeLayer* screen = openOn(UpgradeLayer::kBattleTab);
    ASSERT_NE(screen, nullptr);
    kelp::Sprite* sea = nullptr;
    for (kelp::Node* n : layer_->getChildren()) {
        // The sea has no name to look it up by, so it is recognised as the battle layer's sprite
        // with a grid of more than one column. If several matched, the last one would be used.
        if (auto* s = dynamic_cast<kelp::Sprite*>(n); s && s->getGridColumns() > 1) sea = s;
    }
    ASSERT_NE(sea, nullptr);
    // The opaque panel: the screen's plate that leaves nothing out itself.
    std::vector<kelp::Rect> panels;
    for (kelp::Node* n : screen->getContentNode()->getChildren()) {
        auto* plate = dynamic_cast<kelp::Scale9Sprite*>(n);
        // A plate with a covered rectangle of its own is one that leaves a part undrawn, so it
        // cannot be the panel. The count is asserted below because underPanel reads panels[0].
        if (!plate || plate->getCoveredRect().size.width > 0) continue;
        const kelp::Vec2 a = plate->convertToWorldSpace(kelp::Vec2(0, 0));
        const kelp::Vec2 b =
            plate->convertToWorldSpace(kelp::Vec2(plate->getContentSize().width, plate->getContentSize().height));
        // The two converted corners may come out in either order, so the origin takes the smaller
        // coordinates and the size the absolute differences. Without this a flipped axis would
        // give a negative size and containsPoint would fail.
        panels.emplace_back(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    ASSERT_EQ(panels.size(), 1u);
    auto underPanel = [&](const kelp::Rect& own, kelp::Node* of) {
        const kelp::Vec2 a = of->convertToWorldSpace(own.origin);
        const kelp::Vec2 b = of->convertToWorldSpace(own.origin + kelp::Vec2(own.size.width, own.size.height));
        // Two opposite corners are enough, as both shapes are upright rectangles. The width test
        // comes first because an empty rectangle, meaning nothing is left out, could otherwise
        // pass with its single point inside the panel.
        return own.size.width > 0 && panels[0].containsPoint(a) && panels[0].containsPoint(b);
    };
    EXPECT_TRUE(underPanel(sea->getCoveredRect(), sea));
    EXPECT_TRUE(underPanel(screen->getCoveredRect(), screen));

    tapNode(screen->getCloseItem());
    frame();
    EXPECT_EQ(UpgradeLayer::getInstance(), nullptr);
    // A width of zero means that nothing is left out any more. If the hole outlived the screen,
    // the battle would show a gap in the sea where the panel used to be.
    EXPECT_EQ(sea->getCoveredRect().size.width, 0);
}

// The panel is left out under the rows' opaque middles, and only there: each
// hole lies inside a row's plate and inside the list's window, also while
// the list scrolls, and the assist tab's rows take over when it shows.
TEST_F(UpgradeScreenTest, ThePanelIsLeftOutOnlyUnderTheRowsOnShow) {
    pastTutorial();
    UpgradeLayer* screen = openOn(UpgradeLayer::kBattleTab);
    ASSERT_NE(screen, nullptr);
    kelp::Scale9Sprite* panel = nullptr;
    for (kelp::Node* n : screen->getContentNode()->getChildren()) {
        // The panel reports its holes through getCoveredRects, the list, while its single
        // getCoveredRect stays empty. That is why a zero width picks it out here even though rows
        // already lie over it.
        if (auto* plate = dynamic_cast<kelp::Scale9Sprite*>(n); plate && plate->getCoveredRect().size.width == 0)
            panel = plate;
    }
    ASSERT_NE(panel, nullptr);
    auto worldOf = [](kelp::Node* n, const kelp::Rect& own) { return n->getNodeToWorldTransform().apply(own); };
    auto inside = [](const kelp::Rect& in, const kelp::Rect& of) {
        return in.getMinX() >= of.getMinX() && in.getMaxX() <= of.getMaxX() && in.getMinY() >= of.getMinY() &&
               in.getMaxY() <= of.getMaxY();
    };
    // Panel, table and plates each have their own coordinates, so all rectangles are brought to
    // world space before they are compared. An ASSERT inside this lambda leaves only the lambda;
    // the test then goes on to its next step, and `when` tells which call failed.
    auto check = [&](int tab, const char* when) {
        UpgradeTabNode* node = screen->getTabNode(tab);
        ASSERT_NE(node, nullptr) << when;
        kelp::TableView* table = node->getTableView();
        const kelp::Rect window =
            worldOf(table, kelp::Rect(0, 0, table->getViewSize().width, table->getViewSize().height));
        std::vector<kelp::Rect> plates;
        for (const auto& row : node->getRows()) {
            // Rows outlive their cells: one without a parent is scrolled out of view at the
            // moment. Its plate must not count, or a hole left behind by a vanished row could pass
            // as lying under it.
            if (!row->getParent()) continue;
            kelp::Node* plate = row->getChildByName(rowparts::kRowPlateName);
            ASSERT_NE(plate, nullptr) << when;
            plates.push_back(
                worldOf(plate, kelp::Rect(0, 0, plate->getContentSize().width, plate->getContentSize().height)));
        }
        const std::vector<kelp::Rect>& holes = panel->getCoveredRects();
        // Without a lower bound an empty list would pass, since the loop below would have nothing
        // to check.
        EXPECT_GE(holes.size(), 4u) << when;
        for (const kelp::Rect& own : holes) {
            const kelp::Rect hole = worldOf(panel, own);
            EXPECT_TRUE(inside(hole, window)) << when;
            // A hole has to fit inside one plate entirely. A hole spanning two neighbouring rows
            // would uncover the gap between them, where nothing opaque is drawn.
            EXPECT_TRUE(std::any_of(plates.begin(), plates.end(), [&](const kelp::Rect& p) { return inside(hole, p); }))
                << when;
            // The plate's opaque middle: most of its height, all but its rounded ends.
            EXPECT_GT(hole.size.height, 40.0f) << when;
            EXPECT_GT(hole.size.width, 300.0f) << when;
        }
    };
    check(UpgradeLayer::kBattleTab, "opened");
    kelp::TableView* table = screen->getTabNode(UpgradeLayer::kBattleTab)->getTableView();
    input_.touchDown(tableGrip(table));
    frame();
    // The finger stays down 37 units from where it started, so the check runs while the rows stand
    // at an offset of the drag's making. Holes worked out only when the screen opens would now lie
    // beside their rows.
    input_.touchMove(tableGrip(table) + kelp::Vec2(0, 37));
    frame();
    check(UpgradeLayer::kBattleTab, "scrolled, held");
    input_.touchUp(tableGrip(table) + kelp::Vec2(0, 37));
    frame();
    tapNode(screen->getTabButton(UpgradeLayer::kAssistTab));
    frame();
    check(UpgradeLayer::kAssistTab, "assist tab");
}

// The loop ends on tab 2, where the coin label is hidden. The wallet changes that follow therefore
// test a label nobody sees: if refreshing skipped hidden labels, going back to another tab would
// show an old amount.
TEST_F(UpgradeScreenTest, HeaderFollowsTheTabAndTheHiddenCoinLabelStillCounts) {
    pastTutorial();
    UpgradeLayer* screen = openOn(UpgradeLayer::kBattleTab);
    ASSERT_NE(screen, nullptr);
    struct Case {
        int tab;
        kelp::Node* shown;
        kelp::Node* hidden;
    };
    for (const Case c : {Case{0, screen->getMainAttackLabel(), screen->getCrystalLabel()},
                         Case{1, screen->getViceAttackLabel(), screen->getMainAttackLabel()},
                         Case{2, screen->getCrystalLabel(), screen->getCoinLabel()}}) {
        SCOPED_TRACE(c.tab);
        tapNode(screen->getTabButton(c.tab));
        EXPECT_TRUE(c.shown->isVisible());
        EXPECT_FALSE(c.hidden->isVisible());
        EXPECT_EQ(screen->getTabButton(c.tab)->isSelected(), true);
    }
    setCoins(123, 1);
    EXPECT_EQ(textOf(screen->getCoinLabel()), GetBigNumInfoExp(GameData::sharedGameData()->GetMyCoin()));
    GameData::sharedGameData()->AddCrystalNum(7);
    EXPECT_EQ(textOf(screen->getCrystalLabel()), std::to_string(GameData::sharedGameData()->GetCrystalNum()));
}

// The guide id and the cannon record decide at opening whether a step is shown, so both are set
// before openOn. With guide 6, for instance, the step appears while vice cannon 1 is unbuilt and
// stays away once its record says level 1.
TEST_F(UpgradeScreenTest, TutorialStepsOfTheScreen) {
    struct Case {
        int guide;
        int viceLevel;
        int stringId;   ///< -1: no step
        bool laterTabs; ///< assist and god buttons visible
        int guideAfter;
    };
    for (const Case c :
         {Case{0, 0, -1, false, 0}, Case{3, 0, -1, false, 3}, Case{2, 0, 268, false, 2}, Case{6, 0, 270, true, 6},
          Case{6, 1, -1, true, 6}, Case{10003, 0, 43, true, 10004}, Case{10003, 0, -1, true, 10003}}) {
        SCOPED_TRACE(c.guide);
        clearLog();
        GameData::sharedGameData()->SetGuideId(c.guide);
        if (c.viceLevel) CannonData::getInstance()->SetViceCannonRecord(1, c.viceLevel, -1);
        // The gods step points at a summon only the crystals cover: the
        // second 10003 case has none, and its step waits.
        if (c.guide == 10003 && c.stringId >= 0) GameData::sharedGameData()->AddCrystalNum(1);
        UpgradeLayer* screen = openOn(UpgradeLayer::kBattleTab);
        ASSERT_NE(screen, nullptr);
        if (c.stringId < 0) {
            EXPECT_EQ(guidesOpened(), 0u);
        } else {
            ASSERT_EQ(guidesOpened(), 1u);
            GuideLayer* g = GuideLayer::getCurrent();
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->getText(), c.stringId > 0 ? std::string(LoadString(c.stringId)) : std::string());
            // On the lit control, whichever tab the screen opened on.
            const kelp::Node* lit = nullptr;
            // The lit control is looked up through the tab that owns it: the main cannon's upgrade
            // button for guide 2, vice cannon 1's for guide 6, and the summon button for 10003.
            // The tab node exists only if the step has switched to it, so this has to follow the
            // opening.
            if (c.guide == 2) {
                lit = static_cast<BattleTabNode*>(screen->getTabNode(UpgradeLayer::kBattleTab))
                          ->getMainRow()
                          ->getUpgradeItem();
            } else if (c.guide == 6) {
                lit = static_cast<AssistTabNode*>(screen->getTabNode(UpgradeLayer::kAssistTab))
                          ->getRow(1)
                          ->getUpgradeItem();
            } else {
                lit = static_cast<GodPurchaseItem*>(screen->getTabNode(UpgradeLayer::kGodTab)->getShownRow(0))
                          ->getBuyItem();
            }
            ASSERT_NE(lit, nullptr);
            testsupport::expectSpotlightOn(*g, *lit);
            EXPECT_TRUE(g->isModalGuide());
            EXPECT_EQ(g->getGuideKey(), c.guide == 10003 ? 10002 : 0);
        }
        // The vice step keeps to the assist tab: the others go while it
        // shows. The gods step turns to the god tab, where its summon is.
        const bool viceStep = c.guide == 6 && c.stringId > 0;
        const bool godsStep = c.guide == 10003 && c.stringId >= 0;
        EXPECT_EQ(screen->getCurrentTab(), viceStep   ? UpgradeLayer::kAssistTab
                                           : godsStep ? UpgradeLayer::kGodTab
                                                      : UpgradeLayer::kBattleTab);
        EXPECT_EQ(screen->getTabButton(UpgradeLayer::kBattleTab)->isVisible(), !viceStep);
        EXPECT_EQ(screen->getTabButton(UpgradeLayer::kAssistTab)->isVisible(), c.laterTabs);
        EXPECT_EQ(screen->getTabButton(UpgradeLayer::kGodTab)->isVisible(), c.laterTabs && !viceStep);
        // Showing the step moves the guide only in the first 10003 case, to 10004. In the second
        // 10003 case no step appears and the id stays, so the step can still come on a later
        // opening.
        EXPECT_EQ(GameData::sharedGameData()->getGuideId(), c.guideAfter);
        // The cases share one test body, so the fixture is torn down and set up by hand: otherwise
        // guide ids, cannon levels and crystals would leak into the next case. The SetUp after the
        // last case leaves a live fixture for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(UpgradeScreenTest, MainLevelPaysTheShownPriceAndRefreshesEveryObserver) {
    GameData::sharedGameData()->SetGuideId(2);
    UpgradeLayer* screen = openOn(UpgradeLayer::kBattleTab);
    ASSERT_NE(screen, nullptr);
    // The pair is a value and a power of 1000, so this is 500 times 1000 squared, or 500 million:
    // far more than the price needs, so the tap cannot fail for want of coins.
    setCoins(500, 2);
    auto* tab = static_cast<BattleTabNode*>(screen->getTabNode(UpgradeLayer::kBattleTab));
    MainCannonBattleItem* row = tab->getMainRow();
    ASSERT_NE(row, nullptr);
    // The price and the wallet are copied before the tap. Buying refreshes the row to the next
    // level's price, and a subtraction done with that one would not match what was paid.
    const BigNumInfo price = row->getInfo().upgradeCost;
    EXPECT_EQ(textOf(row->getCostLabel()), GetBigNumInfoExp(price));
    const BigNumInfo before = GameData::sharedGameData()->GetMyCoin();
    const int level = CannonData::getInstance()->getMainCannonLevel();
    audio_->clear();
    tapNode(row->getUpgradeItem());

    EXPECT_EQ(CannonData::getInstance()->getMainCannonLevel(), level + 1);
    const BigNumInfo after = GameData::sharedGameData()->GetMyCoin();
    // The amounts are compared as the text the player sees, so a rounding difference too small to
    // be shown does not fail the test.
    EXPECT_EQ(GetBigNumInfoExp(after), GetBigNumInfoExp(subResult(before, price)));
    EXPECT_EQ(soundsOf("Sound/ogg/click.ogg"), 1u);
    EXPECT_EQ(GameData::sharedGameData()->getGuideId(), 3);
    // The row, the header, the battle's panel and counter all show the new state.
    EXPECT_EQ(textOf(row->getLevelLabel()), formatText("lv.%d", level + 1));
    EXPECT_EQ(textOf(row->getCostLabel()), GetBigNumInfoExp(CannonData::getInstance()->getMainUpgradeCost()));
    EXPECT_EQ(textOf(screen->getCoinLabel()), GetBigNumInfoExp(after));
    EXPECT_EQ(textOf(screen->getMainAttackLabel()),
              GetBigNumInfoExp(CannonData::getInstance()->getMainCannonAttack(true)));
    EXPECT_EQ(mainPanel()->getInfo().level, level + 1);
    EXPECT_EQ(textOf(fields().hud.coinLabel), GetBigNumInfoExp(after));
}

TEST_F(UpgradeScreenTest, ViceCannonBuiltOnTheAssistTabTakesItsBattleSlot) {
    pastTutorial();
    UpgradeLayer* screen = openOn(UpgradeLayer::kAssistTab);
    ASSERT_NE(screen, nullptr);
    setCoins(500, 3);
    auto* tab = static_cast<AssistTabNode*>(screen->getTabNode(UpgradeLayer::kAssistTab));
    ViceCannonAssistItem* row = tab->getRow(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getCaptionLabel()->getString(), LoadString(276));
    tapNode(row->getUpgradeItem());
    frame();
    EXPECT_EQ(CannonData::getInstance()->getViceCannonLevel(1), 1);
    EXPECT_EQ(row->getCaptionLabel()->getString(), LoadString(277));
    bool inSlot = false;
    // The cannon is searched for by id and not by its place in the list. The cast to ViceCannon is
    // reached only for id 1, because && stops at the first false part.
    for (BaseCannon* c : layer_->getViceCannons())
        inSlot |= c->getCannonId() == 1 && static_cast<ViceCannon*>(c)->GetLevel() == 1;
    EXPECT_TRUE(inSlot);
    EXPECT_EQ(textOf(screen->getViceAttackLabel()),
              GetBigNumInfoExp(CannonData::getInstance()->getTotalViceCannonAttack()));
}

// A vice row writes its texts and button only when they change: after every
// wallet change, level bought and skill come due they must still be what
// the figures say.
TEST_F(UpgradeScreenTest, ViceRowFollowsTheWalletLevelsAndASkillComingDue) {
    pastTutorial();
    CannonData* cannons = CannonData::getInstance();
    // Starting at level 8 puts the skill two purchases away: the first gives level 9, the second
    // level 10, where skill 1 falls due and the button starts selling the skill in place of a
    // level.
    cannons->SetViceCannonRecord(3, 8, -1);
    UpgradeLayer* screen = openOn(UpgradeLayer::kAssistTab);
    ASSERT_NE(screen, nullptr);
    setCoins(500, 6);
    ViceCannonAssistItem* row = static_cast<AssistTabNode*>(screen->getTabNode(1))->getRow(3);
    ASSERT_NE(row, nullptr);
    kelp::SpriteFrameCache* frames = kelp::SpriteFrameCache::getInstance();
    auto expectShown = [&](const char* when) {
        SCOPED_TRACE(when);
        const ViceCannonAssistInfo& info = row->getInfo();
        // A study skill id of -1 means that no skill is waiting. The expected price comes from
        // CannonData and not from the row's own info, so a row that missed a refresh cannot agree
        // with itself.
        const int skill = cannons->GetStudySkillId(3);
        const BigNumInfo price = skill != -1 ? cannons->getViceCannonSkillCost(3) : cannons->getViceCannonCost(3);
        EXPECT_EQ(textOf(row->getCostLabel()), GetBigNumInfoExp(price));
        EXPECT_EQ(textOf(row->getLevelLabel()), formatText("lv.%d", cannons->getViceCannonLevel(3)));
        const bool covered = isEnough(GameData::sharedGameData()->GetMyCoin(), price);
        kelp::Node* image = row->getUpgradeItem()->getNormalImage();
        kelp::SpriteFrame* shown = nullptr;
        // The button's picture may be either sprite class, so both casts are tried and whichever
        // fits supplies the frame. Comparing frame pointers works because the cache hands out one
        // object for a name.
        if (auto* nine = dynamic_cast<kelp::Scale9Sprite*>(image)) shown = nine->getSpriteFrame();
        if (auto* sprite = dynamic_cast<kelp::Sprite*>(image)) shown = sprite->getSpriteFrame();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown, frames->getSpriteFrameByName(covered ? rowparts::kBuyImage : rowparts::kDearImage));
        if (skill != -1) {
            // The captions lie in blocks of eight per cannon: for cannon 3 and skill 1 the id is
            // 97 + 24 + 1 = 122. A skill adds no fixed gain, so the gain label has to be emptied
            // and not left with the last level's text.
            EXPECT_EQ(row->getCaptionLabel()->getString(), LoadString(97 + 8 * 3 + skill));
            EXPECT_EQ(row->getGainLabel()->getString(), "");
        } else {
            EXPECT_EQ(row->getCaptionLabel()->getString(), LoadString(277));
            EXPECT_EQ(row->getGainLabel()->getString(), rowparts::gainCaption(info.nextAttackAdded));
            EXPECT_EQ(textOf(row->getAttackLabel()), GetBigNumInfoExp(cannons->getViceCannonAttack(3)));
        }
    };
    expectShown("rich");
    auto coverShare = [&](float share) {
        // The share is taken of the price on show now, which changes with each purchase. Scaling
        // may push the value out of its usual range, for example 1.5 halved to 0.75, so
        // raiseBigNum settles value and base before they become the wallet.
        const BigNumInfo price = row->getInfo().upgradeCost;
        BigNumInfo coins{price.value * share, price.base};
        raiseBigNum(coins);
        setCoins(coins.value, coins.base);
    };
    struct Step {
        const char* what;
        float share; ///< of the price shown; 0 = tap the button
    };
    // The order carries the test. The second half price changes nothing on show, so a row that
    // skips writing must still be right; a tap works only because the step before it made the
    // price affordable; and the last two shares are of the skill's price, as level 10 has been
    // reached by then.
    const Step steps[] = {{"half the price", 0.5f}, {"half again", 0.5f},       {"just the price", 1.0f},
                          {"level 9 bought", 0.0f}, {"twice the price", 2.0f},  {"level 10: a skill due", 0.0f},
                          {"half the skill", 0.5f}, {"the skill's price", 1.0f}};
    for (const Step& step : steps) {
        if (step.share == 0.0f) {
            tapNode(row->getUpgradeItem());
            frame();
        } else {
            coverShare(step.share);
        }
        expectShown(step.what);
    }
    EXPECT_EQ(cannons->getViceCannonLevel(3), 10);
    EXPECT_EQ(cannons->GetStudySkillId(3), 1);
}

TEST_F(UpgradeScreenTest, ViceSkillLearntShowsOnTheRowAndInTheInfoDialog) {
    pastTutorial();
    CannonData::getInstance()->SetViceCannonRecord(1, 10, -1);
    UpgradeLayer* screen = openOn(UpgradeLayer::kAssistTab);
    ASSERT_NE(screen, nullptr);
    setCoins(500, 4);
    ViceCannonAssistItem* row = static_cast<AssistTabNode*>(screen->getTabNode(1))->getRow(1);
    ASSERT_EQ(CannonData::getInstance()->GetStudySkillId(1), 1);
    // Cannon 1's block starts at 97 + 8, so skill 1 has caption 106. Its description follows the
    // same scheme from 177, giving 186.
    EXPECT_EQ(row->getCaptionLabel()->getString(), LoadString(97 + 8 + 1));
    EXPECT_EQ(row->getSkillText()->getString(), LoadString(177 + 8 + 1));
    EXPECT_EQ(row->getGainLabel()->getString(), "");
    EXPECT_EQ(textOf(row->getCostLabel()), GetBigNumInfoExp(CannonData::getInstance()->getViceCannonSkillCost(1)));
    const BigNumInfo attackBefore = CannonData::getInstance()->getViceCannonAttack(1);

    tapNode(row->getUpgradeItem());
    // While a skill is due the button sells the skill and not a level, so the level stays at 10
    // and only the waiting skill goes. The attack must still rise, because the skill adds to it.
    EXPECT_EQ(CannonData::getInstance()->getViceCannonLevel(1), 10);
    EXPECT_EQ(CannonData::getInstance()->GetStudySkillId(1), -1);
    EXPECT_FALSE(row->getSkillText()->isVisible());
    EXPECT_EQ(row->getCaptionLabel()->getString(), LoadString(277));
    EXPECT_TRUE(isBigger(CannonData::getInstance()->getViceCannonAttack(1), attackBefore));

    // A tap on the row's picture (no button there) opens its dialog.
    tapAt(row->convertToWorldSpace(kelp::Vec2(42, 37)));
    CannonInfoLayer* dialog = CannonInfoLayer::getInstance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getCannonId(), 1);
    bool attackShown = false;
    for (kelp::Node* n : dialog->getChildren())
        for (kelp::Node* label : n->getChildren())
            attackShown |= textOf(label) == GetBigNumInfoExp(CannonData::getInstance()->getViceCannonAttack(1));
    EXPECT_TRUE(attackShown);
    // Touches beside its close button reach nothing beneath.
    const int level = CannonData::getInstance()->getViceCannonLevel(1);
    // The button under the dialog would react if the touch got through. An unchanged level shows
    // that the dialog swallowed it.
    tapNode(row->getUpgradeItem());
    EXPECT_EQ(CannonData::getInstance()->getViceCannonLevel(1), level);
    tapNode(dialog->getCloseItem());
    EXPECT_EQ(CannonInfoLayer::getInstance(), nullptr);
}

TEST_F(UpgradeScreenTest, GodsNeedCrystalsAndStopAtTheirMaximum) {
    pastTutorial();
    UpgradeLayer* screen = openOn(UpgradeLayer::kGodTab);
    ASSERT_NE(screen, nullptr);
    auto* tab = static_cast<GodTabNode*>(screen->getTabNode(UpgradeLayer::kGodTab));
    GodData* gods = GodData::sharedCache();
    // The row is looked up again on each call instead of being kept, because a purchase reloads
    // the table and may put another row in the first place. Index 0 is the summon row; owned gods
    // follow from 1.
    auto buyRow = [&] { return static_cast<GodPurchaseItem*>(GodTabNode::getShownRows().front().second); };
    ASSERT_EQ(GodTabNode::getShownRows().size(), 1u);
    EXPECT_FALSE(buyRow()->getBuyItem()->isEnabled());
    tapNode(buyRow()->getBuyItem());
    EXPECT_EQ(gods->getGodNum(), 0);

    const int price = gods->getPurchaseGodCost(1);
    // Exactly 1000 crystals are left after the summon. The same 1000 is checked again later, to
    // show that a tap on a god at its maximum costs nothing.
    GameData::sharedGameData()->AddCrystalNum(price + 1000);
    EXPECT_TRUE(buyRow()->getBuyItem()->isEnabled());
    tapNode(buyRow()->getBuyItem());
    ASSERT_EQ(gods->getGodNum(), 1);
    EXPECT_EQ(GameData::sharedGameData()->GetCrystalNum(), 1000);
    {
        // The summon shows the new god: its picture, name and bonus spring up, then go.
        kelp::Node* reveal = kelp::Director::getInstance()->getRunningScene()->getChildByName(godreveal::kNodeName);
        ASSERT_NE(reveal, nullptr);
        const std::string name = LoadString(gods->getOwnedGodList().front()->id + 7);
        bool named = false;
        for (kelp::Node* n : reveal->getChildren())
            if (auto* l = dynamic_cast<VoLableTTF*>(n)) named = named || l->getString() == name;
        EXPECT_TRUE(named) << name;
        // The extra 0.2 seconds carry the run past the end of the reveal, so its removal does not
        // hang on the last frame's rounding.
        run(godreveal::kSeconds + 0.2f);
        EXPECT_EQ(kelp::Director::getInstance()->getRunningScene()->getChildByName(godreveal::kNodeName), nullptr);
    }
    EXPECT_EQ(tab->getTableView()->getNumberOfCells(), 2);
    ASSERT_EQ(GodTabNode::getShownRows().size(), 2u);

    const int god = gods->getOwnedGodList().front()->id;
    gods->SetGodLevel(god, gods->getGodMaxLevel(god));
    // SetGodLevel changes the data directly, without the screen's purchase path, so the table has
    // to be reloaded before its row can show the maximum.
    tab->ReloadData();
    GodUpgradeInfoItem* row = nullptr;
    for (const auto& r : GodTabNode::getShownRows())
        if (r.first == 1) row = static_cast<GodUpgradeInfoItem*>(r.second);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isUpgradable());
    tapNode(row->getUpgradeItem());
    EXPECT_EQ(GameData::sharedGameData()->GetCrystalNum(), 1000);
    EXPECT_EQ(gods->getGodLevel(god), gods->getGodMaxLevel(god));
    ASSERT_FALSE(Qel_toast::getRunningToasts().empty());

    // The summon button turns from buyable to too dear in place (no new row):
    // a disabled item draws its disabled image, which must be the too-dear
    // frame, not the orange one it showed while buyable.
    const auto frameOf = [](kelp::Node* image) -> kelp::SpriteFrame* {
        auto* nine = dynamic_cast<kelp::Scale9Sprite*>(image);
        return nine ? nine->getSpriteFrame() : nullptr;
    };
    kelp::SpriteFrameCache* frames = kelp::SpriteFrameCache::getInstance();
    kelp::SpriteFrame* buyFrame = frames->getSpriteFrameByName(rowparts::kBuyImage);
    kelp::SpriteFrame* dearFrame = frames->getSpriteFrameByName(rowparts::kDearImage);
    ASSERT_NE(buyFrame, nullptr);
    ASSERT_NE(dearFrame, nullptr);
    GameData* wallet = GameData::sharedGameData();
    // Taking away the whole balance first makes the next line leave exactly the price of the next
    // god. This tests the boundary: a balance equal to the price must be enough.
    wallet->AddCrystalNum(-wallet->GetCrystalNum());
    wallet->AddCrystalNum(gods->getPurchaseGodCost(gods->getGodNum() + 1));
    buyRow()->refresh();
    kelp::MenuItemSprite* summon = buyRow()->getBuyItem();
    EXPECT_TRUE(summon->isEnabled());
    EXPECT_EQ(frameOf(summon->getNormalImage()), buyFrame);
    wallet->AddCrystalNum(-wallet->GetCrystalNum());
    buyRow()->refresh();
    EXPECT_FALSE(summon->isEnabled());
    EXPECT_EQ(frameOf(summon->getDisabledImage()), dearFrame);
    EXPECT_EQ(frameOf(summon->getNormalImage()), dearFrame);
}

TEST_F(UpgradeScreenTest, ReusedCellsShowTheirOwnRowAfterALongScroll) {
    pastTutorial();
    UpgradeLayer* screen = openOn(UpgradeLayer::kAssistTab);
    ASSERT_NE(screen, nullptr);
    kelp::TableView* table = screen->getTabNode(1)->getTableView();
    // The drags go both ways and some are longer than the list can follow, so cells are recycled
    // at both ends. The second of running after each lets the list come to rest before the cells
    // are read.
    for (float dy : {300.0f, 300.0f, 300.0f, -250.0f, 400.0f, -900.0f, 120.0f}) {
        drag(tableGrip(table), dy);
        run(1.0f);
        for (kelp::TableViewCell* cell : table->getVisibleCells()) {
            ASSERT_EQ(cell->getChildrenCount(), 1u);
            auto* row = dynamic_cast<ViceCannonAssistItem*>(cell->getChildren().front());
            ASSERT_NE(row, nullptr);
            // Cannon ids start at 1 and cell indices at 0, so cell 4 must hold cannon 5. A
            // recycled cell that kept its former row would break this, as would one holding two
            // rows, which the child count above catches.
            EXPECT_EQ(row->getInfo().id, cell->getIdx() + 1) << "offset " << table->getContentOffset().y;
        }
    }
    // Buttons of rows that came back into view still take taps.
    setCoins(500, 3);
    ViceCannonAssistItem* row = static_cast<AssistTabNode*>(screen->getTabNode(1))->getRow(1);
    // Where the last drag leaves the list decides whether row 1 is on show. A tap outside the
    // table's window would not reach the button, so the purchase is tried only when that point can
    // be touched.
    if (row->isRunning() && table->isWorldPointInView(row->convertToWorldSpace(kelp::Vec2(324, 40)))) {
        tapNode(row->getUpgradeItem());
        EXPECT_EQ(CannonData::getInstance()->getViceCannonLevel(1), 1);
    }
}

TEST_F(UpgradeScreenTest, ADragOverAButtonScrollsAndDoesNotPressIt) {
    pastTutorial();
    UpgradeLayer* screen = openOn(UpgradeLayer::kAssistTab);
    ASSERT_NE(screen, nullptr);
    setCoins(500, 8);
    kelp::TableView* table = screen->getTabNode(1)->getTableView();
    ViceCannonAssistItem* row = static_cast<AssistTabNode*>(screen->getTabNode(1))->getRow(2);
    const kelp::Size s = row->getUpgradeItem()->getContentSize();
    const kelp::Vec2 onButton = row->getUpgradeItem()->convertToWorldSpace(kelp::Vec2(s.width / 2, s.height / 2));
    // A small wobble is still a tap.
    drag(onButton, 3.0f, 2);
    ASSERT_EQ(CannonData::getInstance()->getViceCannonLevel(2), 1);
    const float offset = table->getContentOffset().y;
    drag(onButton, 120.0f);
    EXPECT_EQ(CannonData::getInstance()->getViceCannonLevel(2), 1);
    EXPECT_GT(table->getContentOffset().y, offset + 50.0f);
    run(1.0f);
    // The wheel scrolls too, within the ends.
    const float before = table->getContentOffset().y;
    input_.wheel(tableGrip(table), -2.0f);
    // One wheel step moves the list by 40 units against its sign, so -2 adds 80 unless the upper
    // end comes first. The 100 steps that follow would go 4000 units the other way and must stop
    // at the lower end.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, std::min(before + 80.0f, table->maxContainerOffset().y));
    input_.wheel(tableGrip(table), 100.0f);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, table->minContainerOffset().y);
}

TEST_F(UpgradeScreenTest, DamagedSkillAndGodRecordsStillOpenTheScreen) {
    struct Case {
        const char* key;
        const char* value;
    };
    // The values cover different kinds of damage: JSON cut off in the middle, well-formed JSON
    // naming skill 99, a negative god level, and an array closed wrongly.
    for (const Case c : {Case{"MainCannonSkillInfo", "{\"levelInfos\":[{\"skillId\":1,"},
                         Case{"MainCannonSkillInfo", "{\"levelInfos\":[{\"skillId\":99,\"level\":3}]}"},
                         Case{"God3", "-4"}, Case{"ViceCannonSkillInfo", "[{\"idx\":42}"}}) {
        SCOPED_TRACE(c.key);
        save().setStringForKey(c.key, c.value);
        // The singletons keep what they read, so a changed record has no effect on live ones.
        // Destroying them after the write makes the next use load the damaged value, and the log
        // capture starts before the screens are opened, so it can catch the complaint.
        CannonData::destroy();
        GodData::destroy();
        GameData::sharedGameData()->AddCrystalNum(5000);
        testsupport::LogCapture log;
        for (int tab = 0; tab < UpgradeLayer::kTabCount; ++tab) {
            UpgradeLayer* screen = openOn(tab);
            ASSERT_NE(screen, nullptr);
            ASSERT_NE(screen->getTabNode(tab), nullptr);
            EXPECT_GT(screen->getTabNode(tab)->getTableView()->getNumberOfCells(), 0);
            screen->removeFromParent();
        }
        // Opening is not enough: the log must also name the damaged key, so that a lost record
        // leaves a trace.
        EXPECT_GE(log.count(c.key), 1);
        TearDown();
        SetUp();
    }
}

// Every purchase on the screen stores what is bought and what it cost in one
// commit: a crash between two commits would give a level for nothing or take
// the price for nothing. The buttons' own handlers run, without frames, so no
// periodic save falls in between.
TEST_F(UpgradeScreenTest, EveryPurchaseIsOneCommit) {
    pastTutorial();
    int commits = 0;
    kelp::UserDefault::setWriteObserver([&] { ++commits; });
    // The observer holds a reference to the local `commits`. A destructor clears it on any way
    // out, including an ASSERT that returns early; a plain call at the end would be skipped then,
    // and a later write would touch a dead variable.
    struct Restore {
        ~Restore() { kelp::UserDefault::setWriteObserver(nullptr); }
    } restore;
    setCoins(900, 6);
    GameData::sharedGameData()->AddCrystalNum(50000);
    CannonData* cannons = CannonData::getInstance();
    GodData* gods = GodData::sharedCache();
    cannons->addMainCannonLevel(250); // every main skill row can be bought
    int skillsBought = 0;

    auto buy = [&](const char* what, kelp::MenuItem* button, const std::function<int()>& bought) {
        SCOPED_TRACE(what);
        ASSERT_NE(button, nullptr);
        const int before = bought();
        // The counter is reset right before the button runs, so writes from setting up, opening
        // the screen or the previous purchase are not counted. `bought` reads the stored figure
        // before and after, which rules out a single commit that sold nothing.
        commits = 0;
        button->activate();
        EXPECT_GT(bought(), before);
        EXPECT_EQ(commits, 1);
    };

    UpgradeLayer* screen = openOn(UpgradeLayer::kBattleTab);
    ASSERT_NE(screen, nullptr);
    auto* battle = static_cast<BattleTabNode*>(screen->getTabNode(UpgradeLayer::kBattleTab));
    buy("main level", battle->getMainRow()->getUpgradeItem(), [&] { return cannons->getMainCannonLevel(); });
    for (const auto& row : battle->getRows()) {
        if (auto* snipe = dynamic_cast<PurchaseMainCannonBattleItem*>(row.get()))
            buy("snipe strike", snipe->getBuyItem(), [&] { return cannons->GetMainCannonPurchaseSkillLevel(); });
        if (auto* skill = dynamic_cast<MainSkillBattleItem*>(row.get()); skill && skill->isBuyable()) {
            // The id is copied out of the row, so the lambda asks CannonData about this skill
            // whatever the row shows after its refresh.
            const int id = skill->getInfo().skillId;
            buy("main skill", skill->getBuyItem(), [&] { return cannons->GetMainSkillLevel(id); });
            ++skillsBought;
        }
    }
    // The loop passes over rows that cannot be bought. This makes sure that it did not pass over
    // all of them.
    EXPECT_GT(skillsBought, 0);

    screen = openOn(UpgradeLayer::kAssistTab);
    ViceCannonAssistItem* vice = static_cast<AssistTabNode*>(screen->getTabNode(UpgradeLayer::kAssistTab))->getRow(1);
    ASSERT_NE(vice, nullptr);
    // The same button serves both purchases: the first takes cannon 1 from level 0 to 1, the
    // second from 1 to 2, and building must be as much a single commit as levelling.
    buy("vice build", vice->getUpgradeItem(), [&] { return cannons->getViceCannonLevel(1); });
    buy("vice level", vice->getUpgradeItem(), [&] { return cannons->getViceCannonLevel(1); });

    screen = openOn(UpgradeLayer::kGodTab);
    auto* godBuy = static_cast<GodPurchaseItem*>(GodTabNode::getShownRows().front().second);
    buy("god", godBuy->getBuyItem(), [&] { return gods->getGodNum(); });
    // The table is reloaded so that the god just bought has its row, at index 1 below the summon
    // row. The loop then picks that index, and its upgrade goes through the same commit check.
    static_cast<GodTabNode*>(screen->getTabNode(UpgradeLayer::kGodTab))->ReloadData();
    for (const auto& r : GodTabNode::getShownRows()) {
        if (r.first != 1) continue;
        const int god = gods->getOwnedGodList().front()->id;
        buy("god level", static_cast<GodUpgradeInfoItem*>(r.second)->getUpgradeItem(),
            [&] { return gods->getGodLevel(god); });
    }
}

} // namespace
