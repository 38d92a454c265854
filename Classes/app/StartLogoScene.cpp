/*
 * Shows the logo while the loading steps run, then replaces itself with the game scene. init
 * builds the logo, the labels and the touch listener; after that update handles one step per frame
 * and then checks whether the game may be entered. Two flags gate the entry, loadingFinished from
 * update and walkFinished from the logo's call-back, and both update and a tap lead to enterGame.
 * A non-empty damagedContent blocks that path and puts a message on the screen instead.
 */
#include "app/StartLogoScene.h"

#include "app/GameScene.h"
#include "host/HostBridge.h"
#include "app/LoadingSteps.h"
#include "core/TextUtil.h"
#include "progress/GameData.h"
#include "ui/VoLableTTF.h"

#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/effects/Armature.h"
#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/platform/LateContent.h"
#include "kelp/scene/Scene.h"

#include <algorithm>

namespace {

// An empty function selects the normal behaviour. Both are static, so a replacement stays in force
// for later scenes too.
StartLogoScene::StepRunner s_stepRunner;
StartLogoScene::SceneFactory s_sceneFactory;

constexpr int kLastStep = kLoadingStepCount - 1;
/// Room kept round the damaged-content message, inside its band.
constexpr float kDamagedMargin = 20.0f;

/// How far the 960 x 540 design is raised so that it sits in the middle of a
/// window taller than it; a lower window keeps it at the bottom, where the
/// logo still fits.
float designLift() { return std::max(0.0f, (kelp::Director::getInstance()->getVisibleSize().height - 540.0f) / 2); }

} // namespace

void StartLogoScene::setStepRunner(StepRunner runner) { s_stepRunner = std::move(runner); }
void StartLogoScene::setNextSceneFactory(SceneFactory factory) { s_sceneFactory = std::move(factory); }

kelp::Scene* StartLogoScene::scene() {
    kelp::Scene* scene = kelp::Scene::create();
    if (!scene) return nullptr;
    if (StartLogoScene* layer = StartLogoScene::create()) scene->addChild(layer);
    return scene;
}

StartLogoScene* StartLogoScene::create() {
    auto* layer = new StartLogoScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool StartLogoScene::init() {
    if (!kelp::Layer::init()) return false;
    elapsedTime = 0.0f;
    loadTime = 0.0f;
    kelp::log("StartLogoScene init");

    auto* touches = kelp::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](kelp::Touch* t, kelp::Event* e) { return onTouchBegan(t, e); };
    touches->onTouchEnded = [this](kelp::Touch* t, kelp::Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    if (auto* background = kelp::LayerColor::create(kelp::Color4B(161, 221, 255, 255))) addChild(background, 0);

    kelp::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "armature/logo-Animation.pvr.ccz", "armature/logo-Animation.plist", "armature/logo-Animation.xml");
    logo = kelp::Armature::create("logo-Animation");
    if (logo) {
        // The position is that of the anchor, so it is shifted until the logo's middle lies at
        // (480, 270 + lift). With anchor 0 and a width of 200, x becomes 480 - 100 = 380, and the
        // middle is at 480.
        const kelp::Vec2 anchor = logo->getAnchorPoint();
        const kelp::Size size = logo->getContentSize();
        logo->setPosition(kelp::Vec2(480.0f - (0.5f - anchor.x) * size.width,
                                     270.0f + designLift() - (0.5f - anchor.y) * size.height));
        addChild(logo, 1);
        kelp::ArmatureAnimation* animation = logo->getAnimation();
        animation->play("walk");
        animation->setSpeedScale(0.5f);
        animation->setMovementEventCallFunc(
            [this](kelp::Armature* armature, kelp::MovementEventType type, const std::string& id) {
                // Only the ends of a movement matter here.
                if (type == kelp::MovementEventType::COMPLETE || type == kelp::MovementEventType::LOOP_COMPLETE)
                    onAnimationEvent(armature, type, id);
            });
    } else {
        // Without its logo the scene would wait for ever; treat the walk as done.
        kelp::log("StartLogoScene: no logo armature, not waiting for it");
        walkFinished = true;
    }

    const std::string version = std::string("V").append(HostBridge::GetVersionName());
    versionLabel = VoLableTTF::create(version.c_str(), "Arial", 14);
    if (versionLabel) {
        versionLabel->setColor(kelp::Color3B(255, 255, 255));
        // Centred under the logo, as the hint above it.
        versionLabel->setPosition(kelp::Vec2(480, 20));
        addChild(versionLabel, 1);
    }

    hintLabel = VoLableTTF::create(LoadString(285), "Marker Felt", 18);
    if (hintLabel) {
        hintLabel->setColor(kelp::Color3B(255, 255, 255));
        hintLabel->setPosition(kelp::Vec2(480, 52));
        hintLabel->setVisible(false);
        addChild(hintLabel, 3);
        kelp::ActionInterval* shrink = kelp::ScaleBy::create(0.3f, 0.9f);
        hintLabel->runAction(kelp::RepeatForever::create(kelp::Sequence::create(shrink, shrink->reverse(), nullptr)));
    }

    scheduleUpdate();
    return true;
}

void StartLogoScene::update(float dt) {
    if (entered) return;
    elapsedTime += dt;
    // Waiting for the walk or a tap after step 38 is not counted. Thirty-nine frames of 1/60 s add
    // up to 0.65 s, a fast load; at 0.06 s each they make 2.34 s, which is not.
    if (loadingStep <= kLastTimedStep) loadTime += dt;

    if (loadingStep <= kLastStep) {
        // Readiness is asked anew for each such step, so content that arrives halfway lets the
        // remaining steps run here. A deferred step still uses up its frame, and a replaced runner
        // does not see it.
        if (isBattleContentStep(loadingStep) && !kelp::platform::lateContentReady())
            deferLoadingStep(loadingStep); // the title runs it once the content is in
        else if (s_stepRunner)
            s_stepRunner(loadingStep);
        else
            runLoadingStep(loadingStep);
        if (loadingStep == kLastStep) {
            loadingFinished = true;
            // The checks sit in steps 6 and 7, which are not battle content and so are never
            // deferred; the list is complete by now. A replaced runner may not have loaded the
            // real tables, so the list is not asked then.
            if (!s_stepRunner) damagedContent = damagedCoreTables();
        }
        ++loadingStep;
    }

    if (loadingFinished && !damagedContent.empty()) {
        // Reached on every later frame too; the call returns early once its label exists. The
        // return below keeps the hint and the automatic entry from being reached.
        showDamagedContent(damagedContent);
        return;
    }
    if (loadingFinished && walkFinished) {
        // If both are finished at 1.4 s, the hint shows and only a tap enters until the first
        // frame past 2.0 s; a walk that ends at 3 s enters at once.
        if (elapsedTime > kFastLoadSeconds)
            enterGame();
        else if (hintLabel)
            hintLabel->setVisible(true);
    }
}

void StartLogoScene::showDamagedContent(const std::vector<std::string>& damaged) {
    if (damagedLabel || damaged.empty()) return;
    damagedContent = damaged;
    std::string files;
    for (const std::string& f : damagedContent) files += (files.empty() ? "" : ", ") + f;
    const std::string verb = damagedContent.size() == 1 ? " is" : " are";
    kelp::log("StartLogoScene: the game's content is damaged (%s%s missing or unreadable); reinstalling the game, "
              "or rebuilding its content, restores it",
              files.c_str(), verb.c_str());
    // At y 52 the hint would lie inside the band, which reaches from 40 to 190 at its least height
    // when there is no lift.
    if (hintLabel) hintLabel->setVisible(false);
    // Plain text, not from the text file: that may be damaged too.
    const std::string text = "The game's content is damaged:\n" + files + verb +
                             " missing or unreadable.\nReinstalling the game, or rebuilding its content, restores it.";
    // Below the logo, above the version line; as tall as the text needs, and
    // a list of files too long for the window is narrowed to fit.
    const float centreY = 115.0f + designLift();
    float bandHeight = 150.0f;
    damagedLabel = VoLableTTF::create(text.c_str(), "Arial", 22);
    if (damagedLabel) {
        damagedLabel->setHorizontalAlignment(kelp::TextHAlignment::CENTER);
        damagedLabel->setColor(kelp::Color3B(255, 255, 255));
        damagedLabel->setPosition(kelp::Vec2(480, centreY));
        const kelp::Size size = damagedLabel->getContentSize();
        const float room = 960.0f - 2 * kDamagedMargin;
        // The room is 920: a text 1150 wide is scaled by 0.8, and its height shrinks with it,
        // which the band height below takes into account.
        if (size.width > room) damagedLabel->setScale(room / size.width);
        bandHeight = std::max(bandHeight, size.height * damagedLabel->getScale() + 2 * kDamagedMargin);
        addChild(damagedLabel, 5);
    }
    if (auto* band = kelp::LayerColor::create(kelp::Color4B(0, 40, 70, 215), 960.0f, bandHeight)) {
        band->setPosition(kelp::Vec2(0.0f, centreY - bandHeight / 2));
        addChild(band, 4);
        damagedBand = band;
    }
}

void StartLogoScene::enterGame() {
    // A tap and the automatic entry can meet in one frame: enter once. A
    // battle without its tables would run empty: stay and say why.
    if (entered || !damagedContent.empty()) return;
    entered = true;
    unscheduleUpdate();
    // Set before the next scene is built, so that its screens can already read it.
    GameData::sharedGameData()->setIsGoodMac(isFastLoad(loadTime));
    kelp::log("StartLogoScene enterGame GameScene");
    nextScene = s_sceneFactory ? s_sceneFactory() : GameScene::scene();
    if (nextScene)
        kelp::Director::getInstance()->replaceScene(nextScene);
    else
        kelp::log("StartLogoScene: no game scene to enter");
}

void StartLogoScene::onAnimationEvent(kelp::Armature*, kelp::MovementEventType type, const std::string& movementId) {
    // LOOP_COMPLETE is passed on as well but changes nothing here, nor does the end of another
    // movement.
    if (type == kelp::MovementEventType::COMPLETE && movementId == "walk") walkFinished = true;
}

bool StartLogoScene::onTouchBegan(kelp::Touch*, kelp::Event*) { return true; }

void StartLogoScene::onTouchEnded(kelp::Touch*, kelp::Event*) {
    // Unlike update this has no time condition, so a tap can enter before 2 s. A tap made too
    // early is dropped, not remembered.
    if (loadingFinished && walkFinished) enterGame();
}
