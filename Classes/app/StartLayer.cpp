/*
 * Builds the title layer and hands over to the battle. init sets up atlases, input, the physics
 * world and the visible parts, and initUI takes whatever loading steps the loading scene
 * postponed. While lateSteps is not empty, loadLateSteps works it off frame by frame and start
 * merely records the press. Once it is empty, start ends the title's content, puts the battle into
 * the game scene and removes this layer.
 */
#include "app/StartLayer.h"

#include "app/GameScene.h"
#include "app/LoadingSteps.h"
#include "host/HostBridge.h"
#include "battle/GameLayer.h"
#include "media/SoundManager.h"
#include "ui/VoButton.h"

#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/platform/LateContent.h"
#include "kelp/scene/Scene.h"
#include "kelp/ui/Menu.h"

StartLayer* StartLayer::create() {
    auto* layer = new StartLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

StartLayer::~StartLayer() { releaseTitleContent(); }

bool StartLayer::init() {
    if (!kelp::Layer::init()) return false;
    kelp::log("SettingLayer init");
    loadTitleAtlases();

    auto* touches = kelp::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](kelp::Touch* t, kelp::Event* e) { return onTouchBegan(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        kelp::EventListenerCustom::create(kelp::Director::EVENT_VISIBLE_SIZE_CHANGED,
                                          [this](kelp::EventCustom*) { layoutForWindow(); }),
        this);

    // The world comes before initUI, which starts the demonstration fish that swim in it.
    initPhysicsWorld();
    initUI();
    return true;
}

float StartLayer::titleBandOffset() {
    // The logo and the start button belong together in the middle of the
    // 540-high design band; a taller or shorter window centres that band.
    return (kelp::Director::getInstance()->getVisibleSize().height - 540.0f) / 2;
}

void StartLayer::initUI() {
    // In a browser the music arrives with the battle's content (loadLateSteps).
    lateSteps = takeDeferredLoadingSteps();
    if (lateSteps.empty()) SoundManager::sharedSoundManager()->playBackground("Sound/ogg/CommonBg.mp3");
    kelp::log("init StartLayer finish");
    addTitleDecorations();

    if (VoButton* button = VoButton::create("start.png", [this](kelp::Ref* sender) { start(sender); })) {
        button->setPosition(kelp::Vec2(480, 152 + titleBandOffset()));
        startMenu = kelp::Menu::create(button, nullptr);
        startMenu->setPosition(kelp::Vec2(0, 0));
        addChild(startMenu, kStartMenuZ);
    } else {
        kelp::log("StartLayer: no start button");
    }

    startDemonstrationFish();
    addMoreGameButton();

    if (!lateSteps.empty()) {
        kelp::platform::requestLateContent();
        // Interval 0 calls it every frame; it unschedules itself after the last step.
        schedule(&StartLayer::loadLateSteps, 0.0f);
    }
}

void StartLayer::dimStartButton(bool dim) {
    // Without a start button startMenu stays null and nothing is dimmed.
    if (startMenu && !startMenu->getChildren().empty()) startMenu->getChildren().front()->setOpacity(dim ? 150 : 255);
}

void StartLayer::loadLateSteps(float) {
    if (lateSteps.empty() || !kelp::platform::lateContentReady()) return;
    // Taken from the front, so the steps keep their order; 28 postponed steps need 28 frames once
    // the content is ready.
    runLoadingStep(lateSteps.front());
    lateSteps.erase(lateSteps.begin());
    if (!lateSteps.empty()) return;
    unschedule(&StartLayer::loadLateSteps);
    kelp::log("StartLayer: the battle's content is in");
    // The music arrived with it.
    SoundManager::sharedSoundManager()->playBackground("Sound/ogg/CommonBg.mp3");
    dimStartButton(false);
    // Has to come last: lateSteps must be empty or start would only record the press again, and
    // start removes this layer.
    if (startPressed) start(nullptr);
}

bool StartLayer::onTouchBegan(kelp::Touch* touch, kelp::Event*) {
    (void)touch;
    return true;
}

void StartLayer::start(kelp::Ref*) {
    if (!lateSteps.empty()) {
        // Further presses while waiting are accepted but logged only once.
        if (!startPressed)
            kelp::log("StartLayer: start pressed while the battle's content arrives; starting once it is in");
        startPressed = true;
        dimStartButton(true);
        return;
    }
    HostBridge::login();
    // The title's timers, fish and world go before the battle is created.
    endTitleContent();
    kelp::Scene* scene = GameScene::getInstance();
    GameLayer* battle = GameLayer::create();
    if (battle && scene)
        scene->addChild(battle);
    else
        kelp::log("StartLayer: the battle could not be started");
    // Leaving runs our destructor once the button's call-back has returned.
    removeFromParentAndCleanup(true);
}
