/*
 * Shows a long list of cells while keeping only those in sight in the container. reloadData() has
 * to run before any cell appears: it asks the data source for count and sizes, fills positions_
 * with the cell starts, sizes the container and applies an offset. That reaches onScroll(), which
 * moves cells between cellsUsed_ and the free list and requests missing ones. indices_ mirrors the
 * indices in cellsUsed_, so the two have to change together. Touches add highlight and tap reports
 * to the base class's scrolling.
 */
#include "kelp/ui/TableView.h"
#include "kelp/base/Log.h"
#include "kelp/input/Touch.h"
#include <algorithm>

namespace kelp {

TableViewCell* TableViewCell::create() {
    auto* c = new TableViewCell();
    if (c->init()) {
        c->autorelease();
        return c;
    }
    delete c;
    return nullptr;
}

TableView::TableView() = default;
TableView::~TableView() = default;

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize) {
    auto* t = new TableView();
    t->dataSource_ = dataSource;
    if (t->initWithViewSize(viewSize)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

bool TableView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!ScrollView::initWithViewSize(viewSize, container)) return false;
    direction_ = Direction::VERTICAL;
    return true;
}

void TableView::setDelegate(TableViewDelegate* d) {
    tableDelegate_ = d;
    ScrollView::setDelegate(d);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (order == fillOrder_) return;
    fillOrder_ = order;
    if (loaded_) {
        // An offset from the other order would point at different rows, so the reload starts at
        // the beginning again.
        loaded_ = false;
        reloadData();
    }
}

void TableView::setDirection(Direction d) {
    // NONE and BOTH become VERTICAL, since cells run along one axis.
    Direction nd = d == Direction::HORIZONTAL ? Direction::HORIZONTAL : Direction::VERTICAL;
    if (nd == direction_) return;
    direction_ = nd;
    loaded_ = false; // the next load starts at the beginning
}

// ---- geometry ---------------------------------------------------------------------

void TableView::updateCellPositions() {
    // One entry more than there are cells: heights 50, 30 and 20 give 0, 50, 80, 100, and the last
    // is the total. Negative sizes count as 0, which keeps the list sorted for the binary searches
    // below.
    positions_.assign(static_cast<size_t>(count_) + 1, 0.0f);
    float at = 0;
    for (ssize_t i = 0; i < count_; ++i) {
        positions_[static_cast<size_t>(i)] = at;
        Size s = dataSource_->tableCellSizeForIndex(this, i);
        at += std::max(0.0f, vertical() ? s.height : s.width);
    }
    positions_[static_cast<size_t>(count_)] = at;
}

void TableView::updateContentSize() {
    float total = positions_.empty() ? 0.0f : positions_.back();
    Size s = vertical() ? Size(viewSize_.width, total) : Size(total, viewSize_.height);
    container_->setContentSize(s);
}

Vec2 TableView::offsetFromIndex(ssize_t idx) const {
    if (idx < 0 || idx >= count_) return Vec2::ZERO;
    if (!vertical()) return Vec2(cellStart(idx), 0);
    if (fillOrder_ == VerticalFillOrder::BOTTOM_UP) return Vec2(0, cellStart(idx));
    // Top-down rows hang from the container's top edge: with heights 50, 30 and 20, row 0 gets y =
    // 100 - 50 = 50 and row 2 gets 0.
    return Vec2(0, positions_.back() - positions_[static_cast<size_t>(idx) + 1]);
}

ssize_t TableView::indexFromOffset(const Vec2& p) const {
    if (count_ <= 0) return -1;
    float total = positions_.back();
    float d, cross;
    if (!vertical()) {
        d = p.x;
        cross = p.y;
        if (cross < 0 || cross > viewSize_.height) return -1;
    } else {
        d = fillOrder_ == VerticalFillOrder::BOTTOM_UP ? p.y : total - p.y;
        cross = p.x;
        if (cross < 0 || cross > viewSize_.width) return -1;
    }
    if (d < 0 || d >= total) return -1;
    // Finds the first start beyond d and steps back one. With starts 0, 50, 80, 100, d = 50 gives
    // cell 1, so a shared edge belongs to the later cell and empty cells are passed over.
    auto it = std::upper_bound(positions_.begin(), positions_.end(), d);
    return std::clamp<ssize_t>(static_cast<ssize_t>(it - positions_.begin()) - 1, 0, count_ - 1);
}

std::pair<ssize_t, ssize_t> TableView::visibleRange() const {
    // The empty range 0 to -1 makes the loop in onScroll() run zero times and counts each cell in
    // use as out of sight.
    if (count_ <= 0) return {0, -1};
    float total = positions_.back();
    Vec2 off = getContentOffset();
    float start, end; // distances along the axis from the first cell's edge
    if (!vertical()) {
        start = -off.x;
        end = -off.x + viewSize_.width;
    } else if (fillOrder_ == VerticalFillOrder::BOTTOM_UP) {
        start = -off.y;
        end = -off.y + viewSize_.height;
    } else {
        start = total + off.y - viewSize_.height;
        end = total + off.y;
    }
    start = std::max(0.0f, start);
    end = std::min(total, end);
    if (end <= start) return {0, -1};
    // Starts 0, 50, 80, 100 in a view 60 high at y = -40, top-down, give start 0 and end 60, so
    // cells 0 and 1.
    auto first = std::upper_bound(positions_.begin(), positions_.end(), start) - positions_.begin() - 1;
    // A cell that begins exactly at the far edge is not in sight.
    auto last = std::lower_bound(positions_.begin(), positions_.end(), end) - positions_.begin() - 1;
    return {std::clamp<ssize_t>(first, 0, count_ - 1), std::clamp<ssize_t>(last, 0, count_ - 1)};
}

// ---- cells ----------------------------------------------------------------------

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    if (!indices_.count(idx)) return nullptr;
    for (TableViewCell* c : cellsUsed_)
        if (c->getIdx() == idx) return c;
    return nullptr;
}

TableViewCell* TableView::dequeueCell() {
    if (cellsFreed_.empty()) return nullptr;
    // Oldest first. The list may hold the last reference, so the cell is retained before its entry
    // is erased.
    TableViewCell* cell = cellsFreed_.front().get();
    // The caller receives it autoreleased, as a new cell would be.
    cell->retain();
    cell->autorelease();
    cellsFreed_.erase(cellsFreed_.begin());
    return cell;
}

void TableView::moveCellOutOfSight(TableViewCell* cell) {
    if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell);
    if (cell == touchedCell_) touchedCell_ = nullptr;
    // The free list takes its reference before removeChild() drops the container's; cellsUsed_
    // holds plain pointers and keeps nothing alive.
    cellsFreed_.emplace_back(cell);
    indices_.erase(cell->getIdx());
    cellsUsed_.erase(std::remove(cellsUsed_.begin(), cellsUsed_.end(), cell), cellsUsed_.end());
    cell->reset();
    // Without clean-up: the rows a game moves between cells keep their
    // buttons' listeners and their actions.
    if (cell->getParent() == container_) container_->removeChild(cell, false);
}

void TableView::placeCell(TableViewCell* cell, ssize_t idx) {
    cell->setIdx(idx);
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(offsetFromIndex(idx));
    if (cell->getParent() != container_) {
        RefPtr<TableViewCell> keep(cell);
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        container_->addChild(cell);
    }
    // Keep the list sorted by index; a reused free cell may come back.
    cellsFreed_.erase(std::remove_if(cellsFreed_.begin(), cellsFreed_.end(),
                                     [cell](const RefPtr<TableViewCell>& c) { return c.get() == cell; }),
                      cellsFreed_.end());
    auto pos = std::lower_bound(cellsUsed_.begin(), cellsUsed_.end(), idx,
                                [](const TableViewCell* c, ssize_t i) { return c->getIdx() < i; });
    cellsUsed_.insert(pos, cell);
    indices_.insert(idx);
}

void TableView::onScroll() {
    if (!dataSource_ || inScroll_ || !loaded_) return;
    // Data source or delegate calls may move the offset and come back here; the flag stops that
    // from changing cellsUsed_ during the loops.
    inScroll_ = true;
    auto [first, last] = visibleRange();
    // Cells that left the window go to the free list first, so the data
    // source can reuse them for the cells coming in.
    std::vector<TableViewCell*> gone;
    // Collected first, because moveCellOutOfSight() removes entries from cellsUsed_.
    for (TableViewCell* c : cellsUsed_)
        if (c->getIdx() < first || c->getIdx() > last) gone.push_back(c);
    for (TableViewCell* c : gone) moveCellOutOfSight(c);
    for (ssize_t i = first; i <= last; ++i) {
        if (indices_.count(i)) continue;
        TableViewCell* cell = dataSource_->tableCellAtIndex(this, i);
        if (!cell) {
            log("TableView: the data source gave no cell for index %ld", static_cast<long>(i));
            // The index stays out of indices_, so the next scroll asks for it again while it is in
            // sight.
            continue;
        }
        placeCell(cell, i);
    }
    inScroll_ = false;
}

void TableView::reloadData() {
    std::vector<TableViewCell*> all = cellsUsed_;
    // Freed before the data source is asked for new cells, so it can reuse the old ones.
    for (TableViewCell* c : all) moveCellOutOfSight(c);
    touchedCell_ = nullptr;
    float oldTotal = positions_.empty() ? 0.0f : positions_.back();
    Vec2 oldOffset = getContentOffset();
    count_ = dataSource_ ? std::max<ssize_t>(0, dataSource_->numberOfCellsInTableView(this)) : 0;
    updateCellPositions();
    updateContentSize();
    Vec2 offset;
    bool topDown = vertical() && fillOrder_ == VerticalFillOrder::TOP_DOWN;
    if (!loaded_) {
        if (topDown)
            offset = Vec2(0, minContainerOffset().y); // index 0 at the top
        else if (vertical())
            offset = Vec2(0, maxContainerOffset().y); // index 0 at the bottom
        else
            offset = Vec2(0, 0);
    } else if (topDown) {
        // Keep the distance scrolled from the top as rows come and go.
        float fromTop = oldTotal - viewSize_.height + oldOffset.y;
        // View 60, old total 100, offset -20: 20 points scrolled from the top. With a new total of
        // 130 the offset becomes 20 - 130 + 60 = -50, again 20 from the top at -70.
        offset = Vec2(0, fromTop - positions_.back() + viewSize_.height);
    } else {
        offset = oldOffset;
    }
    // Set before applyOffset(), or onScroll() would return without creating cells.
    loaded_ = true;
    decelerating_ = animating_ = false;
    applyOffset(clampOffset(offset));
}

void TableView::updateCellAtIndex(ssize_t idx) {
    if (!loaded_ || idx < 0 || idx >= count_ || !dataSource_) return;
    auto [first, last] = visibleRange();
    if (idx < first || idx > last) return;
    // The old cell is freed first so that the data source can reuse it. Sizes are not read again
    // here; a row that changes size needs reloadData().
    if (TableViewCell* old = cellAtIndex(idx)) moveCellOutOfSight(old);
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    if (cell) placeCell(cell, idx);
}

// ---- touches ----------------------------------------------------------------------

TableViewCell* TableView::cellAtTouch(Touch* touch) const {
    Vec2 p = container_->convertToNodeSpace(touch->getLocation());
    return cellAtIndex(indexFromOffset(p));
}

bool TableView::onTouchBegan(Touch* touch) {
    if (!ScrollView::onTouchBegan(touch)) return false;
    touchedCell_ = cellAtTouch(touch);
    if (touchedCell_ && tableDelegate_) tableDelegate_->tableCellHighlight(this, touchedCell_);
    return true;
}

void TableView::onTouchMoved(Touch* touch) {
    // The base runs first because it decides whether the touch has passed the threshold. Its
    // scrolling may also recycle the cell, which clears touchedCell_ and leaves nothing to
    // unhighlight.
    ScrollView::onTouchMoved(touch);
    if (touchedCell_ && isTouchMoved()) {
        TableViewCell* cell = touchedCell_;
        touchedCell_ = nullptr;
        if (tableDelegate_) tableDelegate_->tableCellUnhighlight(this, cell);
    }
}

void TableView::onTouchEnded(Touch* touch) {
    if (touch == touch_ && touchedCell_ && !isTouchMoved()) {
        RefPtr<TableView> keep(this);
        // Held across both delegate calls, as the first may make the table let go of the cell.
        RefPtr<TableViewCell> cell(touchedCell_);
        touchedCell_ = nullptr;
        // Only when the finger is still on the cell it went down on.
        if (cellAtTouch(touch) == cell.get() && tableDelegate_) {
            tableDelegate_->tableCellUnhighlight(this, cell.get());
            tableDelegate_->tableCellTouched(this, cell.get());
        } else if (tableDelegate_) {
            tableDelegate_->tableCellUnhighlight(this, cell.get());
        }
    }
    touchedCell_ = nullptr;
    // The base goes last because it clears touch_, which the test at the top needs.
    ScrollView::onTouchEnded(touch);
}

void TableView::onTouchCancelled(Touch* touch) {
    // A cancelled touch only takes the highlight back; no tap is reported.
    if (touchedCell_ && tableDelegate_) tableDelegate_->tableCellUnhighlight(this, touchedCell_);
    touchedCell_ = nullptr;
    ScrollView::onTouchCancelled(touch);
}

} // namespace kelp
