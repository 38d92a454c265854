/*
 * Runs the panel that offers levels for one automatically chosen vice cannon.
 * GetViceCannonUpgrade() makes the choice; ShowUI() builds the layout when the first cannon is
 * found, and later choices reuse it through updateData(). Coin and cannon notices arrive at static
 * functions, which pass them to the panel held in s_vicePanel. `cachedLevel` belongs to the
 * figures in `info`: code that reads new figures sets it too, which lets upgradeInfo() skip
 * needless reads.
 */
#include "ui/upgrade/ViceCannonUpgradeInfoNode.h"

#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/StageData.h"
#include "ui/MenuHelper.h"
#include "ui/VoButton.h"
#include "ui/VoLableTTF.h"

#include "kelp/actions/Actions.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"

using namespace rowparts;

namespace {

ViceCannonUpgradeInfoNode* s_vicePanel = nullptr;

constexpr int kViceUpgradeMenuZ = 1028;
constexpr int kSlotCount = 10;

} // namespace

ViceCannonUpgradeInfoNode* ViceCannonUpgradeInfoNode::create(BattleUi* battle) {
    return initRow(new ViceCannonUpgradeInfoNode(), battle);
}

ViceCannonUpgradeInfoNode* ViceCannonUpgradeInfoNode::getCurrent() { return s_vicePanel; }

ViceCannonUpgradeInfoNode::~ViceCannonUpgradeInfoNode() {
    GameData::sharedGameData()->DelCoinNotify(&ViceCannonUpgradeInfoNode::CoinChange);
    CannonData::getInstance()->DelViceChangeNotify(&ViceCannonUpgradeInfoNode::ViceInfo_ViceCannonChange);
    // A newer panel may have taken the pointer over, and it must not lose it when an older one
    // goes.
    if (s_vicePanel == this) s_vicePanel = nullptr;
}

bool ViceCannonUpgradeInfoNode::CannonInit() {
    offlineAwardLabel = nullptr;
    shownIndex = -1;
    info.reset();
    contentNode = nullptr;
    hideMoreTimer = 0.0f;
    sinceLastClick = 0.0f;
    tenGroup = MoreGroup();
    hundredGroup = MoreGroup();
    // Needs the fields above already reset: it compares shownIndex and builds the layout only
    // while contentNode is null.
    GetViceCannonUpgrade();
    isExpanded = true;
    s_vicePanel = this;
    GameData::sharedGameData()->AddCoinNotify(&ViceCannonUpgradeInfoNode::CoinChange);
    CannonData::getInstance()->AddViceChangeNotify(&ViceCannonUpgradeInfoNode::ViceInfo_ViceCannonChange);
    return true;
}

void ViceCannonUpgradeInfoNode::CoinChange(BigNumInfo /*coins*/) {
    if (s_vicePanel) s_vicePanel->refresh();
}

void ViceCannonUpgradeInfoNode::refresh() {
    // A coin change does not pick the first cannon; that waits for the next
    // GetViceCannonUpgrade().
    if (!contentNode) return;
    upgradeInfo();
    updateData();
}

void ViceCannonUpgradeInfoNode::ViceInfo_ViceCannonChange(int /*viceCannonId*/) {
    if (s_vicePanel) s_vicePanel->I_ViceCannonChange();
}

// Walks down from slot 10 and stops at the first match. With cannons 2, 5 and 7 built and coins
// enough for 2 or 5 but not 7, k = 6 fails and k = 4 wins, so id 5 is shown. When no slot matches,
// the panel keeps what it had.
void ViceCannonUpgradeInfoNode::GetViceCannonUpgrade() {
    CannonData* data = CannonData::getInstance();
    // A local copy: `found` points into it, so it must live until readAll() is done.
    const std::vector<CannonInfo> records = data->getCannonInfoList();
    const BigNumInfo coins = GameData::sharedGameData()->GetMyCoin();
    for (int k = kSlotCount - 1; k >= 0; --k) {
        const int id = k + 1;
        const CannonInfo* found = nullptr;
        for (const CannonInfo& r : records) {
            if (r.idx == id && r.level > 0 && isEnough(coins, data->getViceCannonCost(id))) {
                found = &r;
                break;
            }
        }
        if (!found) continue;
        if (k == shownIndex) return;
        shownIndex = k;
        info = std::make_unique<ViceCannonAssistInfo>();
        info->readAll(*found);
        cachedLevel = info->level;
        if (contentNode) {
            updateData();
        } else {
            ShowUI();
        }
        return;
    }
}

void ViceCannonUpgradeInfoNode::ShowUI() {
    if (!info || contentNode) return;
    contentNode = kelp::Node::create();
    contentNode->setPosition(kelp::Vec2(0, 13));
    addChild(contentNode);

    if (VoButton* bg = VoButton::create(
            "cannonInfoBg.png", "", [this](kelp::Ref* s) { onHideOrShow(s); }, true, kelp::Size(180, 80))) {
        bg->setAnchorPoint(kelp::Vec2(0, 0));
        bg->setPosition(kelp::Vec2(0, 0));
        kelp::Menu* menu = kelp::Menu::create(bg, nullptr);
        menu->setPosition(kelp::Vec2(0, -27));
        contentNode->addChild(menu, kZBackground);
    }
    buildRow(RowLayout{kelp::Vec2(17, 38), 0.6f, kViceUpgradeMenuZ}, info->iconFrame, info->name);

    addIf(contentNode, createFrameSprite("offlineAward.png", kelp::Vec2(2, -19), kelp::Vec2(0, 0), 1.0f), kZIcon);
    offlineAwardLabel = createNumberLabel(StageData::getInstance()->getOfflineTimeAward(kAwardSeconds),
                                          kelp::Vec2(0, 0), kelp::Vec2(132, -17), 0.5f);
    addIf(contentNode, offlineAwardLabel, kZNumber);
    fitTexts();
}

// The award label starts at x 132, so a width of 46 ends it at 178.
void ViceCannonUpgradeInfoNode::fitTexts() {
    UpgradeRow::fitTexts();
    // After the picture's "1 day away:", up to the panel's right edge (178).
    fitWidth(offlineAwardLabel, 46.0f, 0.5f);
}

// The award is not tied to one cannon, so it is read again whichever one changed. The new number
// may be wider, hence the fit afterwards. Level figures are left to refresh().
void ViceCannonUpgradeInfoNode::I_ViceCannonChange() {
    if (offlineAwardLabel) setNumber(offlineAwardLabel, StageData::getInstance()->getOfflineTimeAward(kAwardSeconds));
    fitTexts();
}

void ViceCannonUpgradeInfoNode::upgradeInfo() {
    if (!info) return;
    info->level = CannonData::getInstance()->getViceCannonLevel(info->id);
    // An unchanged level is taken to mean unchanged costs and gains, so the full read is skipped.
    if (info->level == cachedLevel) return;
    cachedLevel = info->level;
    info->readFigures();
}

void ViceCannonUpgradeInfoNode::updateData() {
    if (!info) return;
    if (icon) {
        if (kelp::SpriteFrame* frame = kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName(info->iconFrame)) {
            icon->setSpriteFrame(frame);
        }
    }
    if (nameLabel) nameLabel->setString(info->name);
    refreshRow();
}

// The largest count is tested first, since 100 would also pass the test for 10.
UpgradeOffer ViceCannonUpgradeInfoNode::offer(int levels) const {
    if (!info) return {};
    if (levels >= 100) return {info->hundredUpgradeCost, info->nextHundredAttackAdded};
    if (levels >= 10) return {info->tenUpgradeCost, info->nextTenAttackAdded};
    return {info->upgradeCost, info->nextAttackAdded};
}

// Needs a chosen cannon: `info` is used here without a test, and hasOffer() tells whether there is
// one.
void ViceCannonUpgradeInfoNode::raiseLevels(int levels) {
    const int id = info->id;
    CannonData::getInstance()->AddViceCannonLevel(id, levels);
    if (battleUi) battleUi->ShowViceCannonUpgradeEffectById(id);
    info->readFigures();
    // readFigures() leaves the record copy alone, so listedLevel is brought up to date by hand.
    info->listedLevel = info->level;
    // Read at the new level already: the coin change that follows need not read again.
    cachedLevel = info->level;
}
