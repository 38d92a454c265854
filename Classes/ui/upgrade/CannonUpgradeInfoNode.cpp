/*
 * Runs the main cannon's upgrade panel: it prices the 1, 10 and 100 level steps, applies the
 * levels and shows a small arrow hint. CannonInit loads the figures, builds the row and registers
 * a static observer that reaches the panel through a file-level pointer. On each coin change,
 * refresh first brings info up to date and then redraws the row from it. cachedLevel remembers
 * which level the figures belong to, so they are read again only when the level moves.
 */
#include "ui/upgrade/CannonUpgradeInfoNode.h"

#include "core/TextUtil.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "ui/MenuHelper.h"
#include "ui/VoButton.h"

#include "kelp/actions/Actions.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Menu.h"

using namespace rowparts;

namespace {

CannonUpgradeInfoNode* s_mainPanel = nullptr;

constexpr int kMainUpgradeMenuZ = 1030;
// Kept above kMainUpgradeMenuZ so that the arrow is not hidden behind the upgrade buttons.
constexpr int kGuideArrowZ = 1035;
/// The tutorial steps up to this one never show the panel hint.
constexpr int kGuideHintGate = 10003;

} // namespace

CannonUpgradeInfoNode* CannonUpgradeInfoNode::create(BattleUi* battle) {
    return initRow(new CannonUpgradeInfoNode(), battle);
}

CannonUpgradeInfoNode* CannonUpgradeInfoNode::getCurrent() { return s_mainPanel; }

CannonUpgradeInfoNode::~CannonUpgradeInfoNode() {
    GameData::sharedGameData()->DelCoinNotify(&CannonUpgradeInfoNode::CoinChange);
    if (guideArrow) guideArrow->stopAllActions();
    // The observer forwards through this pointer: never leave it dangling.
    if (s_mainPanel == this) s_mainPanel = nullptr;
}

bool CannonUpgradeInfoNode::CannonInit() {
    guideArrow = nullptr;
    contentNode = kelp::Node::create();
    addChild(contentNode);
    isExpanded = true;
    s_mainPanel = this;
    GameData::sharedGameData()->AddCoinNotify(&CannonUpgradeInfoNode::CoinChange);

    info.name = LoadString(28);
    info.iconFrame = "pt_fa.png";
    info.readAll();
    // The figures were just read for this level, so the first refresh at the same level skips
    // reading them again.
    cachedLevel = info.level;
    hideMoreTimer = 0.0f;
    sinceLastClick = 0.0f;
    tenGroup = MoreGroup();
    hundredGroup = MoreGroup();

    if (VoButton* bg = VoButton::create("cannonInfoBg.png", [this](kelp::Ref* s) { onHideOrShow(s); })) {
        bg->setAnchorPoint(kelp::Vec2(0, 0));
        bg->setPosition(kelp::Vec2(0, 0));
        kelp::Menu* menu = kelp::Menu::create(bg, nullptr);
        menu->setPosition(kelp::Vec2(0, 0));
        contentNode->addChild(menu, kZBackground);
    }
    buildRow(RowLayout{kelp::Vec2(17, 24), 0.4f, kMainUpgradeMenuZ}, info.iconFrame, info.name);
    return true;
}

void CannonUpgradeInfoNode::CoinChange(BigNumInfo /*coins*/) {
    if (s_mainPanel) s_mainPanel->refresh();
}

void CannonUpgradeInfoNode::refresh() {
    upgradeInfo();
    updateData();
}

void CannonUpgradeInfoNode::upgradeInfo() {
    info.level = CannonData::getInstance()->getMainCannonInfo().level;
    // Coins can change without the level changing; the prices in info then still hold, and only
    // the redraw is needed.
    if (info.level == cachedLevel) return;
    cachedLevel = info.level;
    info.readFigures();
}

void CannonUpgradeInfoNode::updateData() { refreshRow(); }

UpgradeOffer CannonUpgradeInfoNode::offer(int levels) const {
    // The limits are lower bounds tested from the largest down: 100 or more quotes the hundred
    // step, 10 to 99 the ten step, and anything less the single step.
    if (levels >= 100) return {info.hundredUpgradeCost, info.nextHundredAttackAdded};
    if (levels >= 10) return {info.tenUpgradeCost, info.nextTenAttackAdded};
    return {info.upgradeCost, info.nextAttackAdded};
}

void CannonUpgradeInfoNode::raiseLevels(int levels) {
    // No coins are taken here; this only raises the level, plays the effect if there is a battle
    // screen, and reloads the figures for the next offer.
    CannonData::getInstance()->addMainCannonLevel(levels);
    if (battleUi) battleUi->ShowMainCannonUpgradeEffect();
    info.readFigures();
    info.level = CannonData::getInstance()->getMainCannonInfo().level;
    // Read at the new level already: the coin change that follows need not read again.
    cachedLevel = info.level;
}

void CannonUpgradeInfoNode::ShowGuide() {
    GameData* data = GameData::sharedGameData();
    // Step 10003 itself is still too early; 10004 is the first that can show the hint.
    if (data->getGuideId() <= kGuideHintGate) return;
    if (!data->IsShowMainCannonSmallGuide()) return;
    // The flag is cleared before the sprite is made, so the hint counts as shown even if the arrow
    // cannot be created.
    data->SetShowMainCannonSmallGuide(false);
    if (guideArrow) return;
    guideArrow = createFrameSprite("guide.png", kelp::Vec2(180, 24), kelp::Vec2(0.0f, 0.5f), 1.0f);
    if (!guideArrow) return;
    contentNode->addChild(guideArrow, kGuideArrowZ);
    // The arrow slides from x 180 to 210 and back, taking 0.6 seconds a cycle. The reversed move
    // brings it to its start, so it does not drift.
    kelp::ActionInterval* nudge = kelp::MoveBy::create(0.3f, kelp::Vec2(30, 0));
    guideArrow->runAction(kelp::RepeatForever::create(kelp::Sequence::create(nudge, nudge->reverse(), nullptr)));
}

void CannonUpgradeInfoNode::HideGuide() {
    if (!guideArrow) return;
    guideArrow->stopAllActions();
    // The arrow stays a child and the pointer stays set, so a later ShowGuide does not add a
    // second one.
    guideArrow->setVisible(false);
}
