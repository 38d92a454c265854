#pragma once
// The upgrade screen's battle tab: the main cannon row, the snipe strike row
// and one row per main cannon skill, refreshed on every coin change.
#include "core/BigNumInfo.h"
#include "ui/upgrade/MainBattleInfo.h"
#include "ui/upgrade/PurchaseMainCannonBattleItem.h"
#include "ui/upgrade/UpgradeTabNode.h"

#include <vector>

class MainCannonBattleItem;
class MainSkillBattleItem;

class BattleTabNode : public UpgradeTabNode {
public:
    static BattleTabNode* create(BattleUi* battle = nullptr);
    static BattleTabNode* getCurrent();
    ~BattleTabNode() override;
    bool Init();

    int GetNumberOfCells() override;
    void CreateTabItemList();

    /// A main cannon level granted a skill level: refresh that skill's row.
    static void ReflashDataAndNodeBySkillIdx(int skill);
    void I_ReflashDataAndNodeBySkillIdx(int skill);

    MainCannonBattleItem* getMainRow() const { return mainRow; }
    const MainBattleInfo& getMainInfo() const { return mainInfo; }

private:
    BattleTabNode() : UpgradeTabNode("BattleTabNode") {}
    static void CoinChange(BigNumInfo coins);

    MainBattleInfo mainInfo;
    PurchaseMainBattleInfo purchaseInfo;
    int skillCount = 0;
    MainCannonBattleItem* mainRow = nullptr;     ///< one of rows
    std::vector<MainSkillBattleItem*> skillRows; ///< some of rows
};
