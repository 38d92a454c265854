#pragma once
// What differs between the desktop and the browser around the application's
// frames. One implementation is built per target (the build picks
// platform/desktop/ or platform/web/), so no code elsewhere asks which it is.
#include "kelp/app/GLView.h"

namespace kelp {
class Application;
}

namespace kelp::platform {

/// Once the options are known, before the window opens: the platform's own
/// set-up and its say on the framebuffer the application asked for.
void prepareRun(GLContextAttrs& attrs);

/// Whether a windowed run keeps its window's size and place for the next
/// one (a desktop window does; the page sizes a browser's canvas).
bool keepsWindowPlacement();

/// Whether the page covers the game with a notice of its own while the game
/// is in its background (the browser's rotate hint on a phone held upright),
/// so the game needs none; the desktop: never.
bool pageCoversGame();

/// Drives Application::runFrame() until it reports Done, then returns
/// Application::finishRun(). The desktop loops here, paced by the director's
/// animation interval; the browser hands the frames to the page's per-frame
/// callback and never returns.
int runFrameLoop(Application& app);

} // namespace kelp::platform
