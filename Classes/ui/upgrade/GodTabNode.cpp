/*
 * Fills the god tab's table and keeps a list of the rows that sit in a cell, by index. A cell
 * asked for is emptied and given a new row, which is entered in the list; a cell recycled or
 * reused has its rows struck off first. A crystal change walks the list and passes each row to the
 * current tab. The list holds bare pointers and does not own the rows, so an entry must go before
 * its row does.
 */
#include "ui/upgrade/GodTabNode.h"

#include "core/TextUtil.h"
#include "progress/GameData.h"
#include "progress/GodData.h"
#include "ui/BattleUi.h"
#include "ui/upgrade/GodUpgradeInfoItem.h"

#include <algorithm>

namespace {
GodTabNode* s_godTab = nullptr;
std::vector<GodTabNode::ShownRow> s_shownGodRows;
} // namespace

GodTabNode* GodTabNode::create(BattleUi* battle) { return finishCreate(new GodTabNode(), battle); }

GodTabNode* GodTabNode::getCurrent() { return s_godTab; }
const std::vector<GodTabNode::ShownRow>& GodTabNode::getShownRows() { return s_shownGodRows; }

GodTabNode::~GodTabNode() {
    GameData::sharedGameData()->DelCrystalNotify(&GodTabNode::CrystalChange);
    // A tab built later may have taken over these statics, so an older one leaves them alone.
    if (s_godTab == this) {
        s_godTab = nullptr;
        s_shownGodRows.clear();
    }
}

bool GodTabNode::Init() {
    s_godTab = this;
    s_shownGodRows.clear();
    GameData::sharedGameData()->AddCrystalNotify(&GodTabNode::CrystalChange);
    purchaseInfo.text = LoadString(41);
    purchaseInfo.iconFrame = "god0.jpg";
    // Done before the table is built, as the purchase row prints this price when created.
    purchaseInfo.read();
    createTableView();
    return true;
}

int GodTabNode::GetNumberOfCells() { return GodData::sharedCache()->getGodNum() + 1; }

BuyRow* GodTabNode::CreateTabItemList(int index) {
    BuyRow* row = nullptr;
    if (index == 0) {
        row = GodPurchaseItem::create(&purchaseInfo, 0, [this] {
            ReloadData();
            if (battleUi) battleUi->ShowTutorialEnd();
        });
    } else {
        const std::vector<GodInfo*> owned = GodData::sharedCache()->getOwnedGodList();
        // Cell 0 is the purchase row, so cell 3 shows owned[2]. An index past the list gives no
        // row and the cell stays empty.
        if (index - 1 < static_cast<int>(owned.size())) {
            auto* info = new GodUpgradeInfo();
            info->read(owned[static_cast<size_t>(index - 1)]->id);
            row = GodUpgradeInfoItem::create(info);
        }
    }
    if (!row) return nullptr;
    // Keeps one entry per index; otherwise getShownRow would find the older row first.
    s_shownGodRows.erase(std::remove_if(s_shownGodRows.begin(), s_shownGodRows.end(),
                                        [index](const ShownRow& r) { return r.first == index; }),
                         s_shownGodRows.end());
    s_shownGodRows.emplace_back(index, row);
    return row;
}

void GodTabNode::forgetRowsOf(kelp::Node* cell) {
    for (kelp::Node* child : cell->getChildren()) {
        s_shownGodRows.erase(std::remove_if(s_shownGodRows.begin(), s_shownGodRows.end(),
                                            [child](const ShownRow& r) { return r.second == child; }),
                             s_shownGodRows.end());
    }
}

kelp::TableViewCell* GodTabNode::tableCellAtIndex(kelp::TableView* table, ssize_t idx) {
    kelp::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = kelp::TableViewCell::create();
    // Must come before removeAllChildren: entries are matched by child pointer, and an emptied
    // cell has no children left to match.
    forgetRowsOf(cell);
    cell->removeAllChildren();
    if (kelp::Node* row = CreateTabItemList(static_cast<int>(idx))) cell->addChild(row);
    return cell;
}

void GodTabNode::tableCellWillRecycle(kelp::TableView* /*table*/, kelp::TableViewCell* cell) {
    // A row scrolled out of view is no longer shown: no refresh reaches it.
    forgetRowsOf(cell);
}

void GodTabNode::ReloadData() {
    purchaseInfo.read();
    if (tableView) tableView->reloadData();
}

BuyRow* GodTabNode::getShownRow(int index) const {
    for (const ShownRow& r : s_shownGodRows) {
        if (r.first == index) return r.second;
    }
    return nullptr;
}

void GodTabNode::CrystalChange(int /*crystals*/) {
    if (!s_godTab) return;
    // A copy, so a refresh that changes the list cannot upset the loop.
    const std::vector<ShownRow> shown = s_shownGodRows;
    for (const ShownRow& r : shown) s_godTab->ReflashNode(r.second, r.first);
}
