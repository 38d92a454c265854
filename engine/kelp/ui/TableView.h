#pragma once
// A scroll view of cells in one direction, filled on demand from a data
// source. Only cells that are at least partly in the window exist; cells
// that scroll out are kept for reuse (dequeueCell) instead of destroyed.
//
// Vertical tables fill from the top down by default (index 0 at the top);
// horizontal ones from the left. A tap on a cell (a touch that did not move
// past the drag threshold) reaches the delegate's tableCellTouched.
#include "kelp/ui/ScrollView.h"
#include <set>
#include <sys/types.h>
#include <vector>

namespace kelp {

class TableView;

class TableViewCell : public Node {
public:
    static TableViewCell* create();
    /// The index the cell shows, -1 while free.
    ssize_t getIdx() const { return idx_; }
    void setIdx(ssize_t idx) { idx_ = idx; }
    /// Called when the cell goes back to the free list.
    virtual void reset() { idx_ = -1; }

private:
    ssize_t idx_ = -1;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    /// Size of the cell at `idx`; by default cellSizeForTable.
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) {
        (void)idx;
        return cellSizeForTable(table);
    }
    virtual Size cellSizeForTable(TableView* table) {
        (void)table;
        return Size::ZERO;
    }
    /// A cell for `idx`: table->dequeueCell() or a new one (autoreleased).
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {
        (void)table;
        (void)cell;
    }
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {
        (void)table;
        (void)cell;
    }
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {
        (void)table;
        (void)cell;
    }
};

class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    /// Call reloadData() once the table is set up. The data source is not owned.
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize);
    ~TableView() override;
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr) override;

    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    /// Also the scroll delegate.
    void setDelegate(TableViewDelegate* d);
    TableViewDelegate* getDelegate() const { return tableDelegate_; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }
    /// HORIZONTAL or VERTICAL (BOTH is taken as VERTICAL).
    void setDirection(Direction d);

    /// Asks the data source again for everything: every cell goes back to the
    /// free list and the visible ones are filled anew. The first load shows
    /// the start (top or left); later loads keep the scroll position.
    void reloadData();
    /// Refills one visible cell (no effect when it is not visible).
    void updateCellAtIndex(ssize_t idx);
    /// A free cell, or null.
    TableViewCell* dequeueCell();
    /// The visible cell showing `idx`, or null.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    /// Visible cells, in index order.
    const std::vector<TableViewCell*>& getVisibleCells() const { return cellsUsed_; }
    size_t getFreeCellCount() const { return cellsFreed_.size(); }
    /// The cell's bottom-left in the container.
    Vec2 offsetFromIndex(ssize_t idx) const;
    /// The index at a container point, -1 outside the cells.
    ssize_t indexFromOffset(const Vec2& containerPoint) const;
    ssize_t getNumberOfCells() const { return count_; }

protected:
    TableView();
    void onScroll() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

private:
    void updateCellPositions();
    void updateContentSize();
    void moveCellOutOfSight(TableViewCell* cell);
    void placeCell(TableViewCell* cell, ssize_t idx);
    /// Distance along the axis from the start (top or left) to the cell's leading edge.
    float cellStart(ssize_t idx) const { return positions_[static_cast<size_t>(idx)]; }
    bool vertical() const { return direction_ != Direction::HORIZONTAL; }
    /// Index range [first, last] overlapping the window; first > last when none.
    std::pair<ssize_t, ssize_t> visibleRange() const;
    TableViewCell* cellAtTouch(Touch* touch) const;

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::TOP_DOWN;
    std::vector<float> positions_; // count_ + 1 leading edges along the axis
    ssize_t count_ = 0;
    std::vector<TableViewCell*> cellsUsed_; // children of the container, sorted by index
    std::vector<RefPtr<TableViewCell>> cellsFreed_;
    std::set<ssize_t> indices_;
    bool loaded_ = false;
    bool inScroll_ = false;
    TableViewCell* touchedCell_ = nullptr;
};

} // namespace kelp
