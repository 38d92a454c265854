/*
 * Fills a table with the main cannon row, the purchase row and a row for each main cannon skill,
 * then refreshes them from two static entry points. Coin changes reach the whole tab through
 * CoinChange, while a granted skill level arrives through ProgressHooks and touches just the
 * matching skill rows. Both find the tab through a file-level pointer that Init sets and the
 * destructor clears.
 */
#include "ui/upgrade/BattleTabNode.h"

#include "core/TextUtil.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/ProgressHooks.h"
#include "ui/upgrade/MainCannonBattleItem.h"
#include "ui/upgrade/MainSkillBattleItem.h"

namespace {
BattleTabNode* s_battleTab = nullptr;
} // namespace

BattleTabNode* BattleTabNode::create(BattleUi* battle) { return finishCreate(new BattleTabNode(), battle); }

BattleTabNode* BattleTabNode::getCurrent() { return s_battleTab; }

BattleTabNode::~BattleTabNode() {
    // The scheduled callback captures this tab, so it has to stop before the tab goes.
    unscheduleAllCallbacks();
    GameData::sharedGameData()->DelCoinNotify(&BattleTabNode::CoinChange);
    // If a newer tab has replaced this one, the pointer and the skill hook now serve that tab and
    // are left alone.
    if (s_battleTab == this) {
        s_battleTab = nullptr;
        ProgressHooks::setReflashSkillRow(nullptr);
    }
}

bool BattleTabNode::Init() {
    schedule([this](float dt) { gameObjectsUpdate(dt); }, "BattleTabNode.update");
    s_battleTab = this;
    ProgressHooks::setReflashSkillRow(&BattleTabNode::ReflashDataAndNodeBySkillIdx);
    GameData::sharedGameData()->AddCoinNotify(&BattleTabNode::CoinChange);
    // The first two rows receive pointers to mainInfo and purchaseInfo, so both are filled before
    // CreateTabItemList runs.
    mainInfo.name = LoadString(28);
    mainInfo.iconFrame = "itemCannon0.jpg";
    mainInfo.readAll();
    purchaseInfo.name = LoadString(29);
    purchaseInfo.iconFrame = "SkillItem0.png";
    purchaseInfo.read();
    CreateTabItemList();
    createTableView();
    return true;
}

int BattleTabNode::GetNumberOfCells() { return static_cast<int>(rows.size()); }

void BattleTabNode::CreateTabItemList() {
    if (!rows.empty()) return;
    mainRow = MainCannonBattleItem::create(&mainInfo, battleUi);
    addRow(mainRow);
    addRow(PurchaseMainCannonBattleItem::create(&purchaseInfo));
    const std::vector<MainCannonSkillInfo> skills = CannonData::getInstance()->getMainCannonSkillInfoList();
    skillCount = static_cast<int>(skills.size());
    for (int k = 0; k < skillCount; ++k) {
        auto* info = new MainSkillBattleInfo();
        info->readAll(skills[static_cast<size_t>(k)], k);
        if (MainSkillBattleItem* row = MainSkillBattleItem::create(info)) {
            addRow(row);
            // Kept a second time with its own type, so a skill refresh need not search or cast the
            // mixed rows.
            skillRows.push_back(row);
        }
    }
}

void BattleTabNode::CoinChange(BigNumInfo /*coins*/) {
    if (s_battleTab) s_battleTab->ReflashAllNode();
}

void BattleTabNode::ReflashDataAndNodeBySkillIdx(int skill) {
    if (s_battleTab) s_battleTab->I_ReflashDataAndNodeBySkillIdx(skill);
}

void BattleTabNode::I_ReflashDataAndNodeBySkillIdx(int skill) {
    // Skills 2 and 3 select themselves; every other value falls back to 1, so 0 or 7 refreshes the
    // rows of skill 1.
    const int wanted = (skill == 2 || skill == 3) ? skill : 1;
    for (MainSkillBattleItem* item : skillRows) {
        if (item->getInfo().skillId == wanted) item->updateDataAndNode();
    }
}
