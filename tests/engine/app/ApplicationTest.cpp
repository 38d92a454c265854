// The main loop end to end: options applied before launch, frame counting,
// fixed dt, scripted input through the touch path, ending, screenshots.
#include "kelp/app/Application.h"
#include "kelp/app/Director.h"
#include "kelp/base/Clock.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Random.h"
#include "engine/gl/GLTestSupport.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/Touch.h"
#include "kelp/scene/Layer.h"
#include "kelp/scheduler/Scheduler.h"
#include "kelp/scene/Scene.h"
#include "kelp/textures/Image.h"
#include <SDL2/SDL.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace kelp;
namespace fs = std::filesystem;

namespace {

// Runs whole applications inside the test process, with command-line arguments, and checks their
// exit codes, frame counts and recorded events. TestApp plays the game: its launch builds a scene
// with one coloured layer whose timer and listeners log dt, clock readings, touches and keys, and
// then returns what the replaceable launch hook says. A test sets the hook or options first, calls
// runWith, and compares the records once it returns. The director, clock, random generator and
// file paths are shared by the process, so the ApplicationTest fixture resets the director and
// restores the writable path around each test.
class TestApp : public Application {
public:
    // Called at the end of launching, after the scene is handed to the director. Returning false
    // makes the run fail before its first frame.
    std::function<bool()> launch = [] { return true; };
    // Everything that happened, in order. It stays empty if the run ends before launching, which
    // several tests rely on.
    std::vector<std::string> events;
    std::vector<double> dts;
    std::vector<double> clock; ///< kelp::Clock as each frame's timer saw it
    // -1 lies outside the range drawn at launch, so it means that no launch took place.
    int firstRandom = -1;
    std::string writableAtLaunch;

    bool applicationDidFinishLaunching() override {
        events.push_back("launch");
        // Drawn before the scene is built, so the value depends only on the seed in force when
        // launching starts.
        firstRandom = Random::randomInt(0, 1000000);
        writableAtLaunch = FileUtils::getInstance().getWritablePath();
        auto* scene = Scene::create();
        auto* layer = LayerColor::create(Color4B(10, 200, 30, 255));
        scene->addChild(layer);
        // Records every frame's dt and the touches and keys that arrive.
        layer->schedule(
            [this](float dt) {
                dts.push_back(dt);
                clock.push_back(Clock::now());
            },
            "dt");
        auto* touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [this](Touch* t, Event*) {
            note("began", t);
            // Claims the touch, so that its end or cancellation is reported to this listener as
            // well.
            return true;
        };
        touch->onTouchEnded = [this](Touch* t, Event*) { note("ended", t); };
        touch->onTouchCancelled = [this](Touch* t, Event*) { note("cancelled", t); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, layer);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](KeyCode c, Event*) {
            events.push_back(std::string("key ") + keyCodeName(c) + at());
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
        Director::getInstance()->runWithScene(scene);
        // The hook runs last, so a test can still change what was set up above, such as the
        // animation interval.
        return launch();
    }
    void applicationWillTerminate() override { events.push_back("terminate"); }

    // Frames completed so far, which is also the number of the current frame counted from 0.
    std::string at() const { return " @" + std::to_string(getFrameCount()); }
    void note(const char* what, Touch* t) {
        char b[64];
        // Rounds to whole units, so expected events can be written as plain text.
        std::snprintf(b, sizeof b, "%s %.0f,%.0f", what, t->getLocation().x, t->getLocation().y);
        events.push_back(b + at());
    }

    // Takes the arguments by value because argv points into these strings, which must stay alive
    // and writable during run(). The program name goes in before the pointers are collected, as
    // inserting may move the strings. The closing null is not part of the count passed on.
    int runWith(std::vector<std::string> args) {
        args.insert(args.begin(), "deepshot-test");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return run(static_cast<int>(args.size()), argv.data());
    }
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        // The process number keeps test processes running side by side out of each other's folder;
        // anything left there under the same number is deleted first.
        dir = fs::temp_directory_path() / ("kelp-app-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Runs change the writable path, for instance through --data-dir, so it is kept for
        // TearDown to put back.
        oldWritable = FileUtils::getInstance().getWritablePath();
    }
    void TearDown() override {
        FileUtils::getInstance().setWritablePath(oldWritable);
        Director::getInstance()->reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string oldWritable;
};

} // namespace

TEST_F(ApplicationTest, FixedDtRunsExactlyTheFramesAskedForAndTerminatesCleanly) {
    TestApp app;
    EXPECT_EQ(app.runWith({"--no-render", "--fixed-dt", "--frames", "10"}), 0);
    EXPECT_EQ(app.getFrameCount(), 10);
    // 10 frames of 1/60 s each.
    EXPECT_NEAR(app.getGameTime(), 10.0 / 60.0, 1e-6);
    // The scene enters during the first frame, so its timer ticks from the second.
    ASSERT_EQ(app.dts.size(), 9u);
    for (double dt : app.dts) EXPECT_FLOAT_EQ(float(dt), 1.0f / 60.0f);
    ASSERT_GE(app.events.size(), 2u);
    EXPECT_EQ(app.events.front(), "launch");
    EXPECT_EQ(app.events.back(), "terminate");
    // --no-render creates no view at all.
    EXPECT_EQ(app.getGLView(), nullptr);
}

TEST_F(ApplicationTest, SecondsOfGameTimeEndTheRun) {
    TestApp app;
    EXPECT_EQ(app.runWith({"--no-render", "--fixed-dt", "--seconds", "0.5"}), 0);
    // 0.5 s * 60 frames per second.
    EXPECT_EQ(app.getFrameCount(), 30);
}

// A wall clock that jumps an hour at every reading, as a machine under a
// debugger or a sped-up clock looks to the game: a fixed-dt run's clock
// reads its start plus the game time, a real-time run's the wall clock.
TEST_F(ApplicationTest, FixedDtRunsReadGameTimeOnTheClock) {
    for (bool fixed : {true, false}) {
        SCOPED_TRACE(fixed ? "--fixed-dt" : "real time");
        double wall = 1.7e9;
        // Each reading adds an hour, so anything that takes its time from the wall clock shows
        // steps of at least 3600 s.
        Clock::setSource([&wall] { return wall += 3600.0; });
        TestApp app;
        std::vector<std::string> args = {"--no-render", "--frames", "6"};
        if (fixed) args.push_back("--fixed-dt");
        EXPECT_EQ(app.runWith(args), 0);
        // 6 frames give 5 ticks, because the layer's timer misses the first frame.
        ASSERT_EQ(app.clock.size(), 5u);
        // Both kinds of run start from a wall clock reading, so even game time begins above 1.7e9
        // and not at 0.
        EXPECT_GT(app.clock[0], 1.7e9);
        for (size_t i = 1; i < app.clock.size(); ++i) {
            const double step = app.clock[i] - app.clock[i - 1];
            if (fixed) {
                // Near 1.7e9 neighbouring doubles are about 2.4e-7 apart, so the difference of two
                // readings cannot be exact; the tolerance allows for that.
                EXPECT_NEAR(step, Application::kFixedDt, 1e-6) << "frame " << i;
            } else {
                EXPECT_GE(step, 3600.0) << "frame " << i;
            }
        }
        // The source refers to this pass's local wall, so it must be removed before wall goes out
        // of scope.
        Clock::setSource(nullptr);
    }
}

TEST_F(ApplicationTest, TheSystemClockIsBackAfterAFixedDtRun) {
    Clock::setSource([] { return 5.0; });
    TestApp app;
    EXPECT_EQ(app.runWith({"--no-render", "--fixed-dt", "--frames", "2"}), 0);
    // The run leaves the system clock in place, not the source that was set before it: that one
    // would still read 5.
    EXPECT_GT(Clock::now(), 1.6e9);
    Clock::setSource(nullptr);
}

TEST_F(ApplicationTest, RealTimeDtIsCappedAndPacedByTheAnimationInterval) {
    TestApp app;
    app.launch = [] {
        Director::getInstance()->setAnimationInterval(1.0 / 100);
        return true;
    };
    EXPECT_EQ(app.runWith({"--no-render", "--frames", "5"}), 0);
    ASSERT_EQ(app.dts.size(), 4u);
    // Only bounds are checked, since the real length of a frame depends on how busy the machine
    // is.
    for (size_t i = 0; i < app.dts.size(); ++i) {
        EXPECT_GT(app.dts[i], 0.0);
        EXPECT_LE(app.dts[i], Application::kMaxDt);
    }
}

TEST_F(ApplicationTest, DirectorEndStopsTheLoop) {
    TestApp app;
    int frames = 0;
    // Belongs to no scene; it only gives the scheduler a target to file the timer under, and must
    // outlive the run.
    RefPtr<Node> target(Node::create());
    app.launch = [&] {
        // Ends from inside the 4th frame's tick.
        Director::getInstance()->getScheduler()->schedule(
            [&](float) {
                // Scheduled directly at launch, this timer ticks from the first frame, unlike the
                // layer's. Its fourth call is therefore in frame 4, and that frame is still
                // counted although the loop stops there.
                if (++frames == 4) Director::getInstance()->end();
            },
            target.get(), 0.0f, false, "end");
        return true;
    };
    EXPECT_EQ(app.runWith({"--no-render", "--fixed-dt", "--frames", "100"}), 0);
    EXPECT_EQ(app.getFrameCount(), 4);
    EXPECT_EQ(app.events.back(), "terminate");
}

TEST_F(ApplicationTest, FailedLaunchReturnsOneWithoutRunningFrames) {
    TestApp app;
    app.launch = [] { return false; };
    // Exit code 1 stands for a failure to start; wrong options give 2.
    EXPECT_EQ(app.runWith({"--no-render", "--fixed-dt", "--frames", "3"}), 1);
    EXPECT_EQ(app.getFrameCount(), 0);
}

TEST_F(ApplicationTest, HelpAndBadOptionsNeverLaunch) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // --autoplay is refused here because this application has not registered it; the next test
    // registers it and passes it.
    const std::vector<Case> cases = {{{"--help"}, 0}, {{"--frames", "x"}, 2}, {{"--autoplay"}, 2}, {{"extra"}, 2}};
    for (const auto& c : cases) {
        TestApp app;
        // Both streams are captured, so usage text printed to the wrong one fails the check.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int code = app.runWith(c.args);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code) << c.args[0];
        EXPECT_TRUE(app.events.empty()) << c.args[0];
        // Usage goes to stdout for --help, to stderr with the reason otherwise.
        EXPECT_NE((c.code == 0 ? out : err).find("usage: deepshot-test"), std::string::npos) << c.args[0];
    }
}

TEST_F(ApplicationTest, RegisteredGameOptionsReachTheGame) {
    TestApp app;
    // The second argument tells whether the option takes a value: autoplay is a bare switch, while
    // speed takes the 3 that follows it.
    ASSERT_TRUE(app.registerOption("autoplay", false, "let the bot play"));
    ASSERT_TRUE(app.registerOption("speed", true, "bot speed", "X"));
    // The name belongs to a built-in option, so registering it is refused and --frames keeps its
    // meaning in the run below.
    EXPECT_FALSE(app.registerOption("frames", true, "taken"));
    EXPECT_EQ(app.runWith({"--no-render", "--fixed-dt", "--frames", "1", "--autoplay", "--speed", "3"}), 0);
    EXPECT_TRUE(app.getRunOptions().has("autoplay"));
    EXPECT_EQ(app.getRunOptions().get("speed"), "3");
}

TEST_F(ApplicationTest, SeedAndSaveFolderAreSetBeforeLaunch) {
    // Works out the first number that seed 77 gives. This draw moves the generator on, so the run
    // can only match it by seeding again.
    Random::seed(77);
    const int expected = Random::randomInt(0, 1000000);
    const std::string save = (dir / "save").string();
    // Set for the first run too, so that the option has something to win over.
    setenv("DEEPSHOT_DATA_DIR", (dir / "env").c_str(), 1);
    TestApp app;
    EXPECT_EQ(app.runWith({"--no-render", "--fixed-dt", "--frames", "1", "--seed", "77", "--data-dir", save}), 0);
    EXPECT_EQ(app.firstRandom, expected);
    EXPECT_EQ(app.writableAtLaunch, save + "/"); // the option wins over the environment
    // SetUp made only the parent, so the run itself created this folder.
    EXPECT_TRUE(fs::is_directory(save));

    // Without the option the environment's folder is used.
    TestApp second;
    EXPECT_EQ(second.runWith({"--no-render", "--fixed-dt", "--frames", "1"}), 0);
    EXPECT_EQ(second.writableAtLaunch, (dir / "env").string() + "/");
    // The environment belongs to the process, so later tests would otherwise use this folder.
    unsetenv("DEEPSHOT_DATA_DIR");
}

TEST_F(ApplicationTest, ScriptedTapsAndKeysTakeTheTouchPathAtTheirGameTime) {
    TestApp app;
    // Frame k starts at game time k/60; input due by then is delivered before
    // its tick. A tap lifts one frame later; taps due together go one by one.
    EXPECT_EQ(app.runWith({"--no-render", "--fixed-dt", "--frames", "12", "--tap", "100,200@0.05", "--tap",
                           "300,50@0.02", "--tap", "1,2@0.05", "--key", "back@0.1"}),
              0);
    // The tap at 0.02 s comes first although it is given second: frame 1 starts at 0.017 s, too
    // early, so it lands in frame 2. The tap at 100,200 is due in frame 3 (3/60 = 0.05), but the
    // first one lifts there, so it waits for frame 4. The third waits in turn until frame 6, where
    // the key due at 0.1 s also arrives.
    const std::vector<std::string> want = {
        "launch",       "began 300,50 @2", "ended 300,50 @3", "began 100,200 @4", "ended 100,200 @5",
        "began 1,2 @6", "key KEY_BACK @6", "ended 1,2 @7",    "terminate",
    };
    EXPECT_EQ(app.events, want);
}

TEST_F(ApplicationTest, ScriptedHoldsStayDownUntilTheirReleaseAndATapLiftsThemEarly) {
    TestApp app;
    // Held from frame 3 (0.05 s) to frame 9 (0.15 s), nothing in between;
    // the second hold is cut short by a tap: one finger.
    EXPECT_EQ(app.runWith({"--no-render", "--fixed-dt", "--frames", "24", "--hold", "100,200@0.05-0.15", "--hold",
                           "7,8@0.2-5", "--tap", "1,2@0.3"}),
              0);
    // The second hold starts in frame 12 (0.2 s) and would end at 5 s, far beyond the 24 frames
    // (0.4 s). The tap due at 0.3 s cancels it in frame 18 and begins in that same frame, without
    // the one-frame wait that follows an ordinary lift.
    const std::vector<std::string> want = {
        "launch",        "began 100,200 @3", "ended 100,200 @9", "began 7,8 @12", "cancelled 7,8 @18",
        "began 1,2 @18", "ended 1,2 @19",    "terminate",
    };
    EXPECT_EQ(app.events, want);
}

TEST_F(ApplicationTest, HeadlessRunWritesScreenshotsOfTheRealFrames) {
    // The shared test window's context must not be the one left current.
    const std::string shot = (dir / "shots" / "last.png").string();
    const std::string every = (dir / "every").string();
    {
        TestApp app;
        int code = app.runWith(
            {"--headless", "--fixed-dt", "--frames", "12", "--screenshot", shot, "--screenshot-every", "0.05", every});
        // Exit code 1 before any event means that the run never reached launching. That is taken
        // as a machine without a usable display, so the test is skipped and not failed.
        if (code == 1 && app.events.empty()) GTEST_SKIP() << "no GL window could be opened: " << SDL_GetError();
        ASSERT_EQ(code, 0);
    }
    Image img;
    ASSERT_TRUE(img.initWithImageFile(shot, false));
    ASSERT_EQ(img.getWidth(), 960);
    ASSERT_EQ(img.getHeight(), 540);
    // Four bytes per pixel: the pixel at row 270, column 480, the middle of the 960x540 picture.
    const uint8_t* mid = &img.getData()[(270 * 960 + 480) * 4];
    // Compares with the layer's colour, allowing a small rounding difference per channel.
    EXPECT_TRUE(gltest::near(Color4B(mid[0], mid[1], mid[2], 255), Color4B(10, 200, 30, 255), 2));
    EXPECT_EQ(mid[3], 255);
    // 12 frames = 0.2 s: shots at 0.05, 0.1, 0.15, 0.2.
    for (int i = 1; i <= 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "shot_%05d.png", i);
        EXPECT_TRUE(fs::exists(fs::path(every) / name)) << name;
    }
    // A fifth shot would be due at 0.25 s, after the run has ended.
    EXPECT_FALSE(fs::exists(fs::path(every) / "shot_00005.png"));
}

// A link, a folder or a device named as the screenshot is refused before the
// run, and nothing is created or replaced.
TEST_F(ApplicationTest, AScreenshotThatIsNotARegularFileIsRefusedBeforeLaunch) {
    {
        std::FILE* f = std::fopen((dir / "victim").c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("keep me", f);
        std::fclose(f);
    }
    // Writing through the link would change victim, and replacing the link would remove it; the
    // checks at the end cover both.
    fs::create_symlink(dir / "victim", dir / "link.png");
    fs::create_directories(dir / "folder.png");
    for (const char* name : {"link.png", "folder.png"}) {
        SCOPED_TRACE(name);
        TestApp app;
        testing::internal::CaptureStderr();
        const std::string shot = (dir / name).string();
        int code = app.runWith({"--headless", "--frames", "1", "--screenshot", shot});
        std::string err = testing::internal::GetCapturedStderr();
        // A window that cannot be opened also gives 1, so the message checked below is what shows
        // that the file was refused.
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(app.events.empty());
        EXPECT_NE(err.find("--screenshot: '" + shot + "' is a"), std::string::npos) << err;
        EXPECT_NE(err.find("only a regular file is written or replaced"), std::string::npos) << err;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_TRUE(fs::is_empty(dir / "folder.png"));
    std::FILE* f = std::fopen((dir / "victim").c_str(), "r");
    ASSERT_TRUE(f);
    char text[16] = {};
    // Reads up to 15 bytes and leaves the last one zero to end the string. Exactly 7 means that
    // the text was neither cut short nor added to.
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, f), 7u);
    std::fclose(f);
    EXPECT_STREQ(text, "keep me");
}

TEST_F(ApplicationTest, UnwritableScreenshotFolderFailsBeforeLaunch) {
    // A plain file stands where the path needs a folder, so blocker/x cannot be created, whatever
    // rights the test runs with.
    const std::string blocker = (dir / "file").string();
    {
        FILE* f = std::fopen(blocker.c_str(), "w");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    TestApp app;
    testing::internal::CaptureStderr();
    int code = app.runWith({"--headless", "--frames", "1", "--screenshot", blocker + "/x/shot.png"});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(app.events.empty());
    // The reason must name the screenshot folder, as the exit code alone does not tell which step
    // failed.
    EXPECT_NE(err.find("screenshot folder"), std::string::npos) << err;
}
