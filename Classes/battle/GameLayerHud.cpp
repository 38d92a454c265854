// The battle's side of the HUD (BattleHud): its construction in the
// battle's order (the cannons between the background and the top bar, the
// skill buttons inside the edge furniture), the door the HUD is handed
// (BattleHud::Battle), and the reactions to the player's progress that reach
// beyond the HUD: the observers of the wallet, the vice cannons and the gods
// with the tutorial steps the coin counter raises, the level-up effects and
// the gods tutorial.
//
// The observers are plain functions that forward to the live layer, so they
// are harmless while no layer exists.
#include "battle/GameLayer.h"

#include "battle/objects/Cannon.h"
#include "battle/objects/ViceCannon.h"
#include "host/ExitHooks.h"
#include "host/HostBridge.h"
#include "core/TextUtil.h"
#include "progress/BattleProgress.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/GodData.h"
#include "ui/guide/GuideLayer.h"

#include "kelp/base/Log.h"

namespace {

constexpr int kCannonZ = 1028;
/// The tutorial's last step: the gods step in the upgrade screen.
constexpr int kTutorialEndGuideId = 10004;

} // namespace

// ---- run counters --------------------------------------------------------------

GameLayer::RunCounts& GameLayer::runCounts() {
    // A function-local static: one set of counts for the whole process, not one per layer. It
    // outlives any single GameLayer, and callers get a reference, so what they write stays for the
    // next battle.
    static RunCounts counts;
    return counts;
}

// ---- construction --------------------------------------------------------------

void GameLayer::initBattleGUI() {
    kelp::log("init GUI");
    hud.buildBackground();
    mainCannon = new Cannon(this, 0, kelp::Vec2(480, 10), kCannonZ, this);
    for (int i = 1; i <= ViceCannon::kSlotCount; ++i) {
        viceCannons.push_back(new ViceCannon(this, i, kelp::Vec2(0, 0), kCannonZ, this));
    }
    GameData* data = GameData::sharedGameData();
    hud.buildTopBar(data->GetStageId(), data->GetMyCoin(), data->GetCrystalNum());

    // Caught coins must survive the process ending or going to the background,
    // not only the next 1.5 s save.
    ExitHooks::add(&GameLayer::saveCoinAtExit);
}

void GameLayer::showUI() {
    if (hud.buildEdges()) createSkillList();
    hud.buildCreditButton();
}

void GameLayer::ShowHp(bool show) { hud.ShowHp(show, GetDivResult(stageDamage(), stageBudget())); }

// ---- BattleHud::Battle ---------------------------------------------------------

void GameLayer::visit(kelp::Renderer& renderer, const kelp::AffineTransform& parentTransform, uint32_t parentFlags) {
    renderer.setHiddenRect(hud.widgets().seaCovered);
    BaseLayer::visit(renderer, parentTransform, parentFlags);
    renderer.setHiddenRect(kelp::Rect());
}

bool GameLayer::openUpgradeScreen(kelp::Node* upgradeScreen) {
    kelp::Node* scene = getGameScene();
    if (!scene) return false;
    scene->addChild(upgradeScreen, 0, TAG_UPGRADE);
    return true;
}

void GameLayer::hudSoundGoingOff() { skillBar.stopCoinBoostLoop(); }

bool GameLayer::openSettingsPanel(SettingsLayer::Host& host) {
    if (!getGameScene()) return false;
    // The player's own request: ahead of what waits; tagged so that the
    // battle's own dialogs and steps wait for it.
    DialogQueue::Entry entry;
    entry.kind = DialogQueue::Kind::Settings;
    entry.open = [this, &host] { return addSceneDialog(SettingsLayer::create(&host), TAG_SETTINGS, popupZOrder()); };
    return dialogs.pushFirst(std::move(entry));
}

// ---- observers -----------------------------------------------------------------

void GameLayer::CoinChange(BigNumInfo coins) {
    GameLayer* layer = getInstance();
    if (!layer) return;
    layer->ShowCoin(coins);

    GameData* data = GameData::sharedGameData();
    CannonData* cannons = CannonData::getInstance();

    // The steps that lead into the upgrade screen wait out a boss fight: a
    // later coin brings them.
    const bool stepMayOpen = layer->isJustGameLayer() && !layer->bossFightRuns();
    if (cannons->getMainCannonInfo().level == 1 && isBigger(coins, cannons->getMainUpgradeCost()) &&
        !GuideLayer::isInGuiding() && data->getGuideId() == 1 && stepMayOpen) {
        HostBridge::LogEvent("GUIDE_ID_UPGRADE_MAIN_CANNON");
        layer->ShowRightLeftBtn();
        if (layer->openGuide(true, layer->leftEdgeSpotlight(), 267)) return;
        // No tutorial layer to wait for: the cannons still need their refresh.
    } else if (data->getGuideId() <= 5 && stepMayOpen && cannons->getViceCannonLevel(1) == 0 &&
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

// The amount is not needed, as ShowUnLock() takes no argument. The downcast relies on viceCannons
// holding nothing but ViceCannon objects, which is how initBattleGUI() fills it; another cannon
// type must not be pushed into this list.
void GameLayer::I_CoinChange(BigNumInfo /*coins*/) {
    for (BaseCannon* c : viceCannons) static_cast<ViceCannon*>(c)->ShowUnLock();
}

void GameLayer::CrystalChange(int crystals) {
    if (GameLayer* layer = getInstance()) layer->I_CrystalChangeNotify(crystals);
}

void GameLayer::I_CrystalChangeNotify(int crystals) { hud.showCrystals(crystals); }

void GameLayer::ViceCannonChange(int viceCannonId) {
    if (GameLayer* layer = getInstance()) layer->I_ViceCannonChange(viceCannonId);
}

// An id that matches no vice cannon, such as the main cannon's 0, changes nothing.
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

// ---- level-up effects ----------------------------------------------------------

void GameLayer::ShowMainCannonUpgradeEffect() {
    if (mainCannon) mainCannon->ShowUpgradeEffect();
}

// Stops at the first cannon with this id; an unknown id does nothing.
void GameLayer::ShowViceCannonUpgradeEffectById(int viceCannonId) {
    for (BaseCannon* c : viceCannons) {
        if (c->getCannonId() == viceCannonId) {
            c->ShowUpgradeEffect();
            return;
        }
    }
}

// Falls back to the slot's computed position when no cannon has the id, for example before
// initBattleGUI() has filled the list, so callers get a position either way.
kelp::Vec2 GameLayer::getViceCannonSlotPosition(int viceCannonId) const {
    for (BaseCannon* c : viceCannons) {
        if (c->getCannonId() == viceCannonId) return c->getCannonPosition();
    }
    return ViceCannon::slotPosition(viceCannonId, winSize.height);
}

// ---- gods tutorial -------------------------------------------------------------

void GameLayer::ShowDiamondGuide() {
    GameData* data = GameData::sharedGameData();
    if (GodData::sharedCache()->getGodNum() != 0 || !data->IsHaveDiamondGuide() || !isJustGameLayerAndGiftLayer()) {
        return;
    }
    if (bossFightRuns()) {
        godsStepAfterFight = true; // after the fight
        return;
    }
    data->setHaveDiamondGuide(false);
    ShowRightLeftBtn();
    openGuide(true, leftEdgeSpotlight(), 309, false, GuideLayer::kKeyGods);
    data->SetGuideId(10002);
}

// Tests the same god count and flag as ShowDiamondGuide(), but with isJustGameLayer() in place of
// the check that also names the gift layer. It changes nothing, so it can be asked repeatedly
// without using up the tutorial.
bool GameLayer::canTipDiamondGuide() const {
    return GodData::sharedCache()->getGodNum() == 0 && GameData::sharedGameData()->IsHaveDiamondGuide() &&
           isJustGameLayer();
}

void GameLayer::ShowTutorialEnd() {
    // The gods step is the tutorial's last: its summon gets a word that the
    // lessons are over, in the steps' own bubble, which the next touch takes
    // away. It waits for the battle (the summon is in the upgrade screen).
    if (GameData::sharedGameData()->getGuideId() != kTutorialEndGuideId || GodData::sharedCache()->getGodNum() != 1 ||
        BattleProgress::isGuideIdFlagSet(kTutorialEndFlag)) {
        return;
    }
    queueBattleDialog(DialogQueue::Kind::Hint, kTutorialEndString, [this]() -> kelp::Node* {
        if (BattleProgress::isGuideIdFlagSet(kTutorialEndFlag)) return nullptr;
        GuideLayer* line =
            GuideLayer::create(false, kelp::Rect(), LoadString(kTutorialEndString), false, false, 0, this);
        if (!line) return nullptr;
        BattleProgress::setGuideIdFlag(kTutorialEndFlag);
        return addSceneDialog(line, TAG_GUIDE, popupZOrder());
    });
}

void GameLayer::GuideEnd(int /*id*/) {}
