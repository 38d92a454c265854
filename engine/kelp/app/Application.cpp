/*
 * Runs the application from command line to exit code. startRun() parses the options, prepares
 * folders and seed, opens the view if rendering is on and launches the game; the platform's loop
 * then calls runFrame() until it reports Done, and finishRun() closes down. Game time, the sum of
 * the steps handed to the director, is the clock that scripted input, periodic screenshots and the
 * --seconds limit are measured against. Failures before the launch undo their own setup, while a
 * failed launch goes through teardown() like a finished run.
 */
#include "kelp/app/Application.h"

#include "kelp/app/Director.h"
#include "kelp/app/PngWriter.h"
#include "kelp/audio/AudioEngine.h"
#include "kelp/base/Clock.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/base/Product.h"
#include "kelp/base/Random.h"
#include "kelp/base/UserDefault.h"
#include "kelp/platform/FrameLoop.h"
#include "kelp/renderer/Renderer.h"
#include "kelp/renderer/gl/GLRenderer.h"
#include "kelp/textures/TextureCache.h"
#include <SDL2/SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace kelp {

namespace {
Application* g_application = nullptr;
GLContextAttrs g_contextAttrs;
// The handler does no more than set this flag, as little else is allowed inside a signal handler;
// runFrame() polls it once per pass.
volatile std::sig_atomic_t g_stopSignal = 0;

// Game time is a sum of float steps; a target of 2 s must not miss by an ulp.
constexpr double kTimeEpsilon = 1e-6;

extern "C" void onStopSignal(int) { g_stopSignal = 1; }

// A value already present in the environment wins, so a user can still pick another driver.
void setEnvDefault(const char* name, const char* value) {
    if (!std::getenv(name)) setenv(name, value, 0);
}

// An empty path counts as success, since there is nothing to create. The directory check after
// creation also requires that what stands at the path is a folder.
bool ensureFolder(const std::string& dir, const char* what) {
    if (dir.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        std::fprintf(stderr, "cannot create the %s folder '%s'%s%s\n", what, dir.c_str(), ec ? ": " : "",
                     ec ? ec.message().c_str() : "");
        return false;
    }
    return true;
}
} // namespace

Application::Application() { g_application = this; }

// Clears the pointer only if it still refers to this object; a later instance may have replaced
// it.
Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

void Application::initGLContextAttrs() { setGLContextAttrs(GLContextAttrs{8, 8, 8, 8, 24, 8}); }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { g_contextAttrs = attrs; }

const GLContextAttrs& Application::getGLContextAttrs() { return g_contextAttrs; }

bool Application::registerOption(const std::string& name, bool takesValue, const std::string& help,
                                 const std::string& valueName) {
    OptionSpec option;
    option.name = name;
    option.takesValue = takesValue;
    option.valueName = takesValue ? valueName : "";
    option.help = help;
    bool ok = parser_.registerOption(option);
    if (!ok) kelp::log("Application: option '--%s' cannot be registered (taken or malformed)", name.c_str());
    return ok;
}

// Scripted input goes through this same path, so taps work with or without a window.
InputRouter& Application::getInputRouter() { return view_ ? view_->getInputRouter() : headlessInput_; }

bool Application::prepareEnvironment(const std::string& program, int& code) {
    (void)program;
    // Failure is the default, so the folder and screenshot refusals below can simply return false;
    // a save command overwrites it with its own code.
    code = 1;
    if (options_.headless()) {
        // Offscreen still gives a real GL context (EGL pbuffer on Mesa).
        if (options_.rendering()) setEnvDefault("SDL_VIDEODRIVER", "offscreen");
        setEnvDefault("SDL_AUDIODRIVER", "dummy");
    }
    // The --data-dir option beats the environment variable, and an empty variable counts as unset.
    // With neither, the writable path is left as it was.
    std::string dataDir = options_.dataDir;
    if (dataDir.empty()) {
        const char* env = std::getenv(product().envName("DATA_DIR").c_str());
        if (env && *env) dataDir = env;
    }
    if (!dataDir.empty()) {
        if (!ensureFolder(dataDir, "save")) return false;
        FileUtils::getInstance().setWritablePath(dataDir);
    }
    if (!options_.screenshot.empty()) {
        // Refused before the run, not after it: the picture would be lost.
        if (const char* kind = notRegularFileKind(options_.screenshot)) {
            std::fprintf(stderr, "--screenshot: '%s' is %s; only a regular file is written or replaced\n",
                         options_.screenshot.c_str(), kind);
            return false;
        }
        std::filesystem::path parent = std::filesystem::path(options_.screenshot).parent_path();
        if (!parent.empty() && !ensureFolder(parent.string(), "screenshot")) return false;
    }
    if (options_.screenshotEvery > 0.0 && !ensureFolder(options_.screenshotDir, "screenshot")) return false;
    // Runs after the writable path is set, so the command works on the chosen save. The store is
    // closed here because teardown() is not reached on this route.
    if (std::optional<int> done = runSaveCommand()) {
        UserDefault::destroyInstance();
        code = *done;
        return false;
    }

    uint32_t seed = options_.seed ? *options_.seed : std::random_device{}();
    Random::seed(seed);
    // Logged so any run can be repeated with --seed.
    kelp::log("seed=%u", seed);
    return true;
}

int Application::run(int argc, char** argv) {
    int code = 0;
    if (!startRun(argc, argv, code)) return code;
    return platform::runFrameLoop(*this);
}

// Exit codes on the early ways out: 2 for a bad command line, 0 for --help, the command's own
// value for a one-shot command, 1 for a setup failure.
bool Application::startRun(int argc, char** argv, int& code) {
    const std::string program =
        (argc > 0 && argv && argv[0]) ? std::filesystem::path(argv[0]).filename().string() : product().name;
    ParseResult parsed = parser_.parse(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "%s: %s\n\n%s", program.c_str(), parsed.error.c_str(), parser_.usage(program).c_str());
        code = 2;
        return false;
    }
    options_ = parsed.options;
    if (options_.help) {
        std::fputs(parser_.usage(program).c_str(), stdout);
        code = 0;
        return false;
    }
    if (std::optional<int> done = runEarlyCommand()) {
        code = *done;
        return false;
    }
    if (!prepareEnvironment(program, code)) return false;

    // SDL's own handlers only push SDL_QUIT and need the video subsystem;
    // ours also cover --no-render runs.
    g_stopSignal = 0;
    oldInt_ = std::signal(SIGINT, onStopSignal);
    oldTerm_ = std::signal(SIGTERM, onStopSignal);

    Director* director = Director::getInstance();
    // Nothing is shown without rendering: no frame needs its scene visited.
    director->setNullDrawing(options_.rendering());
    director->getTextureCache()->setDecodeOnDemand(!options_.rendering());
    // Nor heard: no sound is decoded or mixed.
    if (!options_.rendering()) AudioEngine::useSilentBackend();
    // May be overridden to change g_contextAttrs, so it has to come before the two readers below,
    // prepareRun() and GLView::create().
    initGLContextAttrs();
    platform::prepareRun(g_contextAttrs);
    if (options_.rendering()) {
        view_ = GLView::create(product().title, initialPlacement(), g_contextAttrs);
        if (!view_) {
            std::fprintf(stderr, "%s: cannot open the window (see the log above); --no-render runs without one\n",
                         program.c_str());
            // This way out skips teardown(), so the previous handlers are put back by hand.
            std::signal(SIGINT, oldInt_);
            std::signal(SIGTERM, oldTerm_);
            code = 1;
            return false;
        }
        // Nobody is there to click the window back into focus.
        view_->setKeepsRunningWithoutFocus(options_.headless());
        // Must be in place before applicationDidFinishLaunching(), where the game builds its first
        // scene.
        director->setRenderer(view_->getRenderer());
        view_->setDesignResolutionSize(960, 540);
        if (options_.fixedDt) view_->setVSync(false);
        if (!options_.screenshot.empty() || options_.screenshotEvery > 0.0) view_->getRenderer()->setOffscreen(true);
    }

    frames_ = 0;
    gameTime_ = 0.0;
    if (options_.fixedDt) {
        // A whole second: timers counted in whole seconds then fall due at
        // the same frames whatever fraction of a second the run starts in.
        clockStart_ = std::floor(kelp::Clock::now());
        kelp::Clock::setManual(clockStart_);
    }
    frameMs_.clear();
    nextTap_ = nextKey_ = nextWheel_ = nextHold_ = 0;
    tapHeld_ = holdDown_ = false;
    // The first periodic shot falls one full period into the run, not at time zero.
    nextShotTime_ = options_.screenshotEvery;
    shotIndex_ = 0;
    resumeClock_ = true;

    if (!applicationDidFinishLaunching()) {
        kelp::log("Application: applicationDidFinishLaunching failed");
        // An exit code the game set itself is kept; 1 is filled in only when it left 0.
        if (exitCode_ == 0) exitCode_ = 1;
        teardown();
        code = exitCode_;
        return false;
    }
    return true;
}

int Application::finishRun() {
    applicationWillTerminate();
    // Taken before teardown(), which destroys the view the pixels are read from. A failed shot
    // turns a 0 into 1 but does not hide an earlier error code.
    if (!options_.screenshot.empty() && !saveScreenshot(options_.screenshot) && exitCode_ == 0) exitCode_ = 1;
    teardown();
    return exitCode_;
}

void Application::teardown() {
    kelp::log("frames=%ld game_time=%.3f", frames_, gameTime_);
    if (options_.fixedDt) kelp::Clock::setSource(nullptr);
    Director* director = Director::getInstance();
    // The placement is read from the view, so it is saved before the reset below.
    if (view_ && remembersPlacement()) view_->getPlacement().save(FileUtils::getInstance().getWritablePath());
    // The order matters: the director drops its scene, then its pointer to the renderer, and only
    // then does the view that supplied that renderer go away.
    director->purge();
    director->setRenderer(nullptr);
    AudioEngine::end();
    view_.reset();
    // Closed here, not by a static destructor at process exit: the browser's
    // file system can no longer persist anything by then.
    UserDefault::destroyInstance();
    std::signal(SIGINT, oldInt_);
    std::signal(SIGTERM, oldTerm_);
}

bool Application::remembersPlacement() const {
    // Headless runs are scripted: the same window every time, nothing kept.
    return options_.mode == RunOptions::Mode::Window && platform::keepsWindowPlacement();
}

// Later sources override earlier ones: defaults, remembered placement, --window, --fullscreen. A
// remembered full screen with --window 800x600 opens an 800 x 600 window; adding --fullscreen
// fills the screen again.
WindowPlacement Application::initialPlacement() const {
    WindowPlacement p;
    if (remembersPlacement()) {
        if (auto last = WindowPlacement::load(FileUtils::getInstance().getWritablePath())) p = *last;
    }
    if (options_.windowSize) {
        // A size asked for is a window, unless full screen is asked for too.
        p.width = options_.windowSize->first;
        p.height = options_.windowSize->second;
        p.fullscreen = false;
    }
    if (options_.fullscreen && options_.mode == RunOptions::Mode::Window) p.fullscreen = true;
    return p;
}

// The ways to stop are checked before any work, so a close request or signal draws no further
// frame. The director is asked again after drawing, since the game may have ended the run during
// that frame.
Application::FrameStep Application::runFrame() {
    using Clock = std::chrono::steady_clock;
    Director* director = Director::getInstance();
    if (view_) {
        view_->pollEvents();
        if (view_->isCloseRequested()) return FrameStep::Done;
    }
    if (g_stopSignal) {
        kelp::log("Application: stop signal received");
        return FrameStep::Done;
    }
    if (director->isEnding()) return FrameStep::Done;
    if (!director->isAnimating()) {
        // Background: nothing advances, and the time away is no frame's dt.
        resumeClock_ = true;
        return FrameStep::Idle;
    }

    const auto frameStart = Clock::now();
    // The first frame after a start or a pause measures zero elapsed time, so its dt is 0 unless
    // --fixed-dt sets the step.
    if (resumeClock_) {
        lastFrame_ = frameStart;
        resumeClock_ = false;
    }
    const double real = std::chrono::duration<double>(frameStart - lastFrame_).count();
    lastFrame_ = frameStart;
    // The cap keeps a stall from becoming one huge step: a 2.5 s hitch advances the game by 0.1 s.
    const float dt = options_.fixedDt ? kFixedDt : static_cast<float>(std::min(real, double(kMaxDt)));

    // Delivered before the scene is stepped, so this frame already reacts to it. Due times are
    // compared with the game time reached by the previous frame.
    deliverScriptedInput();
    if (view_) view_->getRenderer()->setTime(gameTime_);
    director->drawScene(dt);
    ++frames_;
    gameTime_ += dt;
    // Moved after drawScene(), so during a frame the manual clock reads the time at which that
    // frame began.
    if (options_.fixedDt) kelp::Clock::setManual(clockStart_ + gameTime_);
    takePeriodicScreenshot();
    if (view_) {
        view_->swapBuffers();
        frameMs_.push_back(std::chrono::duration<float, std::milli>(Clock::now() - frameStart).count());
    }

    if (director->isEnding()) return FrameStep::Done;
    if (options_.frames && frames_ >= *options_.frames) return FrameStep::Done;
    // With fixed steps of 1/60 s, --seconds 2 ends after frame 120.
    if (options_.seconds && gameTime_ + kTimeEpsilon >= *options_.seconds) return FrameStep::Done;
    return FrameStep::Drawn;
}

// The director is paused for the draw and resumed only if it was running before, so a pause set by
// the game survives. The frame is not added to the frame count or to game time.
void Application::drawStillFrame() {
    if (!view_) return;
    Director* director = Director::getInstance();
    const bool wasPaused = director->isPaused();
    director->pause();
    director->drawScene(0.0f);
    if (!wasPaused) director->resume();
    view_->swapBuffers();
}

Application::FrameTimes Application::getFrameTimes() const {
    FrameTimes t;
    t.frames = frameMs_.size();
    // Also keeps v.size() - 1 below from wrapping around on an empty list.
    if (frameMs_.empty()) return t;
    // nth_element reorders its input, so it works on a copy and frameMs_ stays in frame order.
    std::vector<float> v = frameMs_;
    auto at = [&](double p) {
        // Rounds to the nearest rank: with 100 frames the median is sorted index 50 (49.5 + 0.5)
        // and p99 is index 98 (98.51 cut down).
        const auto i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
        return static_cast<double>(v[i]);
    };
    t.medianMs = at(0.5);
    t.p99Ms = at(0.99);
    return t;
}

// Takes at most one branch of the touch chain per frame, releases ahead of new presses. A tap is
// therefore down for one frame and up in the next, and two taps due at the same moment take four
// frames. The cursors only look at the front entry of each list, so an entry waits until those
// before it have been delivered.
void Application::deliverScriptedInput() {
    InputRouter& input = getInputRouter();
    // One finger: a tap or a hold that starts while another press is down
    // lifts that one first (cancelled, so nothing under it activates).
    if (tapHeld_) {
        input.touchUp(tapPoint_);
        tapHeld_ = false;
    } else if (holdDown_ && holdEnd_ <= gameTime_ + kTimeEpsilon) {
        input.touchUp(tapPoint_);
        holdDown_ = false;
    } else if (nextHold_ < options_.holds.size() && options_.holds[nextHold_].start <= gameTime_ + kTimeEpsilon) {
        const ScriptedHold& hold = options_.holds[nextHold_++];
        input.touchCancel();
        tapPoint_ = Vec2(hold.x, hold.y);
        input.touchDown(tapPoint_);
        holdDown_ = true;
        holdEnd_ = hold.end;
    } else if (nextTap_ < options_.taps.size() && options_.taps[nextTap_].time <= gameTime_ + kTimeEpsilon) {
        const ScriptedTap& tap = options_.taps[nextTap_++];
        input.touchCancel();
        // The tap has taken over the finger, so the end time of the interrupted hold must not lift
        // it.
        holdDown_ = false;
        tapPoint_ = Vec2(tap.x, tap.y);
        input.touchDown(tapPoint_);
        tapHeld_ = true;
    }
    // Wheel steps and keys hold no state between frames, so everything due is delivered in this
    // one.
    while (nextWheel_ < options_.wheels.size() && options_.wheels[nextWheel_].time <= gameTime_ + kTimeEpsilon) {
        const ScriptedTap& w = options_.wheels[nextWheel_++];
        input.wheel(Vec2(w.x, w.y), -1.0f);
    }
    while (nextKey_ < options_.keys.size() && options_.keys[nextKey_].time <= gameTime_ + kTimeEpsilon) {
        // A scripted key carries just a time here: each one is a press of Back.
        ++nextKey_;
        input.pressBack();
    }
}

void Application::takePeriodicScreenshot() {
    if (options_.screenshotEvery <= 0.0 || gameTime_ + kTimeEpsilon < nextShotTime_) return;
    char name[32];
    // Numbering starts at 1, and a shot that fails to save still uses up its number.
    std::snprintf(name, sizeof name, "shot_%05d.png", ++shotIndex_);
    saveScreenshot((std::filesystem::path(options_.screenshotDir) / name).string());
    // A long frame may cross several periods: one shot, then the next period ahead.
    while (nextShotTime_ <= gameTime_ + kTimeEpsilon) nextShotTime_ += options_.screenshotEvery;
}

bool Application::saveScreenshot(const std::string& path) {
    if (!view_) {
        kelp::log("Application: no screenshot without rendering ('%s')", path.c_str());
        return false;
    }
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!view_->getRenderer()->readPixels(rgba, w, h)) {
        kelp::log("Application: cannot read the frame back for '%s'", path.c_str());
        return false;
    }
    // The window has no use for alpha; a PNG viewer would show it as holes.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    if (!writePng(path, w, h, rgba)) return false;
    kelp::log("screenshot %s (%dx%d)", path.c_str(), w, h);
    return true;
}

} // namespace kelp
