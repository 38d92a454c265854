#include "app/AppDelegate.h"

#include "app/Autoplay.h"
#include "host/ExitHooks.h"
#include "app/StartLogoScene.h"
#include "media/Config.h"
#include "ui/Qel_toast.h"

#include "kelp/app/Director.h"
#include "kelp/app/GLView.h"
#include "kelp/audio/AudioEngine.h"
#include "kelp/base/Log.h"
#include "kelp/demo/DemoScene.h"
#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/scene/Scene.h"

#include <cstdio>

AppDelegate::AppDelegate() {
    registerOption("demo", false, "show the engine's demonstration scene instead of the game");
    Autoplay::registerOption(*this);
    registerOption("version", false, "print the version and exit");
}

std::optional<int> AppDelegate::runEarlyCommand() {
    const kelp::RunOptions& o = getRunOptions();
    if (o.has("version")) {
        // The build's one version, as the host bridge's version name gives it.
        std::printf("deepshot %s\n", DEEPSHOT_VERSION);
        return 0;
    }
    return std::nullopt;
}

AppDelegate::~AppDelegate() { kelp::ArmatureDataManager::destroyInstance(); }

void AppDelegate::initGLContextAttrs() { setGLContextAttrs(kelp::GLContextAttrs{8, 8, 8, 8, 24, 8}); }

bool AppDelegate::applicationDidFinishLaunching() {
    if (getRunOptions().has("demo")) {
        kelp::Director* director = kelp::Director::getInstance();
        director->setAnimationInterval(1.0 / 60);
        kelp::Scene* scene = kelp::demo::createDemoScene();
        if (!scene) return false;
        director->runWithScene(scene);
        return true;
    }
    if (!launchGame()) return false;
    Autoplay::startIfRequested(*this);
    return true;
}

bool AppDelegate::launchGame() {
    Config::loadGameConfig();

    // The engine opens the window (or none with --no-render) before launch,
    // so there is always a view here when there is going to be one.
    kelp::Director* director = kelp::Director::getInstance();
    kelp::Application* app = kelp::Application::getInstance();
    if (kelp::GLView* view = app ? app->getGLView() : nullptr)
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    else
        director->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    if (Config::isFirstRun()) {
        Config::switchMusicOn();
        Config::switchSoundOn();
        Config::clearFirstRun();
    }

    kelp::Scene* scene = StartLogoScene::scene();
    if (!scene) {
        kelp::log("AppDelegate: the loading scene could not be made");
        return false;
    }
    director->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    ExitHooks::runAll();
    kelp::Director::getInstance()->stopAnimation();
    kelp::AudioEngine& audio = kelp::AudioEngine::getInstance();
    if (Config::isMusicOn() && audio.isBackgroundMusicPlaying()) audio.pauseBackgroundMusic();
    if (Config::isSoundOn()) audio.pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    kelp::Director::getInstance()->startAnimation();
    kelp::AudioEngine& audio = kelp::AudioEngine::getInstance();
    if (Config::isMusicOn()) audio.resumeBackgroundMusic();
    if (Config::isSoundOn()) audio.resumeAllEffects();
}

void AppDelegate::applicationWillTerminate() {
    ExitHooks::runAll();
    Qel_toast::destroyAll();
    Autoplay::stop();
    // Every game run ends with its summary on stdout (after the save above).
    if (!getRunOptions().has("demo")) Autoplay::printSummary();
}
