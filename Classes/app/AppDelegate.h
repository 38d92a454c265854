#pragma once
// The game's application object: the launch sequence (sound switches, design
// resolution, the first-run rule, the loading scene), the background and
// foreground call-backs and the end of the process.
//
// `--demo` shows the engine's demonstration scene instead of the game;
// `--version`, `--export-save FILE` and `--import-save FILE` run instead of it.
#include "kelp/app/Application.h"

class AppDelegate : public kelp::Application {
public:
    static constexpr float kDesignWidth = 960.0f;
    static constexpr float kDesignHeight = 540.0f;

    /// Registers the game's own command-line options.
    AppDelegate();
    /// Destroys the armature data registry.
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    /// Runs the exit hooks (a phone may end a background app unannounced),
    /// stops the frame loop and pauses music and effects where switched on.
    void applicationDidEnterBackground() override;
    /// Restarts the frame loop; resumes music and effects where switched on.
    void applicationWillEnterForeground() override;
    /// Runs the exit hooks and drops the toasts before the scene is torn down.
    void applicationWillTerminate() override;
    /// RGBA 8888, depth 24, stencil 8.
    void initGLContextAttrs() override;
    /// --version prints "deepshot X.Y.Z"; checks of the save options.
    std::optional<int> runEarlyCommand() override;
    /// --export-save FILE / --import-save FILE on the save folder (docs/save-data.md).
    std::optional<int> runSaveCommand() override;
#ifdef __EMSCRIPTEN__
    /// A save the browser page took from the player, read in at the start.
    static void importFromThePage(const std::string& folder, bool hadSave);
#endif

    /// The launch sequence of the game (without the demo switch): true when
    /// the loading scene was started.
    static bool launchGame();
};
