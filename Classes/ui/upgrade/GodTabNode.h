#pragma once
// The upgrade screen's god tab: the buy-a-god row, then one row per owned
// god. Rows are built afresh whenever a cell is filled (the list grows with
// every god bought) and the rows on screen are refreshed on every crystal
// change.
#include "ui/upgrade/GodPurchaseItem.h"
#include "ui/upgrade/UpgradeTabNode.h"

#include <utility>
#include <vector>

class GodTabNode : public UpgradeTabNode {
public:
    using ShownRow = std::pair<int, BuyRow*>;

    static GodTabNode* create(BattleUi* battle = nullptr);
    static GodTabNode* getCurrent();
    /// The rows now in a cell of the live tab, by cell index.
    static const std::vector<ShownRow>& getShownRows();
    ~GodTabNode() override;
    bool Init();

    int GetNumberOfCells() override;
    BuyRow* CreateTabItemList(int index);
    kelp::TableViewCell* tableCellAtIndex(kelp::TableView* table, ssize_t idx) override;
    void tableCellWillRecycle(kelp::TableView* table, kelp::TableViewCell* cell) override;
    void ReloadData();
    /// The rows are built per cell: the one in cell `index` now.
    BuyRow* getShownRow(int index) const override;

private:
    GodTabNode() : UpgradeTabNode("GodTabNode") {}
    static void CrystalChange(int crystals);
    static void forgetRowsOf(kelp::Node* cell);

    GodPurchaseInfo purchaseInfo;
};
