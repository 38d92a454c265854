// The browser: the page's per-frame callback (requestAnimationFrame, paced by
// the display) runs the frames; the save folder lives in IndexedDB, copied
// there by the page (web/shell) whenever the store is written or the page hides.
#include "kelp/platform/FrameLoop.h"

#include "kelp/app/Application.h"
#include "kelp/base/UserDefault.h"
#include <SDL.h>
#include <cstdio>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace kelp::platform {

namespace {
Application* g_app = nullptr;
// The page's rotate hint stands over the game (kelp_page_set_paused).
bool g_pageCovers = false;

void persistSaves() {
    EM_ASM({
        if (Module.persistSaves) Module.persistSaves();
    });
}

void frame(void*) {
    const Application::FrameStep step = g_app->runFrame();
    // For the page: frames the game drew (a paused game draws none).
    EM_ASM({ Module.gameFrames = $0; }, static_cast<double>(g_app->getFrameCount()));
    if (step != Application::FrameStep::Done) return;
    emscripten_cancel_main_loop();
    const int code = g_app->finishRun();
    std::fflush(stdout);
    std::fflush(stderr);
    persistSaves();
    EM_ASM(
        {
            if (Module.onGameExit) Module.onGameExit($0);
        },
        code);
}

// A hidden page gets no frames, and the browser may discard it unannounced:
// the game's background hooks (which save) run now, not at the next frame.
// For the page and its tests: whether the game itself is in its background.
void reportBackground(const GLView* view) {
    EM_ASM({ Module.gameInBackground = !!$0; }, view && view->isInBackground() ? 1 : 0);
}

EM_BOOL onVisibilityChange(int, const EmscriptenVisibilityChangeEvent*, void*) {
    if (g_app && g_app->getGLView()) {
        g_app->getGLView()->pollEvents();
        reportBackground(g_app->getGLView());
    }
    persistSaves();
    return EM_FALSE;
}
} // namespace

// The page's say on the game's background: its rotate hint covers the game on
// a phone held upright, and the game pauses behind it as in a hidden tab.
extern "C" EMSCRIPTEN_KEEPALIVE void kelp_page_set_paused(int paused) {
    GLView* view = g_app ? g_app->getGLView() : nullptr;
    if (!view) return;
    g_pageCovers = paused != 0;
    // As a phone's own background and foreground events do.
    SDL_Event e{};
    e.type = paused ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    view->handleEvent(e);
    reportBackground(view);
    if (paused) persistSaves();
}

void prepareRun(GLContextAttrs& attrs) {
    // An alpha channel would let the page show through translucent pixels.
    attrs.alphaBits = 0;
    UserDefault::setWriteObserver([] {
        // Counted apart from the page's own copies: the tests tell the game's saves by it.
        EM_ASM({ Module.storeWrites = (Module.storeWrites || 0) + 1; });
        persistSaves();
    });
}

bool keepsWindowPlacement() { return false; }

bool pageCoversGame() { return g_pageCovers; }

int runFrameLoop(Application& app) {
    g_app = &app;
    // Registered after the window's own handler, so its event is queued by then.
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibilityChange);
    // 0 frames per second: the browser's animation frames. Does not return.
    emscripten_set_main_loop_arg(frame, &app, 0, 1);
    return 0;
}

} // namespace kelp::platform
