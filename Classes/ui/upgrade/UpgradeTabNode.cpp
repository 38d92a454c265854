/*
 * Feeds a vertical table with upgrade rows that live longer than the cells showing them. The rows
 * are kept in one list, and the table asks for them by index; each is refreshed as it is placed in
 * a cell. Scrolling only moves rows between cells, so their state survives.
 */
#include "ui/upgrade/UpgradeTabNode.h"

#include "ui/guide/GuideLayer.h"

#include "kelp/base/Log.h"

namespace {
constexpr float kViewWidth = 416.0f;
constexpr float kViewHeight = 460.0f;
constexpr int kTableZ = 100;
} // namespace

kelp::Size UpgradeTabNode::cellSizeForTable(kelp::TableView* /*table*/) { return kelp::Size(kCellWidth, kCellHeight); }

ssize_t UpgradeTabNode::numberOfCellsInTableView(kelp::TableView* /*table*/) { return GetNumberOfCells(); }

kelp::TableViewCell* UpgradeTabNode::tableCellAtIndex(kelp::TableView* table, ssize_t idx) {
    kelp::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = kelp::TableViewCell::create();
    // A reused cell may still hold another row. Detaching without cleanup leaves that row's
    // actions and callbacks intact for its next cell.
    cell->removeAllChildrenWithCleanup(false);
    if (idx < 0 || static_cast<size_t>(idx) >= rows.size()) return cell;
    BuyRow* row = rows[static_cast<size_t>(idx)].get();
    // The row may still sit in an older cell, and a node can have only one parent.
    if (row->getParent()) row->removeFromParentAndCleanup(false);
    ReflashNode(row, static_cast<int>(idx));
    cell->addChild(row);
    return cell;
}

void UpgradeTabNode::tableCellTouched(kelp::TableView* /*table*/, kelp::TableViewCell* cell) {
    kelp::log("%s touched at index: %ld", logName, static_cast<long>(cell->getIdx()));
    // A step's spotlight lets a touch through for its control alone: a
    // row's own dialog (the vice cannon's details) opened over the step and
    // took every touch after, the lit button's too.
    if (const GuideLayer* step = GuideLayer::getCurrent(); step && step->isModalGuide()) return;
    onCellTouched(static_cast<int>(cell->getIdx()));
}

void UpgradeTabNode::ReflashNode(BuyRow* row, int /*index*/) {
    if (row) row->refresh();
}

void UpgradeTabNode::gameObjectsUpdate(float dt) {
    // Reaches rows scrolled out of view too, as they have no cell to update them.
    for (const auto& row : rows) row->gameObjectsUpdate(dt);
}

BuyRow* UpgradeTabNode::getShownRow(int index) const {
    return index >= 0 && static_cast<size_t>(index) < rows.size() ? rows[static_cast<size_t>(index)].get() : nullptr;
}

void UpgradeTabNode::addRow(BuyRow* row) {
    // Null is dropped here because tableCellAtIndex and gameObjectsUpdate use the entries
    // unchecked.
    if (row) rows.emplace_back(row);
}

void UpgradeTabNode::ReflashAllNode() {
    for (size_t i = 0; i < rows.size(); ++i) ReflashNode(rows[i].get(), static_cast<int>(i));
}

void UpgradeTabNode::createTableView() {
    tableView = kelp::TableView::create(this, kelp::Size(kViewWidth, kViewHeight));
    tableView->setDirection(kelp::ScrollView::Direction::VERTICAL);
    tableView->setPosition(kelp::Vec2(10, 30));
    tableView->setDelegate(this);
    tableView->setVerticalFillOrder(kelp::TableView::VerticalFillOrder::TOP_DOWN);
    addChild(tableView, kTableZ);
    // Requests the first cells, so it follows the delegate and fill order; rows added later need
    // another reload to appear.
    tableView->reloadData();
}
