#include "app/AppDelegate.h"

#include "app/Autoplay.h"
#include "host/ExitHooks.h"
#include "app/StartLogoScene.h"
#include "media/Config.h"
#include "progress/ProgressStore.h"
#include "progress/SaveTransfer.h"
#include "ui/PausedLayer.h"
#include "ui/Qel_toast.h"

#include "kelp/app/Director.h"
#include "kelp/app/GLView.h"
#include "kelp/audio/AudioEngine.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/demo/DemoScene.h"
#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/platform/FrameLoop.h"
#include "kelp/scene/Scene.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#ifdef __EMSCRIPTEN__
// The browser page's Export and Import buttons (web/page/savefile.js): the
// files pass through fixed paths of the page's in-memory file system, and a
// file the page accepted waits in the save folder for the next start, which
// reads it in before anything else opens the save.
namespace {
constexpr const char* kPageExport = "/tmp/deepshot-export.json";
constexpr const char* kPageImport = "/tmp/deepshot-import.json";
constexpr const char* kPageError = "/tmp/deepshot-save-error.txt";
constexpr const char* kPendingImport = "import-pending.json";

int answerPage(const savetransfer::Outcome& out) {
    kelp::FileUtils::getInstance().writeStringToFile(out.ok ? "" : out.error, kPageError);
    return out.ok ? 0 : 1;
}
} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int deepshot_export_save() {
    return answerPage(savetransfer::exportSave(ProgressStore::get(), kPageExport));
}

extern "C" EMSCRIPTEN_KEEPALIVE int deepshot_check_save() { return answerPage(savetransfer::checkSave(kPageImport)); }

void AppDelegate::importFromThePage(const std::string& folder, bool hadSave) {
    const std::string pending = folder + kPendingImport;
    struct stat st;
    if (::stat(pending.c_str(), &st) != 0) return;
    savetransfer::Outcome out = savetransfer::importSave(ProgressStore::get(), pending, folder, hadSave);
    if (out.ok)
        kelp::log("save: imported %zu keys from the page%s%s", out.keys,
                  out.backup.empty() ? "" : "; the previous save is kept in ", out.backup.c_str());
    else
        kelp::log("save: the page's file was not imported (%s); the save is unchanged", out.error.c_str());
    // Once only, taken or not; the copy to IndexedDB keeps the import and the removal.
    ::unlink(pending.c_str());
    EM_ASM({
        if (Module.persistSaves) Module.persistSaves();
    });
}
#endif

namespace {
// A running game holds a shared lock on its save file for its whole run, so
// an import (which must have the save to itself: the game would write its own
// copy of the progress back over the file's) can tell that it is in use. The
// lock goes with the process, however it ends.
int g_saveLock = -1;

void holdSaveWhilePlaying() {
#ifndef __EMSCRIPTEN__
    if (g_saveLock >= 0) return;
    const std::string path = kelp::FileUtils::getInstance().getWritablePath() + "save.sqlite";
    g_saveLock = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (g_saveLock >= 0 && ::flock(g_saveLock, LOCK_SH | LOCK_NB) != 0) {
        ::close(g_saveLock);
        g_saveLock = -1;
    }
#endif
}

// False when a running game holds the save; `fd` then keeps the import's own
// lock until it is done.
bool saveIsFree(const std::string& path, int& fd) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    ::close(fd);
    fd = -1;
    return errno != EWOULDBLOCK;
}
} // namespace

AppDelegate::AppDelegate() {
    registerOption("demo", false, "show the engine's demonstration scene instead of the game");
    Autoplay::registerOption(*this);
    registerOption("version", false, "print the version and exit");
    registerOption("export-save", true, "write the whole save to FILE (portable JSON) and exit", "FILE");
    registerOption("import-save", true,
                   "replace the save with the one in FILE, keeping the current one as a dated backup, and exit",
                   "FILE");
}

std::optional<int> AppDelegate::runEarlyCommand() {
    const kelp::RunOptions& o = getRunOptions();
    if (o.has("version")) {
        // The build's one version, as the host bridge's version name gives it.
        std::printf("deepshot %s\n", DEEPSHOT_VERSION);
        return 0;
    }
    if (o.has("export-save") && o.has("import-save")) {
        std::fprintf(stderr, "deepshot: --export-save and --import-save cannot be given together\n");
        return 2;
    }
    for (const char* name : {"export-save", "import-save"}) {
        if (o.has(name) && o.get(name).empty()) {
            std::fprintf(stderr, "deepshot: --%s: the file name is empty\n", name);
            return 2;
        }
    }
    return std::nullopt;
}

std::optional<int> AppDelegate::runSaveCommand() {
    const kelp::RunOptions& o = getRunOptions();
    const bool exporting = o.has("export-save");
    const std::string folder = kelp::FileUtils::getInstance().getWritablePath();
    const std::string savePath = folder + "save.sqlite";
    struct stat st;
    const bool hadSave = ::stat(savePath.c_str(), &st) == 0;
#ifdef __EMSCRIPTEN__
    if (!exporting && !o.has("import-save")) {
        importFromThePage(folder, hadSave);
        return std::nullopt;
    }
#endif
    if (!exporting && !o.has("import-save")) return std::nullopt;
    if (exporting) {
        const std::string file = o.get("export-save");
        if (!hadSave) {
            std::fprintf(stderr, "deepshot: --export-save: there is no save in %s (nothing written)\n", folder.c_str());
            return 1;
        }
        savetransfer::Outcome out = savetransfer::exportSave(ProgressStore::get(), file);
        if (!out.ok) {
            std::fprintf(stderr, "deepshot: --export-save: %s\n", out.error.c_str());
            return 1;
        }
        std::printf("exported %zu keys of %s to %s\n", out.keys, savePath.c_str(), file.c_str());
        return 0;
    }
    const std::string file = o.get("import-save");
    int lock = -1;
    if (!saveIsFree(savePath, lock)) {
        std::fprintf(stderr,
                     "deepshot: --import-save: the save in %s is in use by a running game; close it first; "
                     "the save is unchanged\n",
                     folder.c_str());
        return 1;
    }
    savetransfer::Outcome out = savetransfer::importSave(ProgressStore::get(), file, folder, hadSave);
    if (lock >= 0) ::close(lock);
    if (!out.ok) {
        std::fprintf(stderr, "deepshot: --import-save: %s; the save is unchanged\n", out.error.c_str());
        return 1;
    }
    std::printf("imported %zu keys from %s into %s%s%s\n", out.keys, file.c_str(), savePath.c_str(),
                out.backup.empty() ? " (there was no save before)" : "; the previous save is kept in ",
                out.backup.c_str());
    return 0;
}

AppDelegate::~AppDelegate() { kelp::ArmatureDataManager::destroyInstance(); }

void AppDelegate::initGLContextAttrs() { setGLContextAttrs(kelp::GLContextAttrs{8, 8, 8, 8, 24, 8}); }

bool AppDelegate::applicationDidFinishLaunching() {
    // The demonstration returns before launchGame, so it loads no game configuration and starts no
    // bot.
    if (getRunOptions().has("demo")) {
        kelp::Director* director = kelp::Director::getInstance();
        director->setAnimationInterval(1.0 / 60);
        kelp::Scene* scene = kelp::demo::createDemoScene();
        if (!scene) return false;
        director->runWithScene(scene);
        return true;
    }
    if (!launchGame()) return false;
    // Reached only once a scene is running, so a failed launch leaves no bot scheduled.
    Autoplay::startIfRequested(*this);
    return true;
}

bool AppDelegate::launchGame() {
    Config::loadGameConfig();
    holdSaveWhilePlaying();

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
    // A window that merely stops looks broken: the notice goes up and is
    // drawn once before the loop stops drawing. Behind the page's own notice
    // (the rotate hint) none is needed, and turning the phone goes on at once.
    if (!kelp::platform::pageCoversGame()) {
        PausedLayer::show();
        drawStillFrame();
    }
    kelp::Director::getInstance()->stopAnimation();
    kelp::AudioEngine& audio = kelp::AudioEngine::getInstance();
    if (Config::isMusicOn() && audio.isBackgroundMusicPlaying()) audio.pauseBackgroundMusic();
    if (Config::isSoundOn()) audio.pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    kelp::Director::getInstance()->startAnimation();
#ifndef __EMSCRIPTEN__
    // The desktop goes on as the focus comes back (the click that gave it
    // is the tap); a page shown again waits for the tap on its notice.
    PausedLayer::goOn();
#endif
    kelp::AudioEngine& audio = kelp::AudioEngine::getInstance();
    if (Config::isMusicOn()) audio.resumeBackgroundMusic();
    if (Config::isSoundOn()) audio.resumeAllEffects();
}

void AppDelegate::applicationWillTerminate() {
    ExitHooks::runAll();
    Qel_toast::destroyAll();
    // Does nothing when no bot was started; otherwise it unschedules the bot and cancels a touch
    // it still holds.
    Autoplay::stop();
    // Every game run ends with its summary on stdout (after the save above).
    if (!getRunOptions().has("demo")) Autoplay::printSummary();
}
