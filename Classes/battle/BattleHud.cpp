/*
 * Builds the battle's widgets, puts them on the battle layer and later changes their text,
 * picture, visibility and place. The builders leave bare pointers in `state` for widgets that are
 * touched again; a widget that could not be made stays null there, so later methods test before
 * use. The battle layer keeps the nodes alive, not `state`. buildProgressHolder has to run before
 * buildEdges, which puts the progress bar into that holder. Button taps come back into the HUD,
 * which moves the tutorial's guide id, flips the stored sound switches or passes the tap on to the
 * Battle.
 */
#include "battle/BattleHud.h"

#include "SpriteCache/SpriteCache.h"
#include "battle/ScreenLayout.h"
#include "core/BigNumInfo.h"
#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "media/Config.h"
#include "media/ResourceCache.h"
#include "media/SoundManager.h"
#include "media/WaterSurface.h"
#include "progress/GameData.h"
#include "progress/StageData.h"
#include "ui/VoButton.h"
#include "ui/VoLableTTF.h"
#include "ui/guide/GuideLayer.h"
#include "ui/upgrade/CannonUpgradeInfoNode.h"
#include "ui/upgrade/UpgradeLayer.h"
#include "ui/upgrade/ViceCannonUpgradeInfoNode.h"

#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "kelp/effects/ParticleSystem.h"
#include "kelp/scene/ProgressTimer.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"

#include <algorithm>
#include <cmath>

namespace {

// Only the tip carries a real tag, since it is the one node looked up and removed by tag; the rest
// are reached through `state` or not touched again.
constexpr int kUntagged = kelp::Node::INVALID_TAG;
constexpr int kBackgroundZ = -3;
constexpr int kBubbleZ = 1;
constexpr int kHudZ = 1028;
constexpr int kPlateZ = 1027;
constexpr int kCounterZ = 1050;
constexpr int kTextZ = 1048;
constexpr int kSkillPanelZ = 1039;
// These two order the bar over its backing inside hpContainer; where the pair stands in the battle
// layer is decided by the z given to buildProgressHolder.
constexpr int kHpBackZ = 1037;
constexpr int kHpBarZ = 1038;
constexpr int kTipParticleZ = 1178;
constexpr int kTipZ = 1028;
// An order inside the tip node, not the battle layer: above the light at 0 and the board at 1.
constexpr int kTipAmountZ = 28;
constexpr int kFreeCrystalZ = 1083;
constexpr float kTipSeconds = 1.0f;
/// Half the height of the larger tip board ("tip2.png", 140 high).
constexpr float kTipHalfHeight = 70.0f;
constexpr float kTipHalfWidth = 200.0f;
const kelp::Vec2 kSoundButtonAt(54, 31);
/// Above the gap between the sound and phone-credit buttons, right of where
/// the upgrade tab comes down to in a low window (its right edge at 49).
const kelp::Vec2 kSettingsButtonAt(84, 90);
/// Cap insets of the "pt_di.png" plates: the slanted ends stay unstretched.
const kelp::Rect kPlateInsets(38, 0, 2, 36);

// Makes a number label from a character map of 28 by 33 cells that starts at the space character.
// At scale 0.4 a digit takes about 11 by 13 units.
kelp::Label* createCounterLabel(const std::string& text, const kelp::Vec2& at) {
    kelp::Label* label = kelp::Label::createWithCharMap("num1.png", 28, 33, ' ');
    if (!label) return nullptr;
    label->setString(text);
    label->setScale(0.4f);
    // Anchored at the middle of its left edge, so a longer number grows to the right and its start
    // stays put.
    label->setAnchorPoint(kelp::Vec2(0.0f, 0.5f));
    label->setPosition(at);
    return label;
}

/// A menu at the origin holding the button at `at`; null without a button.
kelp::Menu* buttonMenu(VoButton* button, const kelp::Vec2& at) {
    if (!button) return nullptr;
    button->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
    button->setPosition(at);
    kelp::Menu* menu = kelp::Menu::create(button, nullptr);
    // With the menu at the origin, the button's own position is also its position in the battle
    // layer. followWindow relies on this when it moves the upgrade button inside its menu.
    menu->setPosition(kelp::Vec2(0, 0));
    return menu;
}

kelp::Scale9Sprite* createPlate(const kelp::Size& size) {
    kelp::Scale9Sprite* plate = kelp::Scale9Sprite::createWithSpriteFrameName("pt_di.png", kPlateInsets);
    if (plate) plate->setPreferredSize(size);
    return plate;
}

/// A particle file at a point; it removes itself once spent.
kelp::ParticleSystem* particles(const char* file, const kelp::Vec2& at) {
    kelp::ParticleSystem* p = SpriteCache::sharedSpriteCache()->getParticleByFile(file);
    if (!p) return nullptr;
    p->setPosition(at);
    p->setScale(1.0f);
    p->setAutoRemoveOnFinish(true);
    return p;
}

} // namespace

// ---- construction --------------------------------------------------------------

void BattleHud::buildProgressHolder(int z) {
    // The holder must exist before ShowSmallFishHp runs, which returns at once without it. Hiding
    // and showing the progress bar is done on this node, so the bar and its backing go together.
    state.hpContainer = kelp::Node::create();
    battle.addToBattleLayer(state.hpContainer, z, kUntagged);
    state.hpContainer->setVisible(false);
}

void BattleHud::buildBackground() {
    const kelp::Size window = battle.getWinSize();
    const float W = window.width;
    // Five pictures take turns by stage number: stage 7 gives 7 % 5 + 1 = BG_3, stage 10 gives
    // BG_1. showStageBackground uses the same formula, and the two must stay in step.
    const std::string bgFile =
        formatText("Images/Common/BackGround/BG_%d.jpg", GameData::sharedGameData()->GetStageId() % 5 + 1);
    state.background = ResourceCache::sharedReourceCache()->getSpriteByFilename(bgFile.c_str());
    if (state.background) {
        fitBackground();
        WaterSurface::apply(state.background, "shader/Water");
        battle.addToBattleLayer(state.background, kBackgroundZ, kUntagged);
    }
    for (const kelp::Vec2& at : {kelp::Vec2(W / 2, 20), kelp::Vec2(W / 3, 100), kelp::Vec2(2 * W / 3, 200)}) {
        if (kelp::ParticleSystem* p = particles("ParticleEffect/paopao.plist", at))
            battle.addToBattleLayer(p, kBubbleZ, kUntagged);
    }
}

void BattleHud::buildTopBar(int stageId, const BigNumInfo& coins, int crystals) {
    const kelp::Size window = battle.getWinSize();
    const float W = window.width;
    const float H = window.height;
    state.stageLabelPlate = kelp::Scale9Sprite::createWithSpriteFrameName("di_b.png");
    if (state.stageLabelPlate) {
        state.stageLabelPlate->setPreferredSize(kelp::Size(150, 42));
        state.stageLabelPlate->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
        state.stageLabelPlate->setPosition(W / 2, H - 90);
        // The position is worked out from the present window height; passing the node through
        // followTop lets the ScreenLayout move it when the height changes, as followWindow does
        // not touch it.
        battle.addToBattleLayer(screen.followTop(state.stageLabelPlate), kHudZ, kUntagged);
    }
    // String 94 is a format that takes the stage number; showStageLabel fills the same one.
    state.stageLabel = kelp::Label::createWithBMFont("Images/Font/num1.fnt", formatText(LoadString(94), stageId));
    if (state.stageLabel) {
        state.stageLabel->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
        state.stageLabel->setPosition(W / 2, H - 90);
        battle.addToBattleLayer(screen.followTop(state.stageLabel), kCounterZ, kUntagged);
    }

    if (kelp::Sprite* topBar = kelp::Sprite::createWithSpriteFrameName("di_a.png")) {
        topBar->setPosition(W / 2, H - 15);
        battle.addToBattleLayer(screen.followTop(topBar), kHudZ, kUntagged);
    }
    // Both counters are anchored on the left, so the crystal number has the 85 units from W / 2 -
    // 55 to W / 2 + 30 before it would run into the coin number. In a window 960 wide they start
    // at 425 and 510.
    state.coinLabel = createCounterLabel(GetBigNumInfoExp(coins), kelp::Vec2(W / 2 + 30, H - 15));
    if (state.coinLabel) battle.addToBattleLayer(screen.followTop(state.coinLabel), kCounterZ, kUntagged);
    state.crystalLabel = createCounterLabel(formatText("%d", crystals), kelp::Vec2(W / 2 - 55, H - 15));
    if (state.crystalLabel) battle.addToBattleLayer(screen.followTop(state.crystalLabel), kCounterZ, kUntagged);
}

// Call it once per battle: the test before the skill panel keeps that node from being made twice,
// but the buttons and plates above it have no such test.
bool BattleHud::buildEdges() {
    const float H = battle.getWinSize().height;

    if (kelp::Scale9Sprite* kefu = kelp::Scale9Sprite::createWithSpriteFrameName("kefuBg.png")) {
        kefu->setPreferredSize(kelp::Size(239, 28));
        // Anchored at the top left corner, so the plate starts 2 units from the left edge and 3
        // below the top, with the text line set just inside it.
        kefu->setAnchorPoint(kelp::Vec2(0, 1));
        kefu->setPosition(2, H - 3);
        battle.addToBattleLayer(screen.followTop(kefu), kHudZ, kUntagged);
    }
    if (VoLableTTF* line = VoLableTTF::create(LoadString(304), "Arial", 18)) {
        line->setAnchorPoint(kelp::Vec2(0, 1));
        line->setPosition(6, H - 5);
        battle.addToBattleLayer(screen.followTop(line), kTextZ, kUntagged);
    }

    // The stored switches from the first frame: both stored off shows "off".
    state.soundButton = VoButton::create(Config::isAnySoundOn() ? "soundOpen.png" : "soundClose.png",
                                         [this](kelp::Ref*) { onSettingTalk(); });
    if (kelp::Menu* menu = buttonMenu(state.soundButton, kSoundButtonAt))
        battle.addToBattleLayer(menu, kHudZ, kUntagged);
    // The gear sits on the sound button's shoulder: the bottom row has no
    // room left between the sound and phone-credit buttons.
    state.settingsButton = VoButton::create("setting.png", [this](kelp::Ref*) { showSettings(); });
    if (kelp::Menu* menu = buttonMenu(state.settingsButton, kSettingsButtonAt))
        battle.addToBattleLayer(menu, kHudZ, kUntagged);

    ShowLeftCannonBg();
    ShowRightCannonBg();
    if (kelp::Scale9Sprite* bottom = createPlate(kelp::Size(530, 38))) {
        bottom->setPosition(480, 19);
        battle.addToBattleLayer(bottom, kPlateZ, kUntagged);
    }

    // Builds the bar at 0 percent and makes the holder visible, so the progress shows from here on
    // until HideHp.
    ShowSmallFishHp();

    state.upgradeMenu = buttonMenu(VoButton::create("rightLeft.png", [this](kelp::Ref*) { ShowUpgradeLayer(); }),
                                   screen.upgradeButtonPosition());
    if (state.upgradeMenu) {
        battle.addToBattleLayer(state.upgradeMenu, kHudZ, kUntagged);
        // At guide id 0 the button is made but kept hidden until ShowRightLeftBtn;
        // ShowCannonUpgradeInfo treats the main cannon panel the same way.
        if (GameData::sharedGameData()->getGuideId() == 0) state.upgradeMenu->setVisible(false);
    }

    // The caller builds the skill buttons only on true, so an existing panel does not get a second
    // set.
    if (state.skillPanel) return false;
    state.skillPanel = kelp::Node::create();
    state.skillPanel->setPosition(0, 0);
    battle.addToBattleLayer(state.skillPanel, kSkillPanelZ, kUntagged);
    return true;
}

void BattleHud::buildCreditButton() {
    if (kelp::Menu* menu = buttonMenu(
            VoButton::create("huafei.png", [this](kelp::Ref*) { battle.onShowHuaFei(nullptr); }), kelp::Vec2(143, 31)))
        battle.addToBattleLayer(menu, kHudZ, kUntagged);
}

void BattleHud::ShowLeftCannonBg() {
    state.leftCannonPlate = createPlate(kelp::Size(150, 45));
    if (!state.leftCannonPlate) return;
    // The same picture as the bottom plate, turned half round for the top edge.
    state.leftCannonPlate->setRotation(180);
    state.leftCannonPlate->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
    state.leftCannonPlate->setPosition(323, battle.getWinSize().height - 20);
    battle.addToBattleLayer(screen.followTop(state.leftCannonPlate), kPlateZ, kUntagged);
}

void BattleHud::ShowRightCannonBg() {
    state.rightCannonPlate = createPlate(kelp::Size(150, 45));
    if (!state.rightCannonPlate) return;
    state.rightCannonPlate->setRotation(180);
    state.rightCannonPlate->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
    state.rightCannonPlate->setPosition(645, battle.getWinSize().height - 20);
    battle.addToBattleLayer(screen.followTop(state.rightCannonPlate), kPlateZ, kUntagged);
}

void BattleHud::ShowCannonUpgradeInfo() {
    state.cannonUpgradeInfo = CannonUpgradeInfoNode::create(&battle.hudUi());
    if (state.cannonUpgradeInfo) {
        // The panels are not given to followTop, so followWindow has to set this height again
        // after a change of window. Keep the two places alike.
        state.cannonUpgradeInfo->setPosition(0, screen.fromTop(ScreenLayout::kMainPanelY));
        battle.addToBattleLayer(state.cannonUpgradeInfo, kHudZ, kUntagged);
        // Only the main panel hides at guide id 0; the vice cannon's panel below is left visible.
        if (GameData::sharedGameData()->getGuideId() == 0) state.cannonUpgradeInfo->setVisible(false);
    }
    state.viceCannonUpgradeInfo = ViceCannonUpgradeInfoNode::create(&battle.hudUi());
    if (state.viceCannonUpgradeInfo) {
        state.viceCannonUpgradeInfo->setPosition(0, screen.fromTop(ScreenLayout::kVicePanelY));
        battle.addToBattleLayer(state.viceCannonUpgradeInfo, kHudZ, kUntagged);
    }
}

// ---- counters, stage number, progress ------------------------------------------

void BattleHud::ShowCoin(const BigNumInfo& coins) {
    if (state.coinLabel) state.coinLabel->setString(GetBigNumInfoExp(coins));
}

void BattleHud::showCrystals(int crystals) {
    if (state.crystalLabel) state.crystalLabel->setString(formatText("%d", crystals));
    // Comes after the label has the new number, on each crystal change. The panel is made later
    // than the counters, so it may still be null here.
    if (state.cannonUpgradeInfo) state.cannonUpgradeInfo->ShowGuide();
}

void BattleHud::showStageLabel(int stageId) {
    if (state.stageLabel) state.stageLabel->setString(formatText(LoadString(94), stageId));
    if (state.stageLabelPlate) {
        // An action still running on the plate could change it after this call, so actions are
        // stopped before the visibility is set. HideStageIdx keeps the same order.
        state.stageLabelPlate->stopAllActions();
        state.stageLabelPlate->setVisible(true);
    }
    if (state.stageLabel) state.stageLabel->setVisible(true);
}

void BattleHud::HideStageIdx() {
    if (state.stageLabelPlate) {
        state.stageLabelPlate->stopAllActions();
        state.stageLabelPlate->setVisible(false);
    }
    if (state.stageLabel) state.stageLabel->setVisible(false);
}

void BattleHud::ShowSmallFishHp() {
    // An existing bar is left as it is, so ShowHp can call this whenever the bar is missing.
    // Without the holder there is nothing to put it in.
    if (state.hpBar || !state.hpContainer) return;
    const kelp::Size window = battle.getWinSize();
    const float W = window.width;
    const float H = window.height;
    if (kelp::Sprite* back = kelp::Sprite::createWithSpriteFrameName("jyz_b.png")) {
        back->setPosition(W / 2, H - 46);
        back->setScaleX(0.5f);
        state.hpContainer->addChild(screen.followTop(back), kHpBackZ);
    }
    kelp::Sprite* fill = kelp::Sprite::createWithSpriteFrameName("jyz_a.png");
    if (!fill) return;
    state.hpBar = kelp::ProgressTimer::create(fill);
    if (!state.hpBar) return;
    state.hpBar->setType(kelp::ProgressTimer::Type::BAR);
    // The midpoint at the left together with a change rate of (1, 0) makes the bar fill from left
    // to right at full height.
    state.hpBar->setMidpoint(kelp::Vec2(0, 0));
    state.hpBar->setBarChangeRate(kelp::Vec2(1, 0));
    state.hpBar->setScaleX(0.5f);
    state.hpBar->setPosition(W / 2, H - 46);
    state.hpBar->setPercentage(0);
    state.hpContainer->addChild(screen.followTop(state.hpBar), kHpBarZ);
    state.hpContainer->setVisible(true);
}

void BattleHud::ShowHp(bool show, int percent) {
    // The fill is set even when `show` is false, so a hidden bar is up to date when it appears
    // again. A percent of 130 is drawn as 100.
    if (state.hpBar) state.hpBar->setPercentage(static_cast<float>(std::min(percent, 100)));
    // False means "leave the visibility alone", not "hide"; hiding is HideHp's work.
    if (!show) return;
    if (!state.hpBar) {
        ShowSmallFishHp();
    } else if (state.hpContainer) {
        state.hpContainer->setVisible(true);
    }
}

void BattleHud::HideHp() {
    if (state.hpContainer) state.hpContainer->setVisible(false);
}

void BattleHud::showStageBackground(int stageId) {
    // Swaps the texture on the existing sprite, so its place, scale, water effect and covered area
    // carry over to the new stage. If the new picture cannot be loaded, the old one stays.
    if (!state.background) return;
    const std::string file = formatText("Images/Common/BackGround/BG_%d.jpg", stageId % 5 + 1);
    if (kelp::Texture2D* texture = ResourceCache::sharedReourceCache()->getImageByFilename(file.c_str())) {
        state.background->setTexture(texture);
    }
}

// ---- buttons and panels --------------------------------------------------------

void BattleHud::ShowRightLeftBtn() {
    // Undoes the hiding that buildEdges and ShowCannonUpgradeInfo do at guide id 0.
    if (state.upgradeMenu) state.upgradeMenu->setVisible(true);
    if (state.cannonUpgradeInfo) state.cannonUpgradeInfo->setVisible(true);
}

void BattleHud::ShowUpgradeLayer() {
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    GameData* data = GameData::sharedGameData();
    int tab = 0;
    // A tap on the spotlight of the steps that lead here: the tutorial, not
    // the player, opened the screen.
    const int guide = data->getGuideId();
    // Judged by the id as it was at the tap, before the switch moves it on. Ids 6 and 10003, which
    // only pick the tab again, count as opened by the player.
    state.upgradeFromStep = guide == 1 || guide == 5 || guide == 10002;
    // The first three cases move the tutorial on by one step; the last two leave the id alone.
    // With id 5 the tap stores 6, closes the hint and opens tab 1; if the screen is opened again
    // while the id is still 6, it comes up on tab 1 once more. Other ids open tab 0.
    switch (guide) {
    case 1:
        data->SetGuideId(2);
        GuideLayer::hide();
        break;
    case 5:
        data->SetGuideId(6);
        GuideLayer::hide();
        tab = 1;
        break;
    case 10002:
        data->SetGuideId(10003);
        tab = 2;
        break;
    // A step of the screen left open when the process ended: the screen
    // opens on its tab again, or the spotlight (where the step's control
    // is on that tab) would wait over another tab's control for good.
    case 6: tab = 1; break;
    case 10003: tab = 2; break;
    default: break;
    }
    kelp::Node* upgradeScreen = UpgradeLayer::create(tab, &battle.hudUi());
    // The button hides while the screen shows; without the screen it must
    // stay, or the player loses it.
    const bool menuShown = state.upgradeMenu && state.upgradeMenu->isVisible();
    if (upgradeScreen && state.upgradeMenu) state.upgradeMenu->setVisible(false);
    // The null test comes first, so openUpgradeScreen is not handed a missing screen. When it
    // succeeds, this method leaves the button hidden; ShowRightLeftBtn can bring it back.
    if (!upgradeScreen || !battle.openUpgradeScreen(upgradeScreen)) {
        // Goes back to the state before the tap instead of simply showing the button, so one that
        // was hidden already does not appear because the opening failed.
        if (state.upgradeMenu) state.upgradeMenu->setVisible(menuShown);
        kelp::log("GameLayer: the upgrade screen could not be made");
    }
}

void BattleHud::HideUpgradeLayerNotify() {
    GameData* data = GameData::sharedGameData();
    // Takes the tutorial from 7 straight to 9. With another id nothing changes, so calling it
    // again does no more.
    if (data->getGuideId() == 7) data->SetGuideId(9);
}

void BattleHud::onSettingTalk() {
    // The click is asked for before the switches change, so it is played under the old setting.
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    if (Config::isAnySoundOn()) {
        // Has to come before the switches: the battle stops its running loop while the sound is
        // still on.
        battle.hudSoundGoingOff();
        // Effects and music are set together, whatever they were. With only the music on, the
        // first tap turns both off and the next turns both on, so the mixed setting is not
        // restored.
        Config::switchSoundOff();
        Config::switchMusicOff();
    } else {
        Config::switchSoundOn();
        Config::switchMusicOn();
    }
    // Reads the stored switches, so it must follow the change above.
    showSoundButton();
}

void BattleHud::showSoundButton() {
    // Reached from onSettingTalk and, through settingsChanged, from the settings panel. Taking the
    // picture from Config and not from the caller keeps the button right for both.
    if (state.soundButton)
        state.soundButton->setImage(Config::isAnySoundOn() ? "soundOpen.png" : "soundClose.png", false,
                                    kelp::Size(0, 0));
}

void BattleHud::showSettings() {
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    // The HUD passes itself as the panel's host, and the panel's changes come back through
    // settingsChanged and effectsGoingOff. The result is ignored, as a panel already open or
    // waiting needs nothing more.
    battle.openSettingsPanel(*this);
}

void BattleHud::updateUpgradePanels(float dt) {
    if (state.cannonUpgradeInfo) state.cannonUpgradeInfo->gameObjectsUpdate(dt);
    if (state.viceCannonUpgradeInfo) state.viceCannonUpgradeInfo->gameObjectsUpdate(dt);
}

// ---- the big-catch tip ---------------------------------------------------------

void BattleHud::ShowTip(int kind, float share) {
    // While a tip is on the layer a new one is dropped here, before it reaches the banner board.
    if (battle.hasBattleLayerChild(kTipTag)) return;
    // `kind` and `share` are captured by value because the callbacks are kept beyond this call.
    // They also hold `this`, so the HUD must live until the banner has been hidden or the board
    // has forgotten it.
    screen.postBanner(
        BannerBoard::Kind::Tip, kTipSeconds, [this, kind, share] { buildTip(kind, share); }, [this] { onHideTip(); });
}

void BattleHud::buildTip(int kind, float share) {
    const float W = battle.getWinSize().width;
    // Centred at 270 on 16:9; lowered on a short window so the top HUD stays clear.
    const float dy = screen.bannerY(270.0f, kTipHalfHeight, kTipHalfWidth) - 270.0f;

    const char* file = "ParticleEffect/Coin_03.plist";
    // Coin_BOSS needs both a kind other than 1 and getIsGoodMac(); in the remaining cases Coin_03
    // is used.
    if (kind != 1 && GameData::sharedGameData()->getIsGoodMac()) file = "ParticleEffect/Coin_BOSS.plist";
    // The particles go on the battle layer and not into the tip node, so they play to their end
    // even when the tip is hidden or cut earlier. They carry `dy` themselves for that reason.
    if (kelp::ParticleSystem* p = particles(file, kelp::Vec2(W / 2, 270 + dy)))
        battle.addToBattleLayer(p, kTipParticleZ, kUntagged);

    if (!battle.isBossCatched()) {
        SoundManager::sharedSoundManager()->playEffect(
            kind == 2 ? "Sound/ogg/12_Rewardbig.ogg" : "Sound/ogg/11_Rewardmiddle.ogg", false);
    }

    kelp::Node* tip = kelp::Node::create();
    if (kelp::Sprite* light = kelp::Sprite::createWithSpriteFrameName("light1.png")) {
        light->setPosition(480, 270);
        // One turn takes 4 seconds and the tip shows for 1, so about a quarter turn is seen. The
        // action has no end of its own and stops when the tip is removed.
        light->runAction(kelp::RepeatForever::create(kelp::RotateBy::create(4.0f, 360.0f)));
        tip->addChild(light, 0);
    }
    if (kelp::Sprite* board = kelp::Sprite::createWithSpriteFrameName(formatText("tip%d.png", kind))) {
        board->setPosition(480, 270);
        tip->addChild(board, 1);
    }
    BigNumInfo amount;
    // Kind 0 shows the stage box's coins as they are and ignores `share`; the other kinds show
    // `share` times the fish coin value.
    if (kind != 0) {
        amount = StageData::getInstance()->getFishCoin(-1);
        amount.value *= share;
        // The multiplication can push the value past its unit, so it is brought back by thousands,
        // with `base` counting the steps: 400 times a share of 6 is 2400, which becomes 2.4 with
        // base one higher. Exactly 1000 is left alone.
        while (amount.value > 1000.0f) {
            amount.value /= 1000.0f;
            amount.base += 1;
        }
    } else {
        amount = StageData::getInstance()->getStageBoxCoin();
    }
    if (kelp::Label* label = kelp::Label::createWithCharMap("num6.png", 24, 31, ' ')) {
        label->setString(GetBigNumInfoExp(amount));
        label->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
        label->setPosition(480, kind == 1 ? 220 : 213);
        tip->addChild(label, kTipAmountZ);
    }
    // The children are laid out around a height of 270 and the node shifts them all together. If
    // bannerY answers 250, `dy` is -20 and the board's centre lands at 250.
    tip->setPosition(0, dy);
    // The tag is what ShowTip tests for and onHideTip removes by; without it tips would pile up
    // and stay.
    battle.addToBattleLayer(tip, kTipZ, kTipTag);
}

// Removes the tip by its tag, so the HUD keeps no pointer to a node that comes and goes.
void BattleHud::onHideTip() { battle.removeBattleLayerChild(kTipTag); }

// ---- the free crystal ----------------------------------------------------------

void BattleHud::ShowDiamondFreeAnimation() {
    const kelp::Size window = battle.getWinSize();
    const float W = window.width;
    const float H = window.height;
    // A crystal still in flight is taken away first. Otherwise its closing callback would remove
    // the new sprite, since `state` holds just one, and the old one would stay on screen.
    if (state.freeCrystalSprite) onDiamondAnimatonEnd2();
    state.freeCrystalSprite = kelp::Sprite::createWithSpriteFrameName("q_sw2.png");
    if (!state.freeCrystalSprite) return;
    state.freeCrystalSprite->setPosition(W / 2, H / 2 - 142);
    battle.addToBattleLayer(state.freeCrystalSprite, kFreeCrystalZ, kUntagged);
    // The flight takes 1.8 seconds: a 0.6 second hop that ends 30 right and 30 up, a rest of 0.5,
    // then 0.7 to the top bar beside the crystal number. In a 960 by 540 window it goes from (480,
    // 128) to (510, 158) and on to (450, 525). The target is fixed at the start.
    state.freeCrystalSprite->runAction(
        kelp::Sequence::create(kelp::JumpBy::create(0.6f, kelp::Vec2(30, 30), 150, 1), kelp::DelayTime::create(0.5f),
                               kelp::MoveTo::create(0.7f, kelp::Vec2(W / 2 - 30, H - 15)),
                               kelp::CallFunc::create([this] { onDiamondAnimatonEnd2(); }), nullptr));
}

void BattleHud::onDiamondAnimatonEnd2() {
    // Called both by the end of the flight and by a new flight that cuts this one; with no sprite
    // left the call does nothing.
    if (!state.freeCrystalSprite) return;
    state.freeCrystalSprite->stopAllActions();
    state.freeCrystalSprite->removeFromParent();
    // The parent held the node, so the pointer must not be used after the removal. Clearing it
    // also tells the next flight that nothing needs cutting.
    state.freeCrystalSprite = nullptr;
}

// ---- window shapes -------------------------------------------------------------

void BattleHud::fitBackground() {
    if (!state.background) return;
    const kelp::Size window = battle.getWinSize();
    // Drawn for 16:9: any other shape scales it up until it covers the window.
    state.background->setPosition(window.width / 2, window.height / 2);
    // The scale depends on the window alone and not on the texture, so showStageBackground need
    // not fit again as long as the stage pictures share one size.
    state.background->setScale(ScreenLayout::coverScale(window));
}

void BattleHud::SetSeaCovered(const kelp::Rect& rect) {
    // Kept in window units and stored even without a background, because followWindow applies it
    // again after the window has changed.
    state.seaCovered = rect;
    if (!state.background) return;
    kelp::Rect local;
    // An empty rectangle skips the conversion and passes on the zero one, which uncovers the whole
    // background.
    if (rect.size.width > 0 && rect.size.height > 0) {
        const kelp::Vec2 a = state.background->convertToNodeSpace(rect.origin);
        const kelp::Vec2 b =
            state.background->convertToNodeSpace(rect.origin + kelp::Vec2(rect.size.width, rect.size.height));
        // Two opposite corners are converted because the background is scaled: at a scale of 1.25
        // a panel 400 wide covers 320 of the sprite's own units. min and abs keep the origin at
        // the lower corner and the size positive whichever way the corners come out.
        local = kelp::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    state.background->setCoveredRect(local);
}

void BattleHud::followWindow() {
    // Must come before SetSeaCovered, which converts the stored rectangle with the background's
    // new place and scale.
    fitBackground();
    SetSeaCovered(state.seaCovered);
    if (state.cannonUpgradeInfo) state.cannonUpgradeInfo->setPosition(0, screen.fromTop(ScreenLayout::kMainPanelY));
    if (state.viceCannonUpgradeInfo)
        state.viceCannonUpgradeInfo->setPosition(0, screen.fromTop(ScreenLayout::kVicePanelY));
    // Moves the button, the menu's only child, and leaves the menu at the origin where buttonMenu
    // put it. The empty test guards front(), which must not be called on an empty list.
    if (state.upgradeMenu && !state.upgradeMenu->getChildren().empty())
        state.upgradeMenu->getChildren().front()->setPosition(screen.upgradeButtonPosition());
}
