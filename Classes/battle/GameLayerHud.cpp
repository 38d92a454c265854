// The battle's on-screen furniture and its reactions to the player's
// progress: background, bubbles, cannons, counters, stage label and progress
// bar, the edge buttons, the two upgrade panels, the big-catch tip, the
// crystal reward animations and the observers that keep them in step with
// the wallet, the vice cannons and the gods.
//
// Everything here is built once during the layer's initialisation; only the
// tip, the crystal sprites and tutorial layers come and go. The observers are
// plain functions that forward to the live layer, so they are harmless while
// no layer exists.
#include "battle/GameLayer.h"

#include "SpriteCache/SpriteCache.h"
#include "host/ExitHooks.h"
#include "host/HostBridge.h"
#include "ui/guide/GuideLayer.h"
#include "battle/objects/Cannon.h"
#include "battle/objects/ViceCannon.h"
#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "media/Config.h"
#include "media/ResourceCache.h"
#include "media/SoundManager.h"
#include "media/WaterSurface.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/GodData.h"
#include "progress/StageData.h"
#include "ui/VoButton.h"
#include "ui/VoLableTTF.h"
#include "ui/upgrade/CannonUpgradeInfoNode.h"
#include "ui/upgrade/UpgradeLayer.h"
#include "ui/upgrade/ViceCannonUpgradeInfoNode.h"

#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/effects/ParticleSystem.h"
#include "kelp/scene/ProgressTimer.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"

#include <algorithm>

namespace {

constexpr int kBackgroundZ = -3;
constexpr int kBubbleZ = 1;
constexpr int kHudZ = 1028;
constexpr int kPlateZ = 1027;
constexpr int kLabelZ = 1050;
constexpr int kTextZ = 1048;
constexpr int kSkillPanelZ = 1039;
constexpr int kHpBackZ = 1037;
constexpr int kHpBarZ = 1038;
constexpr int kTipParticleZ = 1178;
constexpr int kTipZ = 1028;
constexpr int kTipAmountZ = 28;
constexpr int kFreeCrystalZ = 1083;
constexpr float kTipSeconds = 1.0f;
/// Half the height of the larger tip board ("tip2.png", 140 high).
constexpr float kTipHalfHeight = 70.0f;
constexpr float kTipHalfWidth = 200.0f;
/// Cap insets of the "pt_di.png" plates: the slanted ends stay unstretched.
const kelp::Rect kPlateInsets(38, 0, 2, 36);

kelp::Label* createCounterLabel(const std::string& text, const kelp::Vec2& at) {
    kelp::Label* label = kelp::Label::createWithCharMap("num1.png", 28, 33, ' ');
    if (!label) return nullptr;
    label->setString(text);
    label->setScale(0.4f);
    label->setAnchorPoint(kelp::Vec2(0.0f, 0.5f));
    label->setPosition(at);
    return label;
}

kelp::Menu* addButtonMenu(kelp::Node* parent, VoButton* button, const kelp::Vec2& at, int z) {
    if (!button) return nullptr;
    button->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
    button->setPosition(at);
    kelp::Menu* menu = kelp::Menu::create(button, nullptr);
    menu->setPosition(kelp::Vec2(0, 0));
    parent->addChild(menu, z);
    return menu;
}

kelp::Scale9Sprite* createPlate(const kelp::Size& size) {
    kelp::Scale9Sprite* plate = kelp::Scale9Sprite::createWithSpriteFrameName("pt_di.png", kPlateInsets);
    if (plate) plate->setPreferredSize(size);
    return plate;
}

/// A particle file at a point of the layer; it removes itself once spent.
void addParticles(kelp::Node* layer, const char* file, const kelp::Vec2& at, int z, float scale = 1.0f) {
    kelp::ParticleSystem* p = SpriteCache::sharedSpriteCache()->getParticleByFile(file);
    if (!p) return;
    p->setPosition(at);
    p->setScale(scale);
    p->setAutoRemoveOnFinish(true);
    layer->addChild(p, z);
}

} // namespace

// ---- run counters --------------------------------------------------------------

GameLayer::RunCounts& GameLayer::runCounts() {
    static RunCounts counts;
    return counts;
}

// ---- construction --------------------------------------------------------------

void GameLayer::initBattleGUI() {
    kelp::log("init GUI");
    const float W = winSize.width;
    const float H = winSize.height;
    GameData* data = GameData::sharedGameData();

    const std::string bgFile = formatText("Images/Common/BackGround/BG_%d.jpg", data->GetStageId() % 5 + 1);
    hud.background = ResourceCache::sharedReourceCache()->getSpriteByFilename(bgFile.c_str());
    if (hud.background) {
        fitBackground();
        WaterSurface::apply(hud.background, "shader/Water");
        addChild(hud.background, kBackgroundZ);
    }

    addParticles(this, "ParticleEffect/paopao.plist", kelp::Vec2(W / 2, 20), kBubbleZ);
    addParticles(this, "ParticleEffect/paopao.plist", kelp::Vec2(W / 3, 100), kBubbleZ);
    addParticles(this, "ParticleEffect/paopao.plist", kelp::Vec2(2 * W / 3, 200), kBubbleZ);

    mainCannon = new Cannon(this, 0, kelp::Vec2(480, 10), kHudZ, this);
    for (int i = 1; i <= ViceCannon::kSlotCount; ++i) {
        viceCannons.push_back(new ViceCannon(this, i, kelp::Vec2(0, 0), kHudZ, this));
    }

    hud.stageLabelPlate = kelp::Scale9Sprite::createWithSpriteFrameName("di_b.png");
    if (hud.stageLabelPlate) {
        hud.stageLabelPlate->setPreferredSize(kelp::Size(150, 42));
        hud.stageLabelPlate->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
        hud.stageLabelPlate->setPosition(W / 2, H - 90);
        addChild(followTop(hud.stageLabelPlate), kHudZ);
    }
    hud.stageLabel =
        kelp::Label::createWithBMFont("Images/Font/num1.fnt", formatText(LoadString(94), data->GetStageId()));
    if (hud.stageLabel) {
        hud.stageLabel->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
        hud.stageLabel->setPosition(W / 2, H - 90);
        addChild(followTop(hud.stageLabel), kLabelZ);
    }

    if (kelp::Sprite* topBar = kelp::Sprite::createWithSpriteFrameName("di_a.png")) {
        topBar->setPosition(W / 2, H - 15);
        addChild(followTop(topBar), kHudZ);
    }
    hud.coinLabel = createCounterLabel(GetBigNumInfoExp(data->GetMyCoin()), kelp::Vec2(W / 2 + 30, H - 15));
    if (hud.coinLabel) addChild(followTop(hud.coinLabel), kLabelZ);
    hud.crystalLabel = createCounterLabel(formatText("%d", data->GetCrystalNum()), kelp::Vec2(W / 2 - 55, H - 15));
    if (hud.crystalLabel) addChild(followTop(hud.crystalLabel), kLabelZ);

    // Caught coins must survive the process ending or going to the background,
    // not only the next 1.5 s save.
    ExitHooks::add(&GameLayer::saveCoinAtExit);
}

void GameLayer::showUI() {
    const float H = winSize.height;

    if (kelp::Scale9Sprite* kefu = kelp::Scale9Sprite::createWithSpriteFrameName("kefuBg.png")) {
        kefu->setPreferredSize(kelp::Size(239, 28));
        kefu->setAnchorPoint(kelp::Vec2(0, 1));
        kefu->setPosition(2, H - 3);
        addChild(followTop(kefu), kHudZ);
    }
    if (VoLableTTF* line = VoLableTTF::create(LoadString(304), "Arial", 18)) {
        line->setAnchorPoint(kelp::Vec2(0, 1));
        line->setPosition(6, H - 5);
        addChild(followTop(line), kTextZ);
    }

    hud.soundButton = VoButton::create("soundOpen.png", [this](kelp::Ref* s) { onSettingTalk(s); });
    addButtonMenu(this, hud.soundButton, kelp::Vec2(54, 31), kHudZ);

    ShowLeftCannonBg();
    ShowRightCannonBg();
    if (kelp::Scale9Sprite* bottom = createPlate(kelp::Size(530, 38))) {
        bottom->setPosition(480, 19);
        addChild(bottom, kPlateZ);
    }

    ShowSmallFishHp();

    hud.upgradeMenu =
        addButtonMenu(this, VoButton::create("rightLeft.png", [this](kelp::Ref* s) { ShowUpgradeLayer(s); }),
                      screen.upgradeButtonPosition(), kHudZ);
    if (hud.upgradeMenu && GameData::sharedGameData()->getGuideId() == 0) hud.upgradeMenu->setVisible(false);

    if (!hud.skillPanel) {
        hud.skillPanel = kelp::Node::create();
        hud.skillPanel->setPosition(0, 0);
        addChild(hud.skillPanel, kSkillPanelZ);
        createSkillList();
    }

    addButtonMenu(this, VoButton::create("huafei.png", [this](kelp::Ref* s) { onShowHuaFei(s); }), kelp::Vec2(143, 31),
                  kHudZ);
}

void GameLayer::ShowLeftCannonBg() {
    hud.leftCannonPlate = createPlate(kelp::Size(150, 45));
    if (!hud.leftCannonPlate) return;
    hud.leftCannonPlate->setRotation(180);
    hud.leftCannonPlate->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
    hud.leftCannonPlate->setPosition(323, winSize.height - 20);
    addChild(followTop(hud.leftCannonPlate), kPlateZ);
}

void GameLayer::ShowRightCannonBg() {
    hud.rightCannonPlate = createPlate(kelp::Size(150, 45));
    if (!hud.rightCannonPlate) return;
    hud.rightCannonPlate->setRotation(180);
    hud.rightCannonPlate->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
    hud.rightCannonPlate->setPosition(645, winSize.height - 20);
    addChild(followTop(hud.rightCannonPlate), kPlateZ);
}

void GameLayer::ShowCannonUpgradeInfo() {
    hud.cannonUpgradeInfo = CannonUpgradeInfoNode::create(this);
    if (hud.cannonUpgradeInfo) {
        hud.cannonUpgradeInfo->setPosition(0, screen.fromTop(ScreenLayout::kMainPanelY));
        addChild(hud.cannonUpgradeInfo, kHudZ);
        if (GameData::sharedGameData()->getGuideId() == 0) hud.cannonUpgradeInfo->setVisible(false);
    }
    hud.viceCannonUpgradeInfo = ViceCannonUpgradeInfoNode::create(this);
    if (hud.viceCannonUpgradeInfo) {
        hud.viceCannonUpgradeInfo->setPosition(0, screen.fromTop(ScreenLayout::kVicePanelY));
        addChild(hud.viceCannonUpgradeInfo, kHudZ);
    }
}

void GameLayer::updateUpgradePanels(float dt) {
    if (hud.cannonUpgradeInfo) hud.cannonUpgradeInfo->gameObjectsUpdate(dt);
    if (hud.viceCannonUpgradeInfo) hud.viceCannonUpgradeInfo->gameObjectsUpdate(dt);
}

// ---- observers -----------------------------------------------------------------

void GameLayer::CoinChange(BigNumInfo coins) {
    GameLayer* layer = getInstance();
    if (!layer) return;
    layer->ShowCoin(coins);

    GameData* data = GameData::sharedGameData();
    CannonData* cannons = CannonData::getInstance();

    if (cannons->getMainCannonInfo().level == 1 && isBigger(coins, cannons->getMainUpgradeCost()) &&
        !GuideLayer::isInGuiding() && data->getGuideId() == 1 && layer->isJustGameLayer()) {
        HostBridge::LogEvent("GUIDE_ID_UPGRADE_MAIN_CANNON");
        layer->ShowRightLeftBtn();
        if (layer->openGuide(true, layer->leftEdgeSpotlight(), 267)) return;
        // No tutorial layer to wait for: the cannons still need their refresh.
    } else if (data->getGuideId() <= 5 && layer->isJustGameLayer() && cannons->getViceCannonLevel(1) == 0 &&
               isBigger(coins, cannons->getViceCannonCost(1))) {
        // Limited to the early tutorial: raising it later would throw a
        // player who is past it back to step 5.
        HostBridge::LogEvent("GUIDE_ID_UPGRADE_VICE_CANNON");
        data->SetGuideId(5);
        // The spotlit button may still be hidden (a step raised before the
        // main cannon's): never point at a control the player cannot see.
        layer->ShowRightLeftBtn();
        if (layer->openGuide(true, layer->leftEdgeSpotlight(), 269)) return;
    }
    layer->I_CoinChange(coins);
}

void GameLayer::I_CoinChange(BigNumInfo /*coins*/) {
    for (BaseCannon* c : viceCannons) static_cast<ViceCannon*>(c)->ShowUnLock();
}

void GameLayer::CrystalChange(int crystals) {
    if (GameLayer* layer = getInstance()) layer->I_CrystalChangeNotify(crystals);
}

void GameLayer::I_CrystalChangeNotify(int crystals) {
    if (hud.crystalLabel) hud.crystalLabel->setString(formatText("%d", crystals));
    if (hud.cannonUpgradeInfo) hud.cannonUpgradeInfo->ShowGuide();
}

void GameLayer::ViceCannonChange(int viceCannonId) {
    if (GameLayer* layer = getInstance()) layer->I_ViceCannonChange(viceCannonId);
}

void GameLayer::I_ViceCannonChange(int viceCannonId) {
    for (BaseCannon* c : viceCannons) {
        if (c->getCannonId() == viceCannonId) static_cast<ViceCannon*>(c)->ViceCannnChange();
    }
}

void GameLayer::GodChange(int godId) {
    if (GameLayer* layer = getInstance()) layer->I_GodChange(godId);
}

void GameLayer::I_GodChange(int /*godId*/) {
    // Gods raise every vice cannon's attack.
    for (BaseCannon* c : viceCannons) static_cast<ViceCannon*>(c)->ViceCannnChange();
}

void GameLayer::ShowCoin(BigNumInfo coins) {
    if (hud.coinLabel) hud.coinLabel->setString(GetBigNumInfoExp(coins));
}

// ---- the big-catch tip ---------------------------------------------------------

void GameLayer::ShowTip(int kind, float share) {
    if (getChildByTag(TAG_TIP)) return;
    screen.postBanner(
        BannerBoard::Kind::Tip, kTipSeconds, [this, kind, share] { buildTip(kind, share); }, [this] { onHideTip(); });
}

void GameLayer::buildTip(int kind, float share) {
    const float W = winSize.width;
    // Centred at 270 on 16:9; lowered on a short window so the top HUD stays clear.
    const float dy = screen.bannerY(270.0f, kTipHalfHeight, kTipHalfWidth) - 270.0f;

    const char* particles = "ParticleEffect/Coin_03.plist";
    if (kind != 1 && GameData::sharedGameData()->getIsGoodMac()) particles = "ParticleEffect/Coin_BOSS.plist";
    addParticles(this, particles, kelp::Vec2(W / 2, 270 + dy), kTipParticleZ);

    if (!isBossCatched()) {
        SoundManager::sharedSoundManager()->playEffect(
            kind == 2 ? "Sound/ogg/12_Rewardbig.ogg" : "Sound/ogg/11_Rewardmiddle.ogg", false);
    }

    kelp::Node* tip = kelp::Node::create();
    if (kelp::Sprite* light = kelp::Sprite::createWithSpriteFrameName("light1.png")) {
        light->setPosition(480, 270);
        light->runAction(kelp::RepeatForever::create(kelp::RotateBy::create(4.0f, 360.0f)));
        tip->addChild(light, 0);
    }
    if (kelp::Sprite* board = kelp::Sprite::createWithSpriteFrameName(formatText("tip%d.png", kind))) {
        board->setPosition(480, 270);
        tip->addChild(board, 1);
    }
    BigNumInfo amount;
    if (kind != 0) {
        amount = StageData::getInstance()->getFishCoin(-1);
        amount.value *= share;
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
    tip->setPosition(0, dy);
    addChild(tip, kTipZ, TAG_TIP);
}

void GameLayer::onHideTip() { removeChildByTag(TAG_TIP, true); }

// ---- stage progress and label --------------------------------------------------

void GameLayer::ShowSmallFishHp() {
    if (hud.hpBar || !hud.hpContainer) return;
    const float W = winSize.width;
    const float H = winSize.height;
    if (kelp::Sprite* back = kelp::Sprite::createWithSpriteFrameName("jyz_b.png")) {
        back->setPosition(W / 2, H - 46);
        back->setScaleX(0.5f);
        hud.hpContainer->addChild(followTop(back), kHpBackZ);
    }
    kelp::Sprite* fill = kelp::Sprite::createWithSpriteFrameName("jyz_a.png");
    if (!fill) return;
    hud.hpBar = kelp::ProgressTimer::create(fill);
    if (!hud.hpBar) return;
    hud.hpBar->setType(kelp::ProgressTimer::Type::BAR);
    hud.hpBar->setMidpoint(kelp::Vec2(0, 0));
    hud.hpBar->setBarChangeRate(kelp::Vec2(1, 0));
    hud.hpBar->setScaleX(0.5f);
    hud.hpBar->setPosition(W / 2, H - 46);
    hud.hpBar->setPercentage(0);
    hud.hpContainer->addChild(followTop(hud.hpBar), kHpBarZ);
    hud.hpContainer->setVisible(true);
}

void GameLayer::ShowHp(bool show) {
    const int p = GetDivResult(stageDamage(), stageBudget());
    if (hud.hpBar) hud.hpBar->setPercentage(static_cast<float>(std::min(p, 100)));
    if (!show) return;
    if (!hud.hpBar) {
        ShowSmallFishHp();
    } else if (hud.hpContainer) {
        hud.hpContainer->setVisible(true);
    }
}

void GameLayer::HideHp() {
    if (hud.hpContainer) hud.hpContainer->setVisible(false);
}

void GameLayer::ShowStageIdx() {}

void GameLayer::HideStageIdx() {
    if (hud.stageLabelPlate) {
        hud.stageLabelPlate->stopAllActions();
        hud.stageLabelPlate->setVisible(false);
    }
    if (hud.stageLabel) hud.stageLabel->setVisible(false);
}

// ---- edge buttons --------------------------------------------------------------

void GameLayer::ShowRightLeftBtn() {
    if (hud.upgradeMenu) hud.upgradeMenu->setVisible(true);
    if (hud.cannonUpgradeInfo) hud.cannonUpgradeInfo->setVisible(true);
}

void GameLayer::ShowUpgradeLayer(kelp::Ref* /*sender*/) {
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    GameData* data = GameData::sharedGameData();
    int tab = 0;
    switch (data->getGuideId()) {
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
    kelp::Node* screen = UpgradeLayer::create(tab, this);
    kelp::Node* scene = getGameScene();
    if (!screen || !scene) {
        // Without the screen the button must stay, or the player loses it.
        kelp::log("GameLayer: the upgrade screen could not be made");
        return;
    }
    if (hud.upgradeMenu) hud.upgradeMenu->setVisible(false);
    scene->addChild(screen, 0, TAG_UPGRADE);
}

void GameLayer::HideUpgradeLayerNotify() {
    GameData* data = GameData::sharedGameData();
    if (data->getGuideId() == 7) data->SetGuideId(9);
}

void GameLayer::onSettingTalk(kelp::Ref* /*sender*/) {
    SoundManager::sharedSoundManager()->playEffect(kClickSound, false);
    if (Config::isSoundOn()) {
        skillBar.stopCoinBoostLoop();
        Config::switchSoundOff();
        Config::switchMusicOff();
        if (hud.soundButton) hud.soundButton->setImage("soundClose.png", false, kelp::Size(0, 0));
    } else {
        Config::switchSoundOn();
        Config::switchMusicOn();
        if (hud.soundButton) hud.soundButton->setImage("soundOpen.png", false, kelp::Size(0, 0));
    }
}

// ---- level-up effects ----------------------------------------------------------

void GameLayer::ShowMainCannonUpgradeEffect() {
    if (mainCannon) mainCannon->ShowUpgradeEffect();
}

void GameLayer::ShowViceCannonUpgradeEffectById(int viceCannonId) {
    for (BaseCannon* c : viceCannons) {
        if (c->getCannonId() == viceCannonId) {
            c->ShowUpgradeEffect();
            return;
        }
    }
}

kelp::Vec2 GameLayer::getViceCannonSlotPosition(int viceCannonId) const {
    for (BaseCannon* c : viceCannons) {
        if (c->getCannonId() == viceCannonId) return c->getCannonPosition();
    }
    return ViceCannon::slotPosition(viceCannonId, winSize.height);
}

// ---- crystal rewards -----------------------------------------------------------

void GameLayer::ShowDiamondFreeAnimation() {
    const float W = winSize.width;
    const float H = winSize.height;
    if (hud.freeCrystalSprite) onDiamondAnimatonEnd2();
    hud.freeCrystalSprite = kelp::Sprite::createWithSpriteFrameName("q_sw2.png");
    if (!hud.freeCrystalSprite) return;
    hud.freeCrystalSprite->setPosition(W / 2, H / 2 - 142);
    addChild(hud.freeCrystalSprite, kFreeCrystalZ);
    hud.freeCrystalSprite->runAction(
        kelp::Sequence::create(kelp::JumpBy::create(0.6f, kelp::Vec2(30, 30), 150, 1), kelp::DelayTime::create(0.5f),
                               kelp::MoveTo::create(0.7f, kelp::Vec2(W / 2 - 30, H - 15)),
                               kelp::CallFunc::create([this] { onDiamondAnimatonEnd2(); }), nullptr));
}

void GameLayer::onDiamondAnimatonEnd2() {
    if (!hud.freeCrystalSprite) return;
    hud.freeCrystalSprite->stopAllActions();
    hud.freeCrystalSprite->removeFromParent();
    hud.freeCrystalSprite = nullptr;
}

// ---- gods tutorial -------------------------------------------------------------

void GameLayer::ShowDiamondGuide() {
    GameData* data = GameData::sharedGameData();
    if (GodData::sharedCache()->getGodNum() != 0 || !data->IsHaveDiamondGuide() || !isJustGameLayerAndGiftLayer()) {
        return;
    }
    data->setHaveDiamondGuide(false);
    ShowRightLeftBtn();
    openGuide(true, leftEdgeSpotlight(), 309, false, GuideLayer::kKeyGods);
    data->SetGuideId(10002);
}

bool GameLayer::canTipDiamondGuide() const {
    return GodData::sharedCache()->getGodNum() == 0 && GameData::sharedGameData()->IsHaveDiamondGuide() &&
           isJustGameLayer();
}

void GameLayer::GuideEnd(int /*id*/) {}
