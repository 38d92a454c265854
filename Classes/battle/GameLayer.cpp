// Set-up, the frame loop, the screen rules, tear-down and the Back key of the
// battle layer.
//
// Frame order (gameObjectsUpdate) is part of the game's rules: the physics
// step with all contacts comes first so that nets made in this frame's
// contacts get their body in the next frame and overlap fish during exactly
// one step; fish are passed before bullets and nets so a fish caught by two
// nets leaves its shoal once; dying fish pay out before coins are summed, and
// the coins of one frame reach the wallet as one sum.
#include "battle/GameLayer.h"

#include "SpriteCache/SpriteCache.h"
#include "app/GameScene.h"
#include "host/HostBridge.h"
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "battle/objects/BaseBoss.h"
#include "battle/objects/BaseFish.h"
#include "battle/objects/BaseSkill.h"
#include "battle/objects/Bullet.h"
#include "battle/objects/Cannon.h"
#include "battle/objects/Coin.h"
#include "battle/objects/Crit.h"
#include "battle/objects/FishGroup.h"
#include "battle/objects/FishingNet.h"
#include "battle/objects/SensorStep.h"
#include "battle/objects/ViceCannon.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "media/GB2ShapeCache.h"
#include "media/ResourceCache.h"
#include "media/SoundManager.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/GodData.h"
#include "progress/ProgressHooks.h"
#include "progress/StageChange.h"
#include "progress/StageData.h"
#include "kelp/scene/Scene.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "ui/BaseLayer.h"
#include "ui/upgrade/CannonUpgradeInfoNode.h"
#include "ui/upgrade/ViceCannonUpgradeInfoNode.h"
#include "kelp/ui/Menu.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace {

GameLayer* s_instance = nullptr;

constexpr int kHpContainerZ = 1028;
constexpr float kSaveCoinInterval = 1.5f;
constexpr float kStageUpdateInterval = 0.5f;
constexpr float kGuideStartSeconds = 3.0f;
constexpr float kCoinEpsilon = 1e-5f;

struct AtlasEntry {
    const char* texture;
    const char* plist;
    int z;
};

constexpr AtlasEntry kBattleAtlases[] = {
    {"Images/Game/Fish01.png", "Images/Game/Fish01.plist", 0},
    {"Images/Game/Fish02.png", "Images/Game/Fish02.plist", 1},
    {"Images/Game/Fish03.png", "Images/Game/Fish03.plist", 2},
    {"Images/Game/Fish04.png", "Images/Game/Fish04.plist", 3},
    {"Images/Game/BattleObject1.png", "Images/Game/BattleObject1.plist", 1058},
    {"Images/Game/BattleObject2.png", "Images/Game/BattleObject2.plist", 1000},
    {"Images/Game/BattleObject3.png", "Images/Game/BattleObject3.plist", 10},
};

/// New fish (Part of the fish rules) register the stage-progress observer
/// through this forwarder.
void newFishHook(BaseFish* fish) {
    if (GameLayer* layer = GameLayer::getInstance()) layer->addHpNotify(fish);
}

} // namespace

// ---- process-wide state ------------------------------------------------------

GameLayer* GameLayer::getInstance() { return s_instance; }

bool& GameLayer::firstFrameDone() {
    static bool v = false;
    return v;
}

bool& GameLayer::timeAwardPending() {
    static bool v = true;
    return v;
}

// ---- creation ----------------------------------------------------------------

GameLayer* GameLayer::create() {
    auto* layer = new GameLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GameLayer::init() {
    kelp::log("game init");
    battleTime = 0.0f;

    if (!BaseLayer::init()) return false;

    winSize = kelp::Director::getInstance()->getVisibleSize();
    fireTimer = 0.0f;
    boss = nullptr;
    laser = nullptr;

    hud.buildProgressHolder(kHpContainerZ);

    s_instance = this;

    touchListener = kelp::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](kelp::Touch* t, kelp::Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](kelp::Touch* t, kelp::Event* e) { onTouchMove(t, e); };
    touchListener->onTouchEnded = [this](kelp::Touch* t, kelp::Event* e) { onTouchEnd(t, e); };
    touchListener->onTouchCancelled = [this](kelp::Touch*, kelp::Event*) { held.active = false; };

    schedule(&GameLayer::gameObjectsUpdate, 0.0f);
    schedule(&GameLayer::checkOfflineTime, 0.0f);
    schedule(&GameLayer::SaveCoin, kSaveCoinInterval);
    schedule([this](float dt) { screen.updateBanners(dt); }, "banners");

    StageFlow::startCounting();

    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        kelp::EventListenerCustom::create(kelp::Director::EVENT_VISIBLE_SIZE_CHANGED,
                                          [this](kelp::EventCustom*) { layoutForWindow(); }),
        this);

    initResource();
    initPhysicsWorld();
    initBattleGUI();
    schedule(&GameLayer::stageUpdate, kStageUpdateInterval);
    enableGameController();

    showUI();

    initSpecialFishLists();

    GameData::sharedGameData()->AddCoinNotify(&GameLayer::CoinChange);
    CannonData::getInstance()->AddViceChangeNotify(&GameLayer::ViceCannonChange);
    GodData::sharedCache()->AddGodNotify(&GameLayer::GodChange);
    GameData::sharedGameData()->AddCrystalNotify(&GameLayer::CrystalChange);
    // The progress store reaches the battle's crit pop-up and skill buttons
    // through these; new fish count their damage towards the stage budget.
    ProgressHooks::setShowCrit([] {
        if (GameLayer* layer = GameLayer::getInstance()) layer->ShowCrit();
    });
    ProgressHooks::setOpenSkillBtn([](int id) {
        if (GameLayer* layer = GameLayer::getInstance()) layer->OpenSkillBtn(id);
    });
    BaseFish::setNewFishHook(&newFishHook);

    HostBridge::startLevel(GameData::sharedGameData()->GetStageId());

    ShowCannonUpgradeInfo();
    playNormalFishBgm();

    kelp::log("all init finish,start game");
    return true;
}

void GameLayer::initResource() {
    const int tag = static_cast<int>(getID());
    for (const AtlasEntry& atlas : kBattleAtlases) {
        char texture[200];
        char plist[200];
        ResourceCache::sharedReourceCache()->getResFilePath(atlas.texture, texture, sizeof texture);
        ResourceCache::sharedReourceCache()->getResFilePath(atlas.plist, plist, sizeof plist);
        SpriteCache::sharedSpriteCache()->addLayerBatchWithFiles(texture, plist, this, atlas.z);
    }
    (void)tag;
}

void GameLayer::initPhysicsWorld() {
    kelp::log("initPhysicsWorld");
    world = new b2World(b2Vec2(0.0f, 0.0f));
    world->SetContinuousPhysics(true);
    world->SetContactListener(this);

    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(0.0f, 0.0f);
    def.allowSleep = false;
    screenBody = world->CreateBody(&def);
    GB2ShapeCache::sharedShapeCache()->addFixturesToBody(screenBody, kScreenShape);
    ScreenOutline::pairWithNothing(screenBody);
    if (!outline.load(kScreenShape)) kelp::log("physics shape %d (the screen outline) has no polygon", kScreenShape);

    // The order the edges are made in decides Box2D's contact order, which
    // the bounce rule relies on only through the edge index.
    static constexpr int kEdgeOrder[4] = {2, 0, 1, 3};
    for (int i : kEdgeOrder) {
        edgeBodies[i] = world->CreateBody(&def);
        GB2ShapeCache::sharedShapeCache()->addFixturesToBody(edgeBodies[i], kEdgeShapeBase + i);
    }
    kelp::log("initPhysicsWorld finish");
}

// ---- tear-down ---------------------------------------------------------------

GameLayer::~GameLayer() {
    skillBar.end();
    kelp::SpriteFrameCache* frames = kelp::SpriteFrameCache::getInstance();
    frames->removeSpriteFramesFromFile("Images/Game/Common.plist");
    frames->removeSpriteFramesFromFile("Images/Game/commonHigh.plist");
    frames->removeSpriteFramesFromFile("Images/Game/BattleUI.plist");
    SoundManager::destory();

    GameData::sharedGameData()->DelCoinNotify(&GameLayer::CoinChange);
    CannonData::getInstance()->DelViceChangeNotify(&GameLayer::ViceCannonChange);
    GodData::sharedCache()->DelGodNotify(&GameLayer::GodChange);
    GameData::sharedGameData()->DelCrystalNotify(&GameLayer::CrystalChange);
    if (BaseFish::getNewFishHook() == &newFishHook) BaseFish::setNewFishHook(nullptr);
    ProgressHooks::setShowCrit(nullptr);
    ProgressHooks::setOpenSkillBtn(nullptr);

    StageChange::destroy();
    screen.abandonBanners(); // their nodes go with the children below
    destroyAllThings();
    kelp::log("GameLayer dealloc begin");
    SpriteCache::sharedSpriteCache()->removeLayerBatchByTag(static_cast<int>(getID()));
    removeAllChildrenWithCleanup(true);
    BaseLayer::exitGame();
    // The instance pointer is never cleared while the game runs; a destroyed
    // layer must not be handed out again (tests build several in one process).
    if (s_instance == this) s_instance = nullptr;
}

void GameLayer::deleteShoals(ShoalList& list) {
    for (Shoal* shoal : list) {
        for (BaseFish* fish : *shoal) delete fish;
        delete shoal;
    }
    list.clear();
}

void GameLayer::destroyAllThings() {
    deleteShoals(shoals);
    deleteShoals(groupShoals);
    for (BaseFish* fish : dyingFish) delete fish;
    dyingFish.clear();
    for (Bullet* b : bullets) delete b;
    bullets.clear();
    for (FishingNet* n : nets) delete n;
    nets.clear();
    for (Coin* c : coins) delete c;
    coins.clear();
    for (Crit* c : crits) delete c;
    crits.clear();
    delete boss;
    boss = nullptr;
    if (laser) deleteSkill(laser);
    laser = nullptr;
    for (FishGroup* g : fishGroups) delete g;
    fishGroups.clear();
    if (world) {
        world->DestroyBody(screenBody);
        screenBody = nullptr;
        static constexpr int kEdgeOrder[4] = {0, 3, 2, 1};
        for (int i : kEdgeOrder) {
            if (edgeBodies[i]) world->DestroyBody(edgeBodies[i]);
            edgeBodies[i] = nullptr;
        }
        delete world;
        world = nullptr;
    }
    delete mainCannon;
    mainCannon = nullptr;
    for (BaseCannon* c : viceCannons) delete c;
    viceCannons.clear();
}

// ---- the frame loop ----------------------------------------------------------

void GameLayer::updateShoals(ShoalList& list, float dt) {
    for (auto it = list.begin(); it != list.end();) {
        Shoal* shoal = *it;
        for (auto f = shoal->begin(); f != shoal->end();) {
            BaseFish* fish = *f;
            if (fish->needDestory()) {
                delete fish;
                f = shoal->erase(f);
            } else if (fish->isCatched()) {
                fish->removeCollider();
                f = shoal->erase(f);
                fish->setShoalRef(nullptr);
                fish->playCatchAnimation();
                dyingFish.push_back(fish);
                ++runCounts().fishCaught;
            } else {
                fish->gameObjectUpdate(dt);
                ++f;
            }
        }
        if (shoal->empty()) {
            delete shoal;
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

void GameLayer::gameObjectsUpdate(float dt) {
    // 1. Physics: every contact of this frame is handled inside the step.
    netHits.clear();
    noteLaserContacts();
    // The outline sees the bodies where the step's contact pass does; its
    // news is handled after the step's contacts, where Box2D reported it (a
    // body's outline contact was older than its hits, so it came last).
    outline.update(world);
    if (world) sensorstep::step(*world, dt, 7, 7);
    processOutlineNews();

    // 2-3. Battle clock and the first-frame rule.
    battleTime += dt;
    if (!firstFrameDone()) {
        if (GameData::sharedGameData()->getGuideId() == 0) {
            timeAwardPending() = false;
            // In the dialog line: a pop-up the player opened (the exit
            // question) is answered first.
            if (battleTime > kGuideStartSeconds) {
                firstFrameDone() = true;
                HostBridge::LogEvent("GUIDE_ID_START_SHOOT");
                openGuide(true, kelp::Rect(300.0f, 200.0f, 150.0f, 150.0f), 266);
            }
        } else if (timeAwardPending()) {
            firstFrameDone() = true;
            onGetTimeAward(nullptr);
        }
    }

    // 4. The laser's touches reset this; a held press fires again.
    fireTimer += dt;
    updateHeldPress(dt);

    // 5. Fish: caught ones leave their shoal and start dying.
    updateShoals(shoals, dt);
    updateShoals(groupShoals, dt);

    // 6. Bullets get their body on their first update and keep it.
    for (auto it = bullets.begin(); it != bullets.end();) {
        Bullet* b = *it;
        if (b->needDestory()) {
            delete b;
            it = bullets.erase(it);
            continue;
        }
        if (b->getDuringTime() == 0.0f) b->addCollider(world);
        b->gameObjectUpdate(dt);
        ++it;
    }

    // 7. Nets: a body for exactly the one world step after their creation.
    for (auto it = nets.begin(); it != nets.end();) {
        FishingNet* n = *it;
        if (n->needDestory()) {
            delete n;
            it = nets.erase(it);
            continue;
        }
        if (n->getDuringTime() == 0.0f) {
            n->addCollider(world);
        } else {
            n->removeCollider();
        }
        n->gameObjectUpdate(dt);
        ++it;
    }

    // 8. Payouts of fish whose catch animation ended.
    frameCatchShare = 0.0f;
    for (auto it = dyingFish.begin(); it != dyingFish.end();) {
        BaseFish* fish = *it;
        if (!fish->needDestory()) {
            ++it;
            continue;
        }
        if (fish->hasPoint()) frameCatchShare += payoutFish(fish);
        delete fish;
        it = dyingFish.erase(it);
    }

    // 9-11. Coins whose flight ended reach the wallet as one sum.
    BigNumInfo coinSum;
    for (auto it = coins.begin(); it != coins.end();) {
        Coin* c = *it;
        if (c->needDestory()) {
            coinSum = addResult(coinSum, c->getValue());
            delete c;
            it = coins.erase(it);
            continue;
        }
        c->gameObjectUpdate(dt);
        ++it;
    }
    for (auto it = crits.begin(); it != crits.end();) {
        if ((*it)->needDestory()) {
            delete *it;
            it = crits.erase(it);
        } else {
            ++it;
        }
    }
    if (coinSum.value > kCoinEpsilon) GameData::sharedGameData()->AddMyCoinInMemory(coinSum.value, coinSum.base);

    // 12. The skill slot's object.
    updateSkillSlot(dt);

    // 13. The boss: a caught one advances the stage before it goes.
    if (boss) {
        if (boss->needDestory()) {
            if (boss->isCatched()) frameCatchShare += flow.onBossCatched();
            playNormalFishBgm();
            boss->removeCollider();
            BaseBoss* gone = boss;
            boss = nullptr;
            delete gone;
        } else {
            // The player never loses a boss to a screen the game opened; over
            // the upgrade screen the player opened, the clock shows on top.
            boss->setHeld(flow.isBossHeld());
            showBossClockOverScreen();
            boss->gameObjectUpdate(dt);
        }
    }

    // 14. One tip for the frame's whole catch.
    if (frameCatchShare > 5.0f) {
        ShowTip(2, frameCatchShare);
    } else if (frameCatchShare > 1.5f) {
        ShowTip(1, frameCatchShare);
    }

    // 15. Vice cannons fire from their own update; the main cannon has none.
    for (BaseCannon* c : viceCannons) c->gameObjectUpdate(dt);

    // 16-17. Skill countdowns and the upgrade panels.
    skillBar.updateSkillLabels();
    updateUpgradePanels(dt);

    // 18. The next dialog or hint whose turn has come.
    dialogs.update();

    // 19. The gods step that waited for a boss fight to end.
    openWhatWaitedForTheFight();
}

// ---- screen rules ------------------------------------------------------------

void GameLayer::processEnterScreen(BaseGameObject* object) {
    if (!object || object->getGameObjectType() != OBJECT_FISH) return;
    auto* fish = static_cast<BaseFish*>(object);
    if (fish->getFishStatus() != FISH_IN_GROUP) fish->setFishStatus(FISH_SWIMMING);
}

void GameLayer::processOutOfScreen(BaseGameObject* object) {
    if (!object) return;
    if (object->getGameObjectType() == OBJECT_FISH) {
        if (!static_cast<BaseFish*>(object)->isCatched()) object->setDestory();
    } else if (object->getGameObjectType() == OBJECT_BULLET) {
        object->setDestory();
    }
}

bool GameLayer::IsInScreen(const kelp::Vec2& p) const {
    return p.x >= 0.0f && p.x <= winSize.width && p.y >= 0.0f && p.y <= winSize.height;
}

// ---- window shapes -----------------------------------------------------------

void GameLayer::layoutForWindow() {
    const kelp::Size now = kelp::Director::getInstance()->getVisibleSize();
    if (now.width == winSize.width && now.height == winSize.height) return;
    const float dy = now.height - winSize.height;
    winSize = now;
    hud.followWindow();
    flow.followWindow(ScreenLayout::coverScale(winSize));
    screen.followTopEdge(dy);
    for (BaseCannon* c : viceCannons) static_cast<ViceCannon*>(c)->followWindow(winSize.height);
    if (boss) {
        boss->followWindowTop(dy);
        boss->showCountdownOver(nullptr, 0, 0.0f); // placed beside the screen again next frame
    }
}

const kelp::Node* GameLayer::layoutMainPanel() const { return hud.widgets().cannonUpgradeInfo; }
const kelp::Node* GameLayer::layoutVicePanel() const { return hud.widgets().viceCannonUpgradeInfo; }
const kelp::Node* GameLayer::layoutUpgradeMenu() const { return hud.widgets().upgradeMenu; }

// ---- controls and pop-up tests -----------------------------------------------

void GameLayer::enableGameController() {
    if (mainCannon) mainCannon->enableCannon();
}

void GameLayer::disableGameController() {
    if (mainCannon) mainCannon->disableCannon();
}

void GameLayer::stopGameStage() { unschedule(&GameLayer::stageUpdate); }

kelp::Node* GameLayer::getGameScene() const {
    if (kelp::Node* scene = GameScene::getInstance()) return scene;
    return getParent();
}

bool GameLayer::hasSceneChild(int tag) const {
    kelp::Node* scene = getGameScene();
    return scene && scene->getChildByTag(tag) != nullptr;
}

bool GameLayer::isJustGameLayer() const {
    for (int tag = TAG_GUIDE; tag <= TAG_SETTINGS; ++tag) {
        if (hasSceneChild(tag)) return false;
    }
    return true;
}

bool GameLayer::isJustGameLayerAndGiftLayer() const {
    for (int tag : {TAG_GUIDE, TAG_UPGRADE, TAG_OFFLINE_AWARD, TAG_CHARGE, TAG_SETTINGS}) {
        if (hasSceneChild(tag)) return false;
    }
    return true;
}

// ---- Back key ----------------------------------------------------------------

void GameLayer::keyBackClicked2() {
    // The layer base ignores Back for its first 0.3 s; this override keeps that.
    if (!isBackKeyEnabled()) return;
    if (getChildByTag(TAG_BACK_SILENCE)) return;
    if (HostBridge::IsHaveMoreGame()) {
        HostBridge::exit();
        return;
    }
    openGiftDialog(1000);
}
