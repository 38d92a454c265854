#pragma once
// The application object the game derives from, and the main loop.
//
// run(argc, argv):
//   1. parses the command line (RunOptions); --help prints the usage and
//      returns 0, a bad option prints why and the usage and returns 2;
//   2. sets up the environment of the run mode (headless: SDL's offscreen
//      video driver and the dummy audio driver unless already chosen), the
//      save folder and the random seed -- before the game sees anything;
//   3. initGLContextAttrs(), then opens the window (not with --no-render,
//      which keeps the director's null renderer): --window WxH, else the
//      size and place it had when a windowed run last closed (WindowPlacement,
//      in the save folder), else 960 x 540 centred; --fullscreen or a
//      remembered full screen fills the screen. Headless windows keep
//      running without the focus and remember nothing;
//   4. applicationDidFinishLaunching(); false ends the run with exit code 1;
//   5. the frame loop, driven by the platform (kelp/platform/FrameLoop.h: a
//      loop paced by the animation interval on the desktop, the browser's
//      per-frame callback on the web), each pass one runFrame(): poll input ->
//      scripted input due -> Director::drawScene(dt) -> periodic screenshot ->
//      swap. dt is the real frame time capped at 0.1 s, or exactly 1/60 s with
//      --fixed-dt (which never sleeps); while the director's animation is
//      stopped only events are handled. In a --fixed-dt run kelp::Clock is
//      game time too: the wall clock's reading at the start plus the game
//      time run, so the run does the same whatever the machine's speed or
//      its clock do (the system clock again after the run);
//   6. the loop ends on Director::end(), the window's close button, SIGINT/
//      SIGTERM, or after --frames / --seconds; then finishRun():
//      applicationWillTerminate(), the exit screenshot, the window's placement
//      (windowed runs), the save store closed, and teardown. Returns the exit
//      code.
//
// Logging goes to stderr; stdout stays free for the game's own summary line.
#include "kelp/app/GLView.h"
#include "kelp/app/InputRouter.h"
#include "kelp/app/RunOptions.h"
#include <chrono>
#include <memory>
#include <optional>
#include <vector>
#include <string>

namespace kelp {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The live application (the last constructed), or null.
    static Application* getInstance();
    /// Draws the scene once more with nothing advancing and shows it: a
    /// notice put up just before the loop stops drawing (the background)
    /// is what the window keeps showing. Nothing without a window.
    void drawStillFrame();

    // --- Call-backs ------------------------------------------------------
    /// The window (if any) and the director are ready; build the first scene.
    virtual bool applicationDidFinishLaunching() = 0;
    /// Window minimised or focus lost (the phone's background).
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    /// The loop has ended; the director still holds the scene. Save here.
    virtual void applicationWillTerminate() {}
    /// Called before the window opens; the default asks for RGBA 8888,
    /// depth 24, stencil 8. Change with setGLContextAttrs.
    virtual void initGLContextAttrs();

    /// One-shot commands of the command line, run instead of the game. Once
    /// the options are parsed (nothing set up yet: --version); then once the
    /// save folder is set (--data-dir), before the seed, the window and the
    /// launch: a command on the save. A value ends the run with that exit
    /// code; the save store is closed before run() returns.
    virtual std::optional<int> runEarlyCommand() { return std::nullopt; }
    virtual std::optional<int> runSaveCommand() { return std::nullopt; }

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static const GLContextAttrs& getGLContextAttrs();

    // --- Command line --------------------------------------------------------
    /// Adds a game option (before run). It then appears in the usage text and
    /// in getRunOptions().extra. False when the name is taken or malformed.
    bool registerOption(const std::string& name, bool takesValue, const std::string& help,
                        const std::string& valueName = "VALUE");
    /// The parsed options (valid from run() on).
    const RunOptions& getRunOptions() const { return options_; }

    // --- Running ---------------------------------------------------------------
    /// The whole run (steps 1-6 above). In the browser it does not return:
    /// the page's frames run the game and finishRun() ends it.
    int run(int argc, char** argv);

    /// What one pass of the frame loop did.
    enum class FrameStep {
        Drawn, ///< a frame was drawn
        Idle,  ///< only events were handled (background)
        Done,  ///< the run is over: call finishRun()
    };
    /// One pass of the frame loop; the platform's frame driver calls it.
    FrameStep runFrame();
    /// Ends the run after its last frame (step 6); returns the exit code.
    int finishRun();
    /// The code run() returns (default 0).
    void setExitCode(int code) { exitCode_ = code; }
    int getExitCode() const { return exitCode_; }

    /// Null with --no-render.
    GLView* getGLView() const { return view_.get(); }
    /// The input path of the mouse and of scripted taps.
    InputRouter& getInputRouter();
    /// Frames run and game time advanced by the loop.
    long getFrameCount() const { return frames_; }
    double getGameTime() const { return gameTime_; }
    /// Wall time of the rendered frames (tick, draw, swap): median and 99th
    /// percentile in ms; all zero without rendering.
    struct FrameTimes {
        size_t frames = 0;
        double medianMs = 0.0, p99Ms = 0.0;
    };
    FrameTimes getFrameTimes() const;

    /// Writes the last frame as PNG; false (logged) without rendering.
    bool saveScreenshot(const std::string& path);

    static constexpr float kFixedDt = 1.0f / 60.0f;
    static constexpr float kMaxDt = 0.1f;

private:
    /// False when the run ends here (a folder that cannot be made, or a
    /// save command, whose exit code goes to `code`).
    bool prepareEnvironment(const std::string& program, int& code);
    /// Steps 1-4; false when the run ended there (exit code in `code`).
    bool startRun(int argc, char** argv, int& code);
    void teardown();
    bool remembersPlacement() const;
    WindowPlacement initialPlacement() const;
    void deliverScriptedInput();
    void takePeriodicScreenshot();

    RunOptionsParser parser_;
    RunOptions options_;
    std::unique_ptr<GLView> view_;
    InputRouter headlessInput_; ///< the input path when there is no window
    int exitCode_ = 0;
    long frames_ = 0;
    double gameTime_ = 0.0;
    double clockStart_ = 0.0;    ///< kelp::Clock at the start of a --fixed-dt run
    std::vector<float> frameMs_; ///< one per rendered frame
    size_t nextTap_ = 0, nextKey_ = 0, nextWheel_ = 0, nextHold_ = 0;
    bool tapHeld_ = false; ///< a scripted tap is down; lifts next frame
    Vec2 tapPoint_;
    bool holdDown_ = false; ///< a scripted hold is down until holdEnd_
    double holdEnd_ = 0.0;
    double nextShotTime_ = 0.0;
    int shotIndex_ = 0;
    std::chrono::steady_clock::time_point lastFrame_;
    bool resumeClock_ = true; ///< the next drawn frame restarts the frame clock
    void (*oldInt_)(int) = nullptr;
    void (*oldTerm_)(int) = nullptr;
};

} // namespace kelp
