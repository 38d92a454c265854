/*
 * Shows the upgrade screen over the battle: an opaque panel, a header with wallet and attack, and
 * three tabs whose content is built when first shown. The coin, crystal and cannon data call
 * static functions here, which pass the change on to the one current instance. The content is laid
 * out in 960 x 540 design coordinates and then scaled and shifted to the window. The screen tells
 * the battle and its own drawing which areas the panel hides. Soon after opening, showGuide may
 * start the guide step that is due.
 */
#include "ui/upgrade/UpgradeLayer.h"

#include "ui/guide/GuideLayer.h"

#include "core/TextUtil.h"
#include "host/HostBridge.h"
#include "media/SoundManager.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/GodData.h"
#include "ui/BattleUi.h"
#include "ui/MenuHelper.h"
#include "ui/VoLableTTF.h"
#include "ui/upgrade/AssistTabNode.h"
#include "ui/upgrade/BattleTabNode.h"
#include "ui/upgrade/GodTabNode.h"
#include "ui/upgrade/MainCannonBattleItem.h"
#include "ui/upgrade/RowParts.h"
#include "ui/upgrade/UpgradeTabNode.h"
#include "ui/upgrade/ViceCannonAssistItem.h"

#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"
#include "kelp/ui/TableView.h"

#include <algorithm>
#include <string>

namespace {

// The screen the static callbacks and getInstance work with. It does not own the layer: create
// sets it once init has succeeded, and the destructor clears it.
UpgradeLayer* s_upgradeLayer = nullptr;

constexpr float kHeaderNumberScale = 0.8f;
constexpr const char* kGuideAfterFight = "UpgradeLayer.guideAfterFight";
// The opaque panel the tabs' rows lie on (design coordinates, right-anchored).
const kelp::Size kPanelSize(418, 512);
// The panel's lower right corner, as addPanel anchors it there. It therefore spans x -4 to 414 and
// y 13 to 525.
const kelp::Vec2 kPanelCorner(414, 13);
// How far in from the panel's edges it is opaque for sure (its corners are
// rounded and its rim smoothed): what lies under it is left out that far in.
constexpr float kPanelEdge = 16.0f;

// The header's wallet keeps short of the sword icon, the attack inside the
// panel: late amounts ("347hhhhhh") ran into the icon.
constexpr float kHeaderCoinWidth = 127.0f;
// The wallet starts at x 160 and so ends by 287, short of the sword icon centred on 303. The
// attack starts at 316 and ends by 398, 16 inside the panel's right edge.
constexpr float kHeaderAttackWidth = 82.0f;

// The label is made empty and then fitted with the same width and scale as the later updates, so a
// long first amount is narrowed too.
kelp::Label* headerNumber(kelp::Node* parent, const std::string& text, const kelp::Vec2& position, float width) {
    kelp::Label* label = rowparts::addNumber(parent, "", position, kHeaderNumberScale, 11);
    rowparts::setFittedNumber(label, text, width, kHeaderNumberScale);
    return label;
}

kelp::Scale9Sprite* addPanel(kelp::Node* parent, const char* frame, const kelp::Size& size, const kelp::Vec2& position,
                             int z) {
    kelp::Scale9Sprite* plate = createScale9SpriteByImageName(frame);
    if (!plate) return nullptr;
    plate->setPreferredSize(size);
    plate->setAnchorPoint(kelp::Vec2(1, 0));
    plate->setPosition(position);
    parent->addChild(plate, z);
    return plate;
}

} // namespace

UpgradeLayer* UpgradeLayer::create(int tab, BattleUi* battle) {
    auto* layer = new UpgradeLayer();
    // Has to be set before init, which already builds the first tab and hands it this pointer.
    layer->battleUi = battle;
    if (!layer->init(tab)) {
        // The layer joins the autorelease pool only after init has succeeded, so until then it is
        // deleted directly.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    s_upgradeLayer = layer;
    return layer;
}

UpgradeLayer* UpgradeLayer::getInstance() { return s_upgradeLayer; }

UpgradeLayer::~UpgradeLayer() {
    // A newer screen may have taken the pointer already; then it has to stay.
    if (s_upgradeLayer == this) s_upgradeLayer = nullptr;
    GameData* data = GameData::sharedGameData();
    data->DelCoinNotify(&UpgradeLayer::CoinChange);
    data->DelCrystalNotify(&UpgradeLayer::CrystalChange);
    CannonData* cannons = CannonData::getInstance();
    cannons->DelViceChangeNotify(&UpgradeLayer::ViceChange);
    cannons->DelMainChangeNotify(&UpgradeLayer::MainChange);
    // Lets go of the tabs and labels while this class's own members still exist; the base class's
    // destructor runs only after they are gone.
    removeAllChildren();
    kelp::log("UpgradeLayer dealloc begin");
}

bool UpgradeLayer::init(int tab) {
    kelp::log("UpgradeLayer init");
    contentNode = kelp::Node::create();
    if (!MaskLayer::init()) return false;
    addChild(contentNode, 1);
    contentNode->setAnchorPoint(kelp::Vec2(0, 0));
    placeContent();
    auto* listener = kelp::EventListenerTouchOneByOne::create();
    // Takes each touch that reaches this layer and swallows it, so that a tap beside the controls
    // does not go on to the battle behind.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](kelp::Touch*, kelp::Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    // ShowTab ignores an index out of range, so without this fallback the screen would open with
    // no tab at all.
    if (tab < kBattleTab || tab > kGodTab) {
        kelp::log("UpgradeLayer: no tab %d, showing the battle tab", tab);
        tab = kBattleTab;
    }
    startTab = tab;
    initUI();
    return true;
}

// Fits the content to the window, keeping it at the right and top edges, and works out the area
// the panel covers. For a window of 1200 x 432 the scale is 0.8 and the origin (432, 0); the inset
// is 12.8, so the covered area starts at (441.6, 23.2) and measures 308.8 x 384.
void UpgradeLayer::placeContent() {
    const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
    // A window shorter than the design (wider than 16:9) shrinks it to fit,
    // or its lower rows and the end of the table would lie below the screen,
    // out of reach.
    const float scale = std::min(1.0f, win.height / 540.0f);
    contentNode->setScale(scale);
    const kelp::Vec2 origin(win.width - 960.0f * scale, win.height - 540.0f * scale);
    contentNode->setPosition(origin);
    // The dimming and the sea show only round the opaque panel.
    const float inset = kPanelEdge * scale;
    panelCover = kelp::Rect(origin.x + (kPanelCorner.x - kPanelSize.width) * scale + inset,
                            origin.y + kPanelCorner.y * scale + inset, kPanelSize.width * scale - 2 * inset,
                            kPanelSize.height * scale - 2 * inset);
    setCoveredRect(panelCover);
    // During init the layer is not running yet, and onEnter reports the area instead. This call
    // serves a change of layout while the screen is up.
    if (battleUi && isRunning()) battleUi->SetSeaCovered(panelCover);
}

void UpgradeLayer::onEnter() {
    MaskLayer::onEnter();
    if (battleUi) battleUi->SetSeaCovered(panelCover);
}

void UpgradeLayer::onExit() {
    // The empty rectangle takes back what onEnter reported, as the panel no longer hides any sea.
    if (battleUi) battleUi->SetSeaCovered(kelp::Rect());
    MaskLayer::onExit();
}

void UpgradeLayer::visit(kelp::Renderer& renderer, const kelp::AffineTransform& parentTransform, uint32_t parentFlags) {
    // Worked out anew at each visit, before the panel is drawn, because the list scrolls and its
    // rows move.
    leaveOutPanelUnderRows();
    renderer.setHiddenRect(kelp::Rect()); // what hides the battle is this screen itself
    MaskLayer::visit(renderer, parentTransform, parentFlags);
}

// Finds the parts of the panel that lie under opaque row plates, so that the panel need not be
// drawn there. Each plate's opaque area is taken to world coordinates, cut to the list's window,
// shrunk a little and then turned into the panel's coordinates.
void UpgradeLayer::leaveOutPanelUnderRows() {
    if (!panel) return;
    std::vector<kelp::Rect> holes;
    UpgradeTabNode* tab =
        currentTab >= 0 && currentTab < kTabCount ? tabNodes[static_cast<size_t>(currentTab)] : nullptr;
    kelp::TableView* table = tab ? tab->getTableView() : nullptr;
    const kelp::AffineTransform toPanel = panel->getWorldToNodeTransform();
    // True when the transform neither turns nor skews. Only then does a rectangle stay an exact
    // rectangle; the box round a turned plate would be larger than the plate and leave gaps in the
    // panel.
    auto upright = [](const kelp::AffineTransform& t) { return t.b == 0 && t.c == 0; };
    if (table && table->isVisibleInTree() && upright(toPanel)) {
        // What the list shows: its window clips every row.
        const kelp::AffineTransform toWorld = table->getNodeToWorldTransform();
        const kelp::Rect window =
            toWorld.apply(kelp::Rect(0, 0, table->getViewSize().width, table->getViewSize().height));
        for (const auto& row : tab->getRows()) {
            // Rows that are not in the tree or not visible cover nothing, so the panel has to be
            // drawn there.
            if (!row || !row->getParent() || !row->isVisibleInTree()) continue;
            auto* plate = dynamic_cast<kelp::Scale9Sprite*>(row->getChildByName(rowparts::kRowPlateName));
            if (!plate || !plate->isVisible()) continue;
            const kelp::Rect own = plate->getOpaqueRect();
            const kelp::AffineTransform plateToWorld = plate->getNodeToWorldTransform();
            if (own.size.width <= 0 || own.size.height <= 0 || !upright(plateToWorld)) continue;
            const kelp::Rect r = plateToWorld.apply(own);
            // A point inside on every side: no pixel at an edge is left to rounding.
            const float x0 = std::max(r.getMinX(), window.getMinX()) + 1,
                        x1 = std::min(r.getMaxX(), window.getMaxX()) - 1;
            // With a plate from y 90 to 167 and a window from 100 to 500, the hole runs from 101
            // to 166.
            const float y0 = std::max(r.getMinY(), window.getMinY()) + 1,
                        y1 = std::min(r.getMaxY(), window.getMaxY()) - 1;
            // Drops rows outside the window, and those that show by no more than 2 units, since
            // the margin on both sides uses that up.
            if (x1 <= x0 || y1 <= y0) continue;
            holes.push_back(toPanel.apply(kelp::Rect(x0, y0, x1 - x0, y1 - y0)));
        }
    }
    // Also called with an empty list, which clears the holes of the previous frame when no row
    // qualifies any more.
    panel->setCoveredRects(std::move(holes));
}

void UpgradeLayer::initUI() {
    // Empty slots are meaningful: a null button had no image, and a null tab has not been built
    // yet.
    tabButtons.fill(nullptr);
    tabNodes.fill(nullptr);
    GameData* data = GameData::sharedGameData();
    CannonData* cannons = CannonData::getInstance();
    // While init runs, s_upgradeLayer does not point to this layer yet, so a change reported now
    // would not reach it. The labels below read their first values themselves.
    data->AddCoinNotify(&UpgradeLayer::CoinChange);
    data->AddCrystalNotify(&UpgradeLayer::CrystalChange);
    cannons->AddViceChangeNotify(&UpgradeLayer::ViceChange);
    cannons->AddMainChangeNotify(&UpgradeLayer::MainChange);
    kelp::log("init UpgradeLayer finish");

    kelp::Node* c = contentNode;
    // The panel alone: a translucent plate round it read as a faint stray
    // rectangle over the sea.
    panel = addPanel(c, "za_a.png", kPanelSize, kPanelCorner, 2);

    closeItem = createMenuSprite("rightLeft2.png", [this](kelp::Ref* s) { HideUpgradeLayer(s); });
    if (closeItem) {
        kelp::Menu* menu = kelp::Menu::create(closeItem, nullptr);
        menu->setPosition(kelp::Vec2(511, 282));
        c->addChild(menu, 20);
    }

    // Leaves out nodes that could not be made, so ShowTab can go through the groups without null
    // checks.
    auto remember = [](std::vector<kelp::Node*>& group, kelp::Node* n) {
        if (n) group.push_back(n);
    };
    kelp::Sprite* coinIcon = rowparts::addSprite(c, "q_jb.png", kelp::Vec2(145, 504), 1.0f, 10);
    coinLabel = headerNumber(c, GetBigNumInfoExp(data->GetMyCoin()), kelp::Vec2(160, 502), kHeaderCoinWidth);
    kelp::Sprite* crystalIcon = rowparts::addSprite(c, "q_sw.png", kelp::Vec2(145, 502), 1.0f, 1078);
    // Shares its place with the coin amount, as the two attack labels below share theirs. This
    // works only because ShowTab shows one tab's header group at a time.
    crystalLabel = headerNumber(c, std::to_string(data->GetCrystalNum()), kelp::Vec2(160, 502), kHeaderCoinWidth);
    kelp::Sprite* attackIcon = rowparts::addSprite(c, "q_sh.png", kelp::Vec2(303, 502), 1.0f, 10);
    mainAttackLabel =
        headerNumber(c, GetBigNumInfoExp(cannons->getMainCannonAttack(true)), kelp::Vec2(316, 502), kHeaderAttackWidth);
    viceAttackLabel = headerNumber(c, GetBigNumInfoExp(cannons->getTotalViceCannonAttack()), kelp::Vec2(316, 502),
                                   kHeaderAttackWidth);
    // The Battle and Assist tabs share these three nodes and differ only in the attack label, so
    // each node is listed in both groups.
    for (kelp::Node* n : {static_cast<kelp::Node*>(coinIcon), static_cast<kelp::Node*>(coinLabel),
                          static_cast<kelp::Node*>(attackIcon)}) {
        remember(headers[kBattleTab], n);
        remember(headers[kAssistTab], n);
    }
    remember(headers[kBattleTab], mainAttackLabel);
    remember(headers[kAssistTab], viceAttackLabel);
    remember(headers[kGodTab], crystalIcon);
    remember(headers[kGodTab], crystalLabel);

    struct TabButton {
        const char* normal;
        const char* selected;
        float y;
        void (UpgradeLayer::*handler)(kelp::Ref*);
    };
    // The order has to follow the tab constants, as the loop index below is also the button's slot
    // in tabButtons.
    const TabButton buttons[kTabCount] = {{"zk_zd.png", "zkl_zd.png", 424, &UpgradeLayer::showBattle},
                                          {"zk_fz.png", "zkl_fz.png", 314, &UpgradeLayer::showAssist},
                                          {"zk_sw.png", "zkl_sw.png", 204, &UpgradeLayer::showGod}};
    kelp::Menu* tabMenu = kelp::Menu::create();
    tabMenu->setPosition(kelp::Vec2(0, 0));
    c->addChild(tabMenu, 20);
    for (int i = 0; i < kTabCount; ++i) {
        const TabButton& b = buttons[i];
        // Copied out of the local table, because the callback is called long after that table is
        // gone.
        auto handler = b.handler;
        kelp::MenuItemSprite* item =
            createMenuSprite(createSpriteByImageName(b.normal), createSpriteByImageName(b.selected),
                             [this, handler](kelp::Ref* s) { (this->*handler)(s); });
        if (!item) continue;
        item->setPosition(kelp::Vec2(432, b.y));
        tabMenu->addChild(item);
        tabButtons[static_cast<size_t>(i)] = item;
    }

    // Comes after the header groups and tab buttons are filled, since ShowTab shows and selects
    // them.
    ShowTab(startTab);
    // Left to the scheduler instead of being called here: the spotlight finds its control through
    // getInstance, which answers with this screen only after create has finished.
    scheduleOnce([this](float dt) { showGuide(dt); }, 0.0f, "UpgradeLayer.showGuide");
}

// Switches to a tab, building its content on the first visit and only showing it again on later
// ones, so a tab keeps its state while the screen is open. An index out of range changes nothing.
void UpgradeLayer::ShowTab(int index) {
    if (index < kBattleTab || index > kGodTab) return;
    currentTab = index;
    for (int i = 0; i < kTabCount; ++i) {
        if (kelp::MenuItemSprite* b = tabButtons[static_cast<size_t>(i)]) b->unselected();
        // All groups are hidden before one is shown. As Battle and Assist share nodes, hiding a
        // group after showing the other would take the coins away again.
        for (kelp::Node* n : headers[static_cast<size_t>(i)]) n->setVisible(false);
    }
    for (kelp::Node* n : headers[static_cast<size_t>(index)]) n->setVisible(true);
    if (kelp::MenuItemSprite* b = tabButtons[static_cast<size_t>(index)]) b->selected();
    for (UpgradeTabNode* t : tabNodes) {
        if (t) t->setVisible(false);
    }
    // A reference to the slot, so that the assignments in the switch below store the new tab.
    UpgradeTabNode*& tab = tabNodes[static_cast<size_t>(index)];
    if (tab) {
        tab->setVisible(true);
        return;
    }
    switch (index) {
    case kBattleTab: tab = BattleTabNode::create(battleUi); break;
    case kAssistTab: tab = AssistTabNode::create(battleUi); break;
    default: tab = GodTabNode::create(battleUi); break;
    }
    // Above the panel (2) and below the tab and close buttons (20). If the tab could not be built,
    // the slot stays null and the next call tries again.
    if (tab) contentNode->addChild(tab, 10);
}

void UpgradeLayer::showBattle(kelp::Ref* /*sender*/) {
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    ShowTab(kBattleTab);
}

void UpgradeLayer::showAssist(kelp::Ref* /*sender*/) {
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    ShowTab(kAssistTab);
}

void UpgradeLayer::showGod(kelp::Ref* /*sender*/) {
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    ShowTab(kGodTab);
}

// The close button's way out. Unlike close, it also has the battle show its right and left buttons
// again.
void UpgradeLayer::HideUpgradeLayer(kelp::Ref* /*sender*/) {
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    if (battleUi) {
        battleUi->HideUpgradeLayerNotify();
        battleUi->ShowRightLeftBtn();
    }
    // Has to come last: the parent may hold the last reference, and the layer is then destroyed in
    // this call.
    removeFromParent();
}

void UpgradeLayer::close(kelp::Ref* /*sender*/) {
    if (battleUi) battleUi->HideUpgradeLayerNotify();
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    removeFromParent();
}

void UpgradeLayer::ShowCurrentCoin(BigNumInfo coins) {
    // Fits the text anew with each amount, since the number of characters changes with it.
    rowparts::setFittedNumber(coinLabel, GetBigNumInfoExp(coins), kHeaderCoinWidth, kHeaderNumberScale);
}

void UpgradeLayer::ShowCurrentCrystal(int crystals) {
    rowparts::setFittedNumber(crystalLabel, std::to_string(crystals), kHeaderCoinWidth, kHeaderNumberScale);
}

void UpgradeLayer::ShowMainCannonAttack() {
    rowparts::setFittedNumber(mainAttackLabel, GetBigNumInfoExp(CannonData::getInstance()->getMainCannonAttack(true)),
                              kHeaderAttackWidth, kHeaderNumberScale);
}

// The slot does not matter here, because the header shows the total of the vice cannons.
void UpgradeLayer::ShowViceCannonAttack(int /*slot*/) {
    rowparts::setFittedNumber(viceAttackLabel, GetBigNumInfoExp(CannonData::getInstance()->getTotalViceCannonAttack()),
                              kHeaderAttackWidth, kHeaderNumberScale);
}

void UpgradeLayer::ReloadData() {
    // Only the god tab on show is reloaded; in other cases the call does nothing.
    if (currentTab != kGodTab) return;
    if (auto* gods = dynamic_cast<GodTabNode*>(tabNodes[kGodTab])) gods->ReloadData();
}

// Starts the guide step that belongs to the current guide id, if its condition holds, and hides
// tab buttons the player should not use yet. During a boss fight it puts itself off and runs again
// from the start afterwards, so the id and levels are read fresh.
void UpgradeLayer::showGuide(float /*dt*/) {
    // A step would keep the player here while a boss fight runs: it waits
    // for the fight's end, for as long as the screen stays open.
    if (battleUi && battleUi->screenStepsWait()) {
        // One waiting timer is enough; a second call during the same fight must not add another.
        if (isScheduled(kGuideAfterFight)) return;
        schedule(
            [this](float dt) {
                if (battleUi->screenStepsWait()) return;
                UpgradeLayer* self = this; // the timer goes with its closure
                self->unschedule(kGuideAfterFight);
                self->showGuide(dt);
            },
            kGuideAfterFight);
        return;
    }
    GameData* data = GameData::sharedGameData();
    const int g = data->getGuideId();
    const int mainLevel = CannonData::getInstance()->getMainCannonInfo().level;
    // The step's spotlight is the lit control's own box, asked again while
    // the step shows: the content shrinks to fit a wide window and follows
    // its changes of shape, the list scrolls and rows slide.
    auto spotlight = [this](StepControl control, int stringId, int key) {
        // The battle shows the step, so without one there is no spotlight.
        if (!battleUi) return;
        battleUi->ShowScreenGuide(
            [control, last = kelp::Rect()]() mutable {
                // Asks for the current screen instead of capturing this, because the guide holds
                // the closure and may call it after the screen has closed.
                UpgradeLayer* screen = getInstance();
                if (kelp::Node* lit = screen ? screen->stepControl(control) : nullptr)
                    last = GuideLayer::spotOn(*lit, true);
                // When the control cannot be found for a moment, the spotlight stays where it last
                // was. Until the first find it is an empty rectangle.
                return last;
            },
            stringId, key);
    };
    auto hideLaterTabs = [this] {
        rowparts::showIf(tabButtons[kAssistTab], false);
        rowparts::showIf(tabButtons[kGodTab], false);
    };
    switch (g) {
    case 2:
        if (mainLevel == 1) {
            HostBridge::LogEvent("GUIDE_ID_UPGRADE_MAIN_CANNON_2");
            // The tab has to be open before the spotlight is set, since stepControl finds the row
            // only in a tab that has been built.
            if (currentTab != kBattleTab) ShowTab(kBattleTab);
            spotlight(StepControl::MainCannonLevel, 268, 0);
        }
        // Also done when the main cannon is past level 1 and the step itself is skipped.
        hideLaterTabs();
        break;
    case 6:
        // Level 0 means that vice cannon 1 has not been unlocked yet; once it has, neither the
        // step nor the hiding of tabs is needed.
        if (CannonData::getInstance()->getViceCannonLevel(1) == 0) {
            HostBridge::LogEvent("GUIDE_ID_UPGRADE_VICE_CANNON_2");
            // The lit button is vice cannon 1's, whichever tab the screen opened on.
            if (currentTab != kAssistTab) ShowTab(kAssistTab);
            spotlight(StepControl::ViceCannonUnlock, 270, 0);
            // The Battle tab's edge lies inside the spotlight: the step's
            // touch is for the lit buy button only, so the other tabs go.
            rowparts::showIf(tabButtons[kBattleTab], false);
            rowparts::showIf(tabButtons[kGodTab], false);
            schedule(
                [this](float) {
                    // Looks again until no guide is showing, then brings both buttons back and
                    // ends its own timer. If no guide came up at all, the first run does so.
                    if (GuideLayer::getCurrent()) return;
                    rowparts::showIf(tabButtons[kBattleTab], true);
                    rowparts::showIf(tabButtons[kGodTab], true);
                    // The last statement on purpose, as ending the timer may destroy this closure
                    // along with what it captured.
                    unschedule("UpgradeLayer.tabsBack");
                },
                "UpgradeLayer.tabsBack");
        }
        break;
    case 10003: {
        // The step points at the summon only when the crystals cover it;
        // otherwise it waits for a later visit with enough of them.
        GodData* gods = GodData::sharedCache();
        // The price asked for is that of the next god: with 3 owned, the 4th. Crystals equal to
        // the price are enough; with fewer the id stays 10003, so the next opening checks again.
        if (gods->isPurchaseAllGod() || data->GetCrystalNum() < gods->getPurchaseGodCost(gods->getGodNum() + 1)) break;
        // The id moves on as the step is shown, so opening the screen again does not repeat it.
        data->SetGuideId(10004);
        if (currentTab != kGodTab) ShowTab(kGodTab);
        spotlight(StepControl::GodSummon, 43, 10002); // "Spend crystals to summon gods..."
        break;
    }
    default:
        // Ids up to 4 come before the Assist and God tabs are introduced; from 5 on all the tab
        // buttons stay.
        if (g <= 4) hideLaterTabs();
        break;
    }
}

// Finds the button a guide step lights up, or null while its tab is not built or its row is not
// there. Being asked repeatedly, it looks the row up each time instead of keeping a pointer that a
// list might make stale.
kelp::Node* UpgradeLayer::stepControl(StepControl control) const {
    switch (control) {
    case StepControl::MainCannonLevel: {
        UpgradeTabNode* tab = tabNodes[kBattleTab];
        // The cast gives null both for a missing row and for a row of another type, so one check
        // below covers the two.
        auto* row = tab ? dynamic_cast<MainCannonBattleItem*>(tab->getShownRow(0)) : nullptr;
        return row ? row->getUpgradeItem() : nullptr;
    }
    case StepControl::ViceCannonUnlock: {
        auto* tab = dynamic_cast<AssistTabNode*>(tabNodes[kAssistTab]);
        // Looked up by cannon number, not by place on show, so scrolling the list does not change
        // which row is meant.
        ViceCannonAssistItem* row = tab ? tab->getRow(1) : nullptr;
        return row ? row->getUpgradeItem() : nullptr;
    }
    case StepControl::GodSummon: {
        UpgradeTabNode* tab = tabNodes[kGodTab];
        auto* row = tab ? dynamic_cast<GodPurchaseItem*>(tab->getShownRow(0)) : nullptr;
        return row ? row->getBuyItem() : nullptr;
    }
    }
    return nullptr;
}

// This and the three functions below are static, since they are registered as plain functions
// without an object. With no screen open they do nothing.
void UpgradeLayer::CoinChange(BigNumInfo coins) {
    if (s_upgradeLayer) s_upgradeLayer->ShowCurrentCoin(coins);
}

void UpgradeLayer::CrystalChange(int crystals) {
    if (s_upgradeLayer) s_upgradeLayer->ShowCurrentCrystal(crystals);
}

void UpgradeLayer::ViceChange(int slot) {
    if (s_upgradeLayer) s_upgradeLayer->ShowViceCannonAttack(slot);
}

void UpgradeLayer::MainChange() {
    if (s_upgradeLayer) s_upgradeLayer->ShowMainCannonAttack();
}
