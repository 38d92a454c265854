// The application shell without the executable: the loading scene's frame
// rules and fast-device flag, the launch sequence's first-run rule, the
// background and foreground call-backs, the exit hooks and the game scene.
#include "app/AppDelegate.h"
#include "host/ExitHooks.h"
#include "app/GameScene.h"
#include "host/HostBridge.h"
#include "app/StartLayer.h"
#include "ui/SaveStatusLine.h"
#include "app/StartLogoScene.h"
#include "media/Config.h"
#include "media/SoundManager.h"
#include "progress/GameData.h"
#include "progress/ProgressStore.h"
#include "ui/VoLableTTF.h"

#include "kelp/app/Director.h"
#include "kelp/audio/AudioBackend.h"
#include "kelp/audio/AudioEngine.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/base/UserDefault.h"
#include "kelp/effects/Armature.h"
#include "kelp/effects/ArmatureAnimation.h"
#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
// At this step the 40 loading frames take about 0.67 s, well short of the two seconds after which
// the game is entered without a tap. Tests that need to reach or cross that limit use longer
// frames or more of them.
constexpr float kDt = 1.0f / 60.0f;

// Gives each test its own save store, a recording audio backend, a host without answers and a
// captured log. The loading scene's two seams are replaced as well: its steps just note their
// index in steps_, and entering the game makes an empty scene and counts it in scenesMade_. Much
// of this is process-wide state, so whatever SetUp installs TearDown has to take out again.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so the template has to be a
        // writable local array, not a pointer to a literal.
        char tmpl[] = "/tmp/deepshot-shell-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // An empty resource root is the default, so tests do not depend on generated content. The
        // tests that need the real armatures switch the root themselves.
        fs::create_directories(dir_ + "/empty");
        store_ = std::make_unique<kelp::UserDefault>(dir_ + "/save.sqlite");
        // The store is lent as a bare pointer while the fixture keeps ownership. TearDown
        // therefore withdraws it with use(nullptr) before it destroys store_.
        ProgressStore::use(store_.get());
        ProgressStore::releaseAll();
        Config::reset();
        SoundManager::destory();
        audio_ = kelp::AudioEngine::useRecordingBackend();
        HostBridge::setBackend(std::make_unique<NoHost>());
        previousRoot_ = kelp::FileUtils::getInstance().getResourceRoot();
        useResources(dir_ + "/empty/");
        director()->reset();
        // The sink captures this fixture, so it must be swapped back before lines_ is destroyed.
        // Installing it after the director's reset keeps messages from that reset out of lines_.
        previousSink_ = kelp::setLogSink([this](const std::string& l) { lines_.push_back(l); });
        kelp::setLogToStderr(false);
        StartLogoScene::setStepRunner([this](int step) { steps_.push_back(step); });
        // A plain scene stands for the game, so the loading tests can check how often the game was
        // entered without building the title and its layers.
        StartLogoScene::setNextSceneFactory([this] {
            ++scenesMade_;
            return kelp::Scene::create();
        });
    }

    void TearDown() override {
        // Both callbacks hold a pointer to this fixture and would dangle in the next test if they
        // stayed installed.
        StartLogoScene::setStepRunner(nullptr);
        StartLogoScene::setNextSceneFactory(nullptr);
        // Order matters here: the director lets go of its scenes, kept_ drops the loading layers,
        // and the drain releases what was waiting in the pool. Only then are the armature data,
        // sound and store behind those objects taken down.
        director()->reset();
        kept_.clear();
        kelp::AutoreleasePool::current().drain();
        kelp::ArmatureDataManager::destroyInstance();
        ExitHooks::clear();
        SoundManager::destory();
        kelp::AudioEngine::end();
        kelp::AudioEngine::useDefaultBackend();
        HostBridge::useDefaultBackend();
        kelp::FileUtils::getInstance().setResourceRoot(previousRoot_);
        ProgressStore::releaseAll();
        ProgressStore::use(nullptr);
        store_.reset();
        Config::reset();
        kelp::setLogSink(previousSink_);
        kelp::setLogToStderr(true);
        std::error_code ec;
        // The error_code overload reports a failed delete through ec instead of throwing out of
        // TearDown.
        fs::remove_all(dir_, ec);
    }

    static kelp::Director* director() { return kelp::Director::getInstance(); }
    static void useResources(const std::string& root) { kelp::FileUtils::getInstance().setResourceRoot(root); }
    static bool haveContent() { return fs::exists(fs::path(DEEPSHOT_RESOURCES_DIR) / "armature"); }

    /// A loading layer in a running scene (its first update comes with the next frame).
    StartLogoScene* startLoading() {
        kelp::Scene* scene = kelp::Scene::create();
        StartLogoScene* layer = StartLogoScene::create();
        scene->addChild(layer);
        director()->runWithScene(scene);
        director()->drawScene(0.0f); // the scene starts running; the zero step changes no time
        // Drops the indices left by an earlier loading layer, since a test may start a second one.
        steps_.clear();
        // This reference keeps the returned raw pointer usable until TearDown, so tests can still
        // question the layer after the director has dropped its scene.
        kept_.emplace_back(layer); // entering the game replaces its scene
        return layer;
    }
    // Compares whole lines, not parts of them, so any change to a logged text that a test names
    // makes that test fail.
    bool logged(const std::string& line) const {
        for (const std::string& l : lines_)
            if (l == line) return true;
        return false;
    }

    std::string dir_;
    std::unique_ptr<kelp::UserDefault> store_;
    std::shared_ptr<kelp::AudioRecord> audio_;
    std::vector<std::string> lines_;
    std::vector<int> steps_;
    std::vector<kelp::RefPtr<StartLogoScene>> kept_;
    int scenesMade_ = 0;
    kelp::LogSink previousSink_;
    std::string previousRoot_;
};

// ---- loading scene ------------------------------------------------------------

TEST(FastLoadRule, AtMostTwoSecondsIsAFastDevice) {
    struct Case {
        float loadTime;
        bool fast;
    };
    // nextafter gives the smallest float above 2.0, which pins the limit as inclusive: 2.0 itself
    // is fast and the very next value is not.
    for (const Case& c : {Case{0.65f, true}, Case{1.999f, true}, Case{2.0f, true},
                          Case{std::nextafter(2.0f, 3.0f), false}, Case{2.5f, false}}) {
        EXPECT_EQ(StartLogoScene::isFastLoad(c.loadTime), c.fast) << c.loadTime;
    }
}

TEST_F(ShellTest, OneLoadingStepRunsPerFrameAndTheLastFinishesLoading) {
    StartLogoScene* layer = startLoading();
    // The counter names the next step to run. After 39 frames steps 0 to 38 are done and it reads
    // 39; the 40th frame runs step 39 and ends loading.
    for (int frame = 0; frame < 39; ++frame) director()->drawScene(kDt);
    EXPECT_EQ(layer->getLoadingStep(), 39);
    EXPECT_FALSE(layer->isLoadingFinished());
    director()->drawScene(kDt);
    EXPECT_TRUE(layer->isLoadingFinished());
    // Extra frames after the end must not call the runner again, so steps_ has to stay at exactly
    // 0 to 39.
    for (int frame = 0; frame < 10; ++frame) director()->drawScene(kDt);
    std::vector<int> expected;
    for (int i = 0; i < 40; ++i) expected.push_back(i);
    EXPECT_EQ(steps_, expected);
    EXPECT_EQ(layer->getLoadingStep(), 40);
}

TEST_F(ShellTest, LoadTimeCountsOnlyTheFramesOfTheFirstThirtyNineSteps) {
    StartLogoScene* layer = startLoading();
    for (int frame = 0; frame < 60; ++frame) director()->drawScene(kDt);
    // 39 frames of 1/60 s give 0.65 s, while the elapsed time goes on to 60 frames, or 1.0 s. The
    // tolerance covers rounding in the repeated float additions.
    EXPECT_NEAR(layer->getLoadTime(), 39 * kDt, 1e-5f);
    EXPECT_NEAR(layer->getElapsedTime(), 60 * kDt, 1e-5f);
}

// Frame times chosen so the 39 timed frames add up to exactly 2.0 s (all
// values are sums of powers of two, so the float sum is exact), or a little more.
class FastDeviceFlag : public ShellTest, public ::testing::WithParamInterface<std::pair<float, bool>> {};

TEST_P(FastDeviceFlag, IsSetFromTheLoadTimeWhenTheGameIsEntered) {
    const auto [lastTimedFrame, fast] = GetParam();
    // The flag starts at the opposite of the expected value, so the test passes only if entering
    // the game really writes it.
    GameData::sharedGameData()->setIsGoodMac(!fast);
    StartLogoScene* layer = startLoading();
    // 38 frames of 0.03125 s make 1.1875 s. Adding 0.8125 s gives exactly 2.0 s, the fast case;
    // the other parameter is 0.0009765625 s longer and lands just over the limit.
    for (int frame = 0; frame < 38; ++frame) director()->drawScene(0.03125f);
    director()->drawScene(lastTimedFrame);
    ASSERT_EQ(layer->getLoadingStep(), 39);
    EXPECT_FALSE(layer->hasEnteredGame());
    director()->drawScene(0.03125f); // step 39: not timed; past 2 s, so the game is entered
    ASSERT_TRUE(layer->hasEnteredGame());
    // Checks the case's own arithmetic: the measured load time must fall on the side of the limit
    // that the parameter claims.
    EXPECT_EQ(layer->getLoadTime() <= 2.0f, fast);
    EXPECT_EQ(GameData::sharedGameData()->getIsGoodMac(), fast);
    EXPECT_TRUE(logged("StartLogoScene enterGame GameScene"));
}

INSTANTIATE_TEST_SUITE_P(LoadTimes, FastDeviceFlag,
                         ::testing::Values(std::make_pair(0.8125f, true),
                                           std::make_pair(0.8125f + 0.0009765625f, false)));

TEST_F(ShellTest, TapsDoNothingUntilLoadingAndTheWalkHaveFinished) {
    StartLogoScene* layer = startLoading(); // no logo here: its walk counts as done
    ASSERT_TRUE(layer->isWalkFinished());
    for (int frame = 0; frame < 39; ++frame) {
        director()->drawScene(kDt);
        // A tap follows each of the first 39 frames, while one step is still to run. None may
        // enter the game, nor be remembered and acted on once loading ends.
        layer->onTouchEnded(nullptr, nullptr);
    }
    EXPECT_FALSE(layer->hasEnteredGame());
    EXPECT_FALSE(layer->getHintLabel()->isVisible());
    director()->drawScene(kDt); // step 39, at 0.67 s
    EXPECT_TRUE(layer->getHintLabel()->isVisible());
    EXPECT_FALSE(layer->hasEnteredGame());
    EXPECT_TRUE(layer->onTouchBegan(nullptr, nullptr));
    // Only 0.67 s have passed, so the automatic entry is not due and this tap alone must be what
    // enters the game.
    layer->onTouchEnded(nullptr, nullptr);
    EXPECT_TRUE(layer->hasEnteredGame());
    EXPECT_EQ(scenesMade_, 1);
}

TEST_F(ShellTest, WithoutATapTheGameIsEnteredOnTheFirstFrameAfterTwoSeconds) {
    StartLogoScene* layer = startLoading();
    int frames = 0;
    // The cap of 200 frames ends the loop if the game is never entered; the frame count check
    // below then fails instead of the test hanging.
    while (!layer->hasEnteredGame() && frames < 200) {
        director()->drawScene(0.0625f);
        ++frames;
    }
    // 32 frames make exactly 2.0 s, which is not yet "after".
    EXPECT_EQ(frames, 40); // loading itself takes 40 frames here
    EXPECT_GT(layer->getElapsedTime(), 2.0f);

    // The first layer passed two seconds while still loading and so entered on its last loading
    // frame, at 2.5 s. This one is loaded early, at 1.25 s, so the time limit alone decides: 64
    // frames make exactly 2.0 s and do not enter, the 65th does.
    StartLogoScene* slow = startLoading();
    for (int frame = 0; frame < 40; ++frame) director()->drawScene(0.03125f); // loaded at 1.25 s
    ASSERT_FALSE(slow->hasEnteredGame());
    for (int frame = 0; frame < 24; ++frame) director()->drawScene(0.03125f); // 2.0 s
    EXPECT_FALSE(slow->hasEnteredGame());
    director()->drawScene(0.03125f);
    EXPECT_TRUE(slow->hasEnteredGame());
}

TEST_F(ShellTest, ATapAndTheAutomaticEntryInOneFrameEnterOnce) {
    StartLogoScene* layer = startLoading();
    // 40 frames of 0.1 s reach about 4 s, so the game is entered by itself on the frame that
    // finishes loading. The tap and the direct call that follow must both have no effect.
    for (int frame = 0; frame < 40; ++frame) director()->drawScene(0.1f);
    ASSERT_TRUE(layer->hasEnteredGame());
    layer->onTouchEnded(nullptr, nullptr);
    layer->enterGame();
    EXPECT_EQ(scenesMade_, 1);
    int entries = 0;
    for (const std::string& l : lines_)
        if (l == "StartLogoScene enterGame GameScene") ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(ShellTest, TheLoadingSceneShowsItsColourVersionAndHiddenHint) {
    StartLogoScene* layer = startLoading();
    EXPECT_TRUE(logged("StartLogoScene init"));
    auto* colour = dynamic_cast<kelp::LayerColor*>(layer->getChildren().at(0));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getColor(), kelp::Color3B(161, 221, 255));
    EXPECT_EQ(colour->getOpacity(), 255);
    EXPECT_EQ(colour->getLocalZOrder(), 0);

    VoLableTTF* version = layer->getVersionLabel();
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getString(), "V1");                  // a host without a version name
    EXPECT_EQ(version->getPosition(), kelp::Vec2(480, 20)); // centred under the logo
    EXPECT_FLOAT_EQ(version->getSystemFontSize(), 14);

    VoLableTTF* hint = layer->getHintLabel();
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(hint->getPosition(), kelp::Vec2(480, 52)); // centred, above the version
    EXPECT_EQ(hint->getSystemFontName(), "Marker Felt");
    EXPECT_EQ(hint->getLocalZOrder(), 3);
    EXPECT_EQ(hint->getNumberOfRunningActions(), 1u); // the pulse
}

TEST_F(ShellTest, TheLogoIsCentredAndOnlyACompletedWalkCounts) {
    if (!haveContent()) GTEST_SKIP() << "no generated content in " << DEEPSHOT_RESOURCES_DIR;
    useResources(std::string(DEEPSHOT_RESOURCES_DIR) + "/");
    StartLogoScene* layer = startLoading();
    kelp::Armature* logo = layer->getLogoArmature();
    ASSERT_NE(logo, nullptr);
    // The expected centre, 480 by 270, is the middle of the 960 by 540 design size that the launch
    // sequence sets.
    const kelp::Rect box = logo->getBoundingBox();
    EXPECT_NEAR(box.getMidX(), 480.0f, 0.01f);
    EXPECT_NEAR(box.getMidY(), 270.0f, 0.01f);
    EXPECT_EQ(logo->getAnimation()->getCurrentMovementID(), "walk");
    EXPECT_FLOAT_EQ(logo->getAnimation()->getSpeedScale(), 0.5f);

    EXPECT_FALSE(layer->isWalkFinished());
    // Each of these two events is half right: the walk but only a loop of it, then a completion
    // but of another movement. Neither may count as the finished walk.
    layer->onAnimationEvent(logo, kelp::MovementEventType::LOOP_COMPLETE, "walk");
    layer->onAnimationEvent(logo, kelp::MovementEventType::COMPLETE, "run");
    EXPECT_FALSE(layer->isWalkFinished());
    layer->onAnimationEvent(logo, kelp::MovementEventType::COMPLETE, "walk");
    EXPECT_TRUE(layer->isWalkFinished());
}

// A walk of 2 s or more would enter the game the moment it ends, and a
// player on a fast device would never see the hint.
TEST_F(ShellTest, TheRealWalkEndsEarlySoTheHintPulsesBeforeTheGame) {
    if (!haveContent()) GTEST_SKIP() << "no generated content in " << DEEPSHOT_RESOURCES_DIR;
    useResources(std::string(DEEPSHOT_RESOURCES_DIR) + "/");
    StartLogoScene* layer = startLoading();
    float hintFrom = -1.0f;
    // 200 frames are about 3.3 s, comfortably past the automatic entry, so the loop also ends if
    // the game is never entered.
    for (int frame = 0; frame < 200 && !layer->hasEnteredGame(); ++frame) {
        director()->drawScene(kDt);
        // The negative start value means "not seen yet", so only the first frame that shows the
        // hint is recorded.
        if (hintFrom < 0 && layer->getHintLabel()->isVisible()) hintFrom = layer->getElapsedTime();
    }
    EXPECT_TRUE(layer->isWalkFinished());
    EXPECT_TRUE(layer->hasEnteredGame());
    ASSERT_GE(hintFrom, 0.0f) << "the hint never showed";
    // At least one whole pulse (0.3 s down, 0.3 s back) before the game.
    EXPECT_LE(hintFrom, StartLogoScene::kFastLoadSeconds - 0.6f);
}

// ---- launch sequence ----------------------------------------------------------

TEST_F(ShellTest, TheFirstLaunchSwitchesBothSoundsOnAndClearsTheFlag) {
    // No "firstrun" key is written here, and launchGame must treat the missing key as a first run.
    store_->setBoolForKey("music", false); // what a broken earlier run might have left
    ASSERT_TRUE(AppDelegate::launchGame());
    // The default passed to each read is the opposite of the expected value, so a key that was
    // never stored fails the check too.
    EXPECT_TRUE(store_->getBoolForKey("music", false));
    EXPECT_TRUE(store_->getBoolForKey("sound", false));
    EXPECT_FALSE(store_->getBoolForKey("firstrun", true));
    EXPECT_EQ(director()->getDesignResolutionSize(), kelp::Size(960, 540));
    EXPECT_FALSE(director()->isDisplayStats());
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
    director()->drawScene(kDt);
    ASSERT_NE(director()->getRunningScene(), nullptr);
    EXPECT_TRUE(logged("StartLogoScene init"));
}

TEST_F(ShellTest, ALaterLaunchKeepsWhatThePlayerChose) {
    store_->setBoolForKey("firstrun", false);
    store_->setBoolForKey("music", false);
    store_->setBoolForKey("sound", false);
    ASSERT_TRUE(AppDelegate::launchGame());
    EXPECT_FALSE(Config::isMusicOn());
    EXPECT_FALSE(Config::isSoundOn());
    EXPECT_FALSE(store_->getBoolForKey("music", true));
    EXPECT_FALSE(SoundManager::sharedSoundManager()->getSound());
}

// ---- background and foreground ---------------------------------------------------

int g_hookCalls = 0;
// Hooks are plain function pointers without arguments, so the count has to be a global. Tests that
// use it set it to zero first.
void countHook() { ++g_hookCalls; }

struct SwitchCase {
    bool music;
    bool sound;
};

class BackgroundSwitches : public ShellTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(BackgroundSwitches, PauseAndResumeOnlyWhatIsSwitchedOn) {
    const SwitchCase c = GetParam();
    store_->setBoolForKey("firstrun", false);
    store_->setBoolForKey("music", c.music);
    store_->setBoolForKey("sound", c.sound);
    // The switches are read from the store here, so the keys must be written before this call.
    Config::loadGameConfig();
    // Nothing has really been played, so the record is told that music is running. Without that no
    // pause would be sent even with the switch on, as the test after this one shows.
    audio_->musicPlaying = true;
    audio_->clear();
    g_hookCalls = 0;
    ExitHooks::add(&countHook);

    AppDelegate app;
    app.applicationDidEnterBackground();
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_EQ(g_hookCalls, 1);
    EXPECT_EQ(audio_->count("pauseBackgroundMusic"), c.music ? 1u : 0u);
    EXPECT_EQ(audio_->count("pauseAllEffects"), c.sound ? 1u : 0u);

    app.applicationWillEnterForeground();
    // The director must stop and start whatever the switches say; they only decide which audio
    // calls are made.
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_EQ(audio_->count("resumeBackgroundMusic"), c.music ? 1u : 0u);
    EXPECT_EQ(audio_->count("resumeAllEffects"), c.sound ? 1u : 0u);
    EXPECT_EQ(audio_->count("stopBackgroundMusic"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Switches, BackgroundSwitches,
                         ::testing::Values(SwitchCase{true, true}, SwitchCase{false, true}, SwitchCase{true, false},
                                           SwitchCase{false, false}));

TEST_F(ShellTest, BackgroundLeavesMusicThatIsNotPlayingAlone) {
    Config::loadGameConfig();
    audio_->musicPlaying = false;
    AppDelegate app;
    app.applicationDidEnterBackground();
    EXPECT_EQ(audio_->count("pauseBackgroundMusic"), 0u);
    // Starts the director's animation again, which going to the background stopped.
    app.applicationWillEnterForeground();
}

TEST_F(ShellTest, TerminateRunsTheExitHooks) {
    g_hookCalls = 0;
    ExitHooks::add(&countHook);
    AppDelegate app;
    app.applicationWillTerminate();
    EXPECT_EQ(g_hookCalls, 1);
}

// ---- exit hooks -----------------------------------------------------------------

std::vector<int> g_order;
void hookA() { g_order.push_back(1); }
void hookB() {
    g_order.push_back(2);
    ExitHooks::remove(&hookB); // a hook may leave while the list runs
}
void hookC() { g_order.push_back(3); }

TEST_F(ShellTest, ExitHooksRunInOrderOnceEach) {
    g_order.clear();
    ExitHooks::add(&hookA);
    ExitHooks::add(&hookB);
    // The second hookA and the null pointer below are both ignored, which is why five calls to add
    // leave three hooks.
    ExitHooks::add(&hookA);
    ExitHooks::add(&hookC);
    ExitHooks::add(nullptr);
    EXPECT_EQ(ExitHooks::count(), 3u);
    ExitHooks::runAll();
    EXPECT_EQ(g_order, (std::vector<int>{1, 2, 3}));
    // hookB took itself off the list during the first run, yet hookC behind it was still reached.
    // The second run therefore adds only 1 and 3.
    ExitHooks::runAll();
    EXPECT_EQ(g_order, (std::vector<int>{1, 2, 3, 1, 3}));
    ExitHooks::remove(&hookB); // no longer listed: nothing happens
    EXPECT_EQ(ExitHooks::count(), 2u);
}

// ---- game scene -------------------------------------------------------------------

TEST_F(ShellTest, TheGameSceneHoldsTheTitleLayerAndForgetsItselfWhenItGoes) {
    EXPECT_EQ(GameScene::getInstance(), nullptr);
    {
        // This reference lives only as long as the inner block, so the scene's end can be observed
        // right after it.
        kelp::RefPtr<kelp::Scene> scene(GameScene::scene());
        ASSERT_TRUE(scene);
        EXPECT_EQ(GameScene::getInstance(), scene.get());
        // The title, and over it the line shown while progress cannot be saved.
        ASSERT_EQ(scene->getChildrenCount(), 2u);
        auto* title = dynamic_cast<StartLayer*>(scene->getChildren()[0]);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getLocalZOrder(), 0);
        auto* saveLine = dynamic_cast<SaveStatusLine*>(scene->getChildren()[1]);
        ASSERT_NE(saveLine, nullptr);
        EXPECT_FALSE(saveLine->isShowing());
        // Without content the title still comes up, just empty.
        EXPECT_TRUE(logged("SettingLayer init"));
        EXPECT_TRUE(logged("init StartLayer finish"));
        // Empties the pool while the block still holds the scene, which leaves that reference as
        // the last one. The closing brace then destroys the scene and its title layer, and
        // getInstance must return null.
        kelp::AutoreleasePool::current().drain();
    }
    EXPECT_EQ(GameScene::getInstance(), nullptr);
    EXPECT_TRUE(logged("StartLayer dealloc begin"));
}

} // namespace
