#pragma once
// What the upgrade screen's three tabs share: a 416 x 460 table view at
// (10, 30) of 400 x 82 cells, filled from the top, over the tab's rows.
//
// The battle and assist tabs build their rows once and keep them (retained
// here); a cell coming into view takes its row out of whatever cell held it
// before, refreshes it and shows it, so a reused cell never shows a stale
// row. The god tab builds a fresh row per cell instead (it overrides
// tableCellAtIndex). Rows move between cells without clean-up, so their
// buttons keep their touch listeners. Main thread only.
#include "kelp/base/Ref.h"
#include "kelp/scene/Node.h"
#include "kelp/ui/TableView.h"
#include "ui/upgrade/BuyRow.h"

#include <vector>

class BattleUi;

class UpgradeTabNode : public kelp::Node, public kelp::TableViewDataSource, public kelp::TableViewDelegate {
public:
    static constexpr float kCellWidth = 400.0f;
    static constexpr float kCellHeight = 82.0f;

    kelp::Size cellSizeForTable(kelp::TableView* table) override;
    kelp::TableViewCell* tableCellAtIndex(kelp::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(kelp::TableView* table) override;
    void tableCellTouched(kelp::TableView* table, kelp::TableViewCell* cell) override;

    virtual int GetNumberOfCells() = 0;
    /// Refreshes one row before it is shown (its BuyRow::refresh).
    void ReflashNode(BuyRow* row, int index);
    void ReflashAllNode();
    /// Forwards the frame time to every kept row.
    void gameObjectsUpdate(float dt);

    kelp::TableView* getTableView() const { return tableView; }
    const std::vector<kelp::RefPtr<BuyRow>>& getRows() const { return rows; }
    /// The row in cell `index` now, or null (off screen, or not built).
    virtual BuyRow* getShownRow(int index) const;

protected:
    /// What every tab's create() does with a new tab: hand it the battle, run
    /// both inits and autorelease it; null (and the tab deleted) on failure.
    template <class Tab>
    static Tab* finishCreate(Tab* tab, BattleUi* battle) {
        tab->battleUi = battle;
        if (!tab->init() || !tab->Init()) {
            delete tab;
            return nullptr;
        }
        tab->autorelease();
        return tab;
    }

    /// `logName` names the tab in its touched-cell log line.
    explicit UpgradeTabNode(const char* logName) : logName(logName) {}
    /// Creates, adds and loads the table view.
    void createTableView();
    /// After the touched-cell log line.
    virtual void onCellTouched(int index) { (void)index; }

    /// Keeps `row` (null: nothing); the tab's creation list is a run of these.
    void addRow(BuyRow* row);

    std::vector<kelp::RefPtr<BuyRow>> rows;
    kelp::TableView* tableView = nullptr;
    BattleUi* battleUi = nullptr;

private:
    const char* logName;
};
