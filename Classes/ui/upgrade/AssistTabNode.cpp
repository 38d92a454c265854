/*
 * Builds the ten vice cannon rows and keeps them in step with the wallet. Init publishes the tab
 * in a file-level pointer, registers a static coin observer and fills the rows before the table
 * view is made. A coin change then travels from the static CoinChange through that pointer to
 * ReflashAllNode. Row indexes start at 0 and cannon ids at 1, so getRow has to subtract one.
 */
#include "ui/upgrade/AssistTabNode.h"

#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "ui/upgrade/CannonInfoLayer.h"
#include "ui/upgrade/ViceCannonAssistItem.h"

#include "core/TextFormat.h"
#include "core/TextUtil.h"

namespace {
AssistTabNode* s_assistTab = nullptr;
} // namespace

AssistTabNode* AssistTabNode::create(BattleUi* battle) { return finishCreate(new AssistTabNode(), battle); }

AssistTabNode* AssistTabNode::getCurrent() { return s_assistTab; }

AssistTabNode::~AssistTabNode() {
    unscheduleAllCallbacks();
    GameData::sharedGameData()->DelCoinNotify(&AssistTabNode::CoinChange);
    // A newer tab may have taken the pointer already; destroying the older one must not clear it.
    if (s_assistTab == this) s_assistTab = nullptr;
}

bool AssistTabNode::Init() {
    s_assistTab = this;
    schedule([this](float dt) { gameObjectsUpdate(dt); }, "AssistTabNode.update");
    GameData::sharedGameData()->AddCoinNotify(&AssistTabNode::CoinChange);
    CreateTabItemList();
    createTableView();
    return true;
}

void AssistTabNode::CreateTabItemList() {
    if (!rows.empty()) return;
    const std::vector<CannonInfo> records = CannonData::getInstance()->getCannonInfoList();
    for (int id = 1; id <= kRowCount; ++id) {
        auto* info = new ViceCannonAssistInfo();
        info->id = id;
        // A cannon whose id matches no record still gets its name, icon and row, which keeps
        // getRow's id - 1 lookup in step.
        for (const CannonInfo& r : records) {
            if (r.idx == id) info->readAll(r);
        }
        info->name = LoadString(30 + id);
        info->iconFrame = formatText("itemCannon%d.jpg", id);
        addRow(ViceCannonAssistItem::create(info, battleUi));
    }
}

ViceCannonAssistItem* AssistTabNode::getRow(int id) const {
    if (id < 1 || static_cast<size_t>(id) > rows.size()) return nullptr;
    return static_cast<ViceCannonAssistItem*>(rows[static_cast<size_t>(id - 1)].get());
}

void AssistTabNode::onCellTouched(int index) {
    // Over everything, as a child of the scene the upgrade screen sits in.
    kelp::Node* top = this;
    while (top->getParent()) top = top->getParent();
    // The index is passed on unchanged, and the dialog adds the one: row 0 opens cannon 1.
    if (CannonInfoLayer* dialog = CannonInfoLayer::create(index)) top->addChild(dialog);
}

void AssistTabNode::CoinChange(BigNumInfo /*coins*/) {
    if (s_assistTab) s_assistTab->ReflashAllNode();
}
