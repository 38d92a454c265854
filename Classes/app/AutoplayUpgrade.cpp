// The bot in the upgrade screen. Every few seconds it looks whether the
// screen sells something it can pay for that the battle's panels do not
// (skills, vice cannon builds and skills, gods), or anything at all after a
// longer while; then it opens the screen with the battle's button, buys
// until nothing is left that it can pay for, and closes it with the close
// button. Within the screen it buys gods whenever the crystals allow, and
// otherwise the purchase with the most attack per coin. A row off screen is
// brought into view by dragging the table as a finger would.
#include "app/Autoplay.h"

#include "battle/GameLayer.h"
#include "core/BigNumInfo.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/GodData.h"
#include "ui/guide/GuideLayer.h"
#include "ui/upgrade/AssistTabNode.h"
#include "ui/upgrade/BuyRow.h"
#include "ui/upgrade/UpgradeLayer.h"
#include "ui/upgrade/UpgradeTabNode.h"

#include "kelp/app/InputRouter.h"
#include "kelp/ui/Menu.h"
#include "kelp/ui/MenuItem.h"
#include "kelp/ui/TableView.h"

#include <cmath>
#include <vector>

namespace {

/// Seconds between looks at the screen, and after which it opens for levels alone.
constexpr float kLookInterval = 4.0f;
constexpr float kLevelsInterval = 20.0f;
/// A drag: this many frames of this many points.
constexpr int kDragFrames = 6;
constexpr float kDragStep = 30.0f;
/// Weights for what has no attack figure of its own: a share of the attack it helps.
constexpr double kFirstSkillShare = 1.0;
constexpr double kSkillShare = 0.3;
constexpr double kSnipeShare = 0.1;
constexpr double kViceSkillShare = 0.5;

double log10Of(const BigNumInfo& n) {
    if (n.value <= 0.0f) return -1e9;
    return std::log10(static_cast<double>(n.value)) + 3.0 * n.base;
}

bool affordable(const BigNumInfo& price) { return isEnough(GameData::sharedGameData()->GetMyCoin(), price); }

/// One thing the screen sells for coins, with its attack per coin (log10).
struct Pick {
    int tab = -1;
    int row = -1;
    double score = -1e18;
    bool extra = false; ///< not sold by the battle's panels
};

// The gain is worked out only for what the wallet covers: a late game has
// ten slots to weigh at every look, most of them too dear.
template <class Gain>
void consider(Pick& best, int tab, int row, Gain&& gain, double share, const BigNumInfo& price, bool extra) {
    if (!affordable(price)) return;
    const double score = log10Of(gain()) + std::log10(share) - log10Of(price);
    if (score > best.score) best = Pick{tab, row, score, extra};
}

Pick bestCoinPick(bool& anyExtra) {
    CannonData* data = CannonData::getInstance();
    Pick best;
    anyExtra = false;
    const BigNumInfo mainAttack = data->getMainCannonAttack(true);
    auto mainGain = [&mainAttack] { return mainAttack; };
    consider(
        best, UpgradeLayer::kBattleTab, 0, [data] { return data->getMainCannonNextAttackAdded(); }, 1.0,
        data->getMainUpgradeCost(), false);
    consider(best, UpgradeLayer::kBattleTab, 1, mainGain, kSnipeShare, data->getMainCannonSKill1Cost(), true);
    const std::vector<MainCannonSkillInfo> skills = data->getMainCannonSkillInfoList();
    for (size_t k = 0; k < skills.size(); ++k) {
        if (data->getMainCannonLevel() < skills[k].needLevel) continue;
        const int id = skills[k].id;
        const double share = data->GetMainSkillLevel(id) == 0 ? kFirstSkillShare : kSkillShare;
        consider(best, UpgradeLayer::kBattleTab, 2 + static_cast<int>(k), mainGain, share,
                 data->getMainSkillCostByIdx(id), true);
    }
    for (int id = 1; id <= AssistTabNode::kRowCount; ++id) {
        const bool built = data->getViceCannonLevel(id) > 0;
        if (data->GetStudySkillId(id) != -1) {
            consider(
                best, UpgradeLayer::kAssistTab, id - 1, [data, id] { return data->getViceCannonAttack(id); },
                kViceSkillShare, data->getViceCannonSkillCost(id), true);
        } else {
            consider(
                best, UpgradeLayer::kAssistTab, id - 1, [data, id] { return data->getNextViceCannonAddedAttack(id); },
                1.0, data->getViceCannonCost(id), !built);
        }
    }
    anyExtra = best.extra;
    return best;
}

/// The god row to tap (0 buys a new god), or -1.
int bestGodRow() {
    GodData* gods = GodData::sharedCache();
    const int crystals = GameData::sharedGameData()->GetCrystalNum();
    if (!gods->isPurchaseAllGod() && crystals >= gods->getPurchaseGodCost(gods->getGodNum() + 1)) return 0;
    const std::vector<GodInfo*> owned = gods->getOwnedGodList();
    int bestRow = -1, bestCost = 0;
    for (size_t i = 0; i < owned.size(); ++i) {
        const int id = owned[i]->id;
        if (gods->getGodLevel(id) >= gods->getGodMaxLevel(id)) continue;
        const int cost = gods->getUpgradeCost(id);
        if (cost > crystals) continue;
        if (bestRow < 0 || cost < bestCost) {
            bestRow = static_cast<int>(i) + 1;
            bestCost = cost;
        }
    }
    return bestRow;
}

bool usable(const kelp::MenuItem* item) {
    return item && item->isEnabled() && item->isRunning() && item->isVisibleInTree();
}

} // namespace

bool Autoplay::tickUpgrade(GameLayer* layer, float dt) {
    upgradeCooldown -= dt;
    kelp::Node* scene = layer->getGameScene();
    if (!scene) return false;
    if (scene->getChildByTag(GameLayer::TAG_UPGRADE)) {
        // A tutorial step over the screen is the pop-up code's to answer.
        if (GuideLayer::isInGuiding()) return false;
        if (purchaseCooldown > 0.0f) return true;
        purchaseCooldown = kPurchaseInterval;
        return shopInUpgrade();
    }
    if (!layer->isJustGameLayer() || upgradeCooldown > 0.0f) return false;
    upgradeCooldown = kLookInterval;
    return openUpgrade(layer);
}

bool Autoplay::openUpgrade(GameLayer* layer) {
    kelp::Node* menu = layer->getUpgradeMenu();
    if (!menu || !menu->isVisibleInTree() || menu->getChildren().empty()) return false;
    bool extra = false;
    const Pick pick = bestCoinPick(extra);
    sinceUpgradeOpened += kLookInterval;
    const bool worth = bestGodRow() >= 0 || extra || (pick.tab >= 0 && sinceUpgradeOpened >= kLevelsInterval);
    if (!worth) return false;
    auto* button = dynamic_cast<kelp::MenuItem*>(menu->getChildren().front());
    if (!usable(button)) return false;
    sinceUpgradeOpened = 0.0f;
    tap(centreOf(button));
    ++upgradeTaps;
    return true;
}

bool Autoplay::shopInUpgrade() {
    UpgradeLayer* screen = UpgradeLayer::getInstance();
    if (!screen || !screen->isRunning()) return false;
    int tabIndex = -1, row = -1;
    if (int god = bestGodRow(); god >= 0 && screen->getTabButton(UpgradeLayer::kGodTab) &&
                                screen->getTabButton(UpgradeLayer::kGodTab)->isVisible()) {
        tabIndex = UpgradeLayer::kGodTab;
        row = god;
    } else {
        bool extra = false;
        const Pick pick = bestCoinPick(extra);
        tabIndex = pick.tab;
        row = pick.row;
    }
    if (tabIndex < 0) {
        if (!usable(screen->getCloseItem())) return false;
        tap(centreOf(screen->getCloseItem()));
        ++upgradeTaps;
        return true;
    }
    if (screen->getCurrentTab() != tabIndex) {
        kelp::MenuItemSprite* button = screen->getTabButton(tabIndex);
        if (!button || !button->isVisibleInTree()) {
            // The tutorial hides this tab for now: done here.
            if (usable(screen->getCloseItem())) tap(centreOf(screen->getCloseItem()));
            return true;
        }
        tap(centreOf(button));
        ++upgradeTaps;
        return true;
    }
    UpgradeTabNode* tab = screen->getTabNode(tabIndex);
    kelp::TableView* table = tab ? tab->getTableView() : nullptr;
    if (!table) return false;
    if (table->isDragging() || table->isScrolling()) return true;
    // The biggest step shown that the wallet covers (BuyRow::buyButton).
    BuyRow* rowNode = tab->getShownRow(row);
    kelp::MenuItem* button = rowNode ? rowNode->buyButton() : nullptr;
    const kelp::Vec2 viewBottom = table->convertToWorldSpace(kelp::Vec2(0, 0));
    const float viewTop = viewBottom.y + table->getViewSize().height;
    const kelp::Vec2 grip = table->convertToWorldSpace(kelp::Vec2(40, table->getViewSize().height / 2));
    if (!button || !button->isRunning()) {
        // Not in a cell: the row is further down the table (rows fill from the top).
        const float rowTop = table->getContainer()->getContentSize().height - row * UpgradeTabNode::kCellHeight;
        const float shownTop = -table->getContentOffset().y + table->getViewSize().height;
        startDrag(grip, rowTop > shownTop ? -kDragStep : kDragStep);
        return true;
    }
    const kelp::Vec2 at = centreOf(button);
    const float margin = 20.0f;
    if (at.y < viewBottom.y + margin) {
        startDrag(grip, kDragStep);
        return true;
    }
    if (at.y > viewTop - margin) {
        startDrag(grip, -kDragStep);
        return true;
    }
    if (!usable(button)) return false;
    tap(at);
    ++upgradeTaps;
    ++purchaseTaps;
    return true;
}

void Autoplay::startDrag(const kelp::Vec2& from, float dy) {
    input.touchDown(from);
    dragPoint = from;
    dragStep = dy;
    dragFrames = kDragFrames;
}

void Autoplay::continueDrag() {
    dragPoint.y += dragStep;
    input.touchMove(dragPoint);
    if (--dragFrames == 0) input.touchUp(dragPoint);
}
