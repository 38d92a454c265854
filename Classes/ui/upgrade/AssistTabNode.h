#pragma once
// The upgrade screen's assist tab: one row per vice cannon (ids 1 to 10),
// refreshed on every coin change; tapping a row opens its info dialog.
#include "core/BigNumInfo.h"
#include "ui/upgrade/UpgradeTabNode.h"

class ViceCannonAssistItem;

class AssistTabNode : public UpgradeTabNode {
public:
    static constexpr int kRowCount = 10;

    static AssistTabNode* create(BattleUi* battle = nullptr);
    static AssistTabNode* getCurrent();
    ~AssistTabNode() override;
    bool Init();

    int GetNumberOfCells() override { return kRowCount; }
    void CreateTabItemList();

    /// The row of vice cannon `id` (1 to 10), or null.
    ViceCannonAssistItem* getRow(int id) const;

protected:
    void onCellTouched(int index) override;

private:
    AssistTabNode() : UpgradeTabNode("AssistTabNode") {}
    static void CoinChange(BigNumInfo coins);
};
