/*
 * Fills the battle tab with the main cannon's row, the purchase row and then the main cannon's
 * skill rows, and routes refreshes to them. A coin change refreshes the whole list, the skill hook
 * only the rows of one skill, and the timer reaches the main cannon's row alone. The static
 * callbacks find the open tab through s_battleTab, which Init sets and the destructor clears.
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
    unscheduleAllCallbacks();
    GameData::sharedGameData()->DelCoinNotify(&BattleTabNode::CoinChange);
    // The hook is dropped only by the tab that still owns the pointer, so destroying an older tab
    // leaves a newer one's hook in place.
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
    // Both infos are filled before the rows are created, because the rows are handed their
    // addresses. They are members of the tab, so they live as long as it does.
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

// Counts the rows actually created, so the rows must exist before the table asks.
int BattleTabNode::GetNumberOfCells() { return static_cast<int>(rows.size()); }

void BattleTabNode::CreateTabItemList() {
    if (!rows.empty()) return;
    if (MainCannonBattleItem* row = MainCannonBattleItem::create(&mainInfo, battleUi)) rows.emplace_back(row);
    if (auto* row = PurchaseMainCannonBattleItem::create(&purchaseInfo)) rows.emplace_back(row);
    const std::vector<MainCannonSkillInfo> skills = CannonData::getInstance()->getMainCannonSkillInfoList();
    skillCount = static_cast<int>(skills.size());
    for (int k = 0; k < skillCount; ++k) {
        auto* info = new MainSkillBattleInfo();
        // k is the skill's place in the list, counted from 0.
        info->readAll(skills[static_cast<size_t>(k)], k);
        if (MainSkillBattleItem* row = MainSkillBattleItem::create(info)) rows.emplace_back(row);
    }
}

// The list mixes three row types, so the type decides and the index is unused; a row of another
// type is left alone.
void BattleTabNode::ReflashNode(kelp::Node* row, int /*index*/) {
    if (auto* main = dynamic_cast<MainCannonBattleItem*>(row))
        main->updateData();
    else if (auto* snipe = dynamic_cast<PurchaseMainCannonBattleItem*>(row))
        snipe->updateData();
    else if (auto* skill = dynamic_cast<MainSkillBattleItem*>(row))
        skill->updateData();
}

// Gives null when the list is empty or its first row is not the main cannon's, so callers must
// check.
MainCannonBattleItem* BattleTabNode::getMainRow() const {
    return rows.empty() ? nullptr : dynamic_cast<MainCannonBattleItem*>(rows.front().get());
}

void BattleTabNode::gameObjectsUpdate(float dt) {
    if (MainCannonBattleItem* main = getMainRow()) main->gameObjectsUpdate(dt);
}

void BattleTabNode::CoinChange(BigNumInfo /*coins*/) {
    if (s_battleTab) s_battleTab->ReflashAllNode();
}

void BattleTabNode::ReflashDataAndNodeBySkillIdx(int skill) {
    if (s_battleTab) s_battleTab->I_ReflashDataAndNodeBySkillIdx(skill);
}

void BattleTabNode::I_ReflashDataAndNodeBySkillIdx(int skill) {
    // Skills 2 and 3 stand for themselves and every other number means 1, so 0 or 7 refreshes the
    // row of skill 1.
    const int wanted = (skill == 2 || skill == 3) ? skill : 1;
    for (const auto& row : rows) {
        auto* item = dynamic_cast<MainSkillBattleItem*>(row.get());
        if (item && item->getInfo().skillId == wanted) item->updateDataAndNode();
    }
}
