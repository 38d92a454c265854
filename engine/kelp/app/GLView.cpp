/*
 * Opens an SDL window with an OpenGL ES 2 context and turns SDL's event queue into touch, key,
 * text, focus and resize calls for the engine. pollEvents and waitEvents feed handleEvent and
 * return false once closing was asked for. Drawable sizes go out to the renderer and the director
 * through updateFrameSize, and pointer positions come in through windowToDesign. windowed_ holds
 * the last geometry seen outside full screen, which setFullscreen restores and getPlacement falls
 * back on. The renderer needs the context and the context needs the window, so destruction runs in
 * that order.
 */
#include "kelp/app/GLView.h"

#include "kelp/app/Application.h"
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/input/IMEDispatcher.h"
#include "kelp/renderer/gl/GLRenderer.h"
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kelp {

namespace {
// Set only at the end of a successful create, so a failed attempt leaves the earlier view current.
GLView* g_current = nullptr;

// A remembered position is used only while some display still shows the
// window's title bar: a monitor unplugged since must not hide the game.
bool positionOnSomeDisplay(int x, int y, int w) {
    // SDL returns a negative count on error; the loop then does not run and the window is centred.
    int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) != 0) continue;
        const int grab = 32; // enough of the top edge to take hold of
        // On a 1920 x 1080 display at (0, 0), a 960-wide window passes with x from -31 to 1887 and
        // y from 0 to 1047.
        if (x + std::min(w, grab) > r.x && x < r.x + r.w - grab && y >= r.y && y < r.y + r.h - grab) return true;
    }
    return false;
}

KeyCode mapKey(SDL_Keycode key) {
    // The three range mappings need KeyCode to list A to Z, 0 to 9 and F1 to F12 each without gaps
    // and in order: SDLK_c becomes KEY_A + 2.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_F1) + (key - SDLK_F1));
    // Escape has no case here because handleEvent sends it as two keys. Anything unlisted gives
    // KEY_NONE, which handleEvent drops.
    switch (key) {
    case SDLK_AC_BACK: return KeyCode::KEY_BACK;
    case SDLK_MENU: return KeyCode::KEY_MENU;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::KEY_ENTER;
    case SDLK_SPACE: return KeyCode::KEY_SPACE;
    case SDLK_BACKSPACE: return KeyCode::KEY_BACKSPACE;
    case SDLK_TAB: return KeyCode::KEY_TAB;
    case SDLK_DELETE: return KeyCode::KEY_DELETE;
    case SDLK_INSERT: return KeyCode::KEY_INSERT;
    case SDLK_HOME: return KeyCode::KEY_HOME;
    case SDLK_END: return KeyCode::KEY_END;
    case SDLK_PAGEUP: return KeyCode::KEY_PG_UP;
    case SDLK_PAGEDOWN: return KeyCode::KEY_PG_DOWN;
    case SDLK_LEFT: return KeyCode::KEY_LEFT_ARROW;
    case SDLK_RIGHT: return KeyCode::KEY_RIGHT_ARROW;
    case SDLK_UP: return KeyCode::KEY_UP_ARROW;
    case SDLK_DOWN: return KeyCode::KEY_DOWN_ARROW;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return KeyCode::KEY_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return KeyCode::KEY_CTRL;
    case SDLK_LALT:
    case SDLK_RALT: return KeyCode::KEY_ALT;
    case SDLK_MINUS: return KeyCode::KEY_MINUS;
    case SDLK_EQUALS: return KeyCode::KEY_EQUAL;
    case SDLK_COMMA: return KeyCode::KEY_COMMA;
    case SDLK_PERIOD: return KeyCode::KEY_PERIOD;
    case SDLK_SLASH: return KeyCode::KEY_SLASH;
    default: return KeyCode::KEY_NONE;
    }
}

// Must run before SDL_CreateWindow, since SDL reads these attributes when it picks the window's
// pixel format and later when it creates the context. The reset clears values left by an earlier
// window.
void setAttributes(const GLContextAttrs& a) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}
} // namespace

GLView* GLView::getCurrent() { return g_current; }

std::unique_ptr<GLView> GLView::create(const std::string& title, int width, int height, const GLContextAttrs& attrs) {
    WindowPlacement placement;
    placement.width = width;
    placement.height = height;
    return create(title, placement, attrs);
}

// Returns null on failure. Each early return lets the view's destructor undo the steps done so
// far, which is why the destructor tests context_, window_ and ownsVideo_ separately.
std::unique_ptr<GLView> GLView::create(const std::string& title, const WindowPlacement& placement,
                                       const GLContextAttrs& attrs) {
    const int width = placement.width, height = placement.height;
    std::unique_ptr<GLView> view(new GLView);
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    // If the video subsystem is already running, ownsVideo_ is not set here and the destructor
    // does not shut it down.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            kelp::log("GLView: cannot start SDL video (driver %s): %s", wanted ? wanted : "default", SDL_GetError());
            return nullptr;
        }
        view->ownsVideo_ = true;
    }
    setAttributes(attrs);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    // Both coordinates must be present and reachable; otherwise the centred default stands for
    // both axes.
    if (placement.x && placement.y && positionOnSomeDisplay(*placement.x, *placement.y, width)) {
        x = *placement.x;
        y = *placement.y;
    }
    view->window_ = SDL_CreateWindow(title.c_str(), x, y, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!view->window_) {
        kelp::log("GLView: cannot open a %dx%d window with a GLES 2 context (driver %s): %s", width, height,
                  SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none", SDL_GetError());
        return nullptr;
    }
    view->context_ = SDL_GL_CreateContext(view->window_);
    if (!view->context_) {
        kelp::log("GLView: cannot create the GLES 2 context (driver %s): %s",
                  SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none", SDL_GetError());
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(view->window_, view->context_) != 0) {
        kelp::log("GLView: cannot make the GL context current: %s", SDL_GetError());
        return nullptr;
    }
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // An OpenGL ES context starts its version string with this prefix, while a desktop OpenGL
    // context starts with the number, so a driver that ignored the requested profile is caught
    // here.
    if (!version || std::strncmp(version, "OpenGL ES", 9) != 0) {
        kelp::log("GLView: the context is not OpenGL ES (%s)", version ? version : "no version");
        return nullptr;
    }
    // The main loop paces itself; vsync only where a real display exists.
    view->offscreen_ = std::strcmp(view->getVideoDriver(), "offscreen") == 0;
    SDL_GL_SetSwapInterval(view->offscreen_ ? 0 : 1);
    // SDL starts text input with the video subsystem; only text fields want it.
    SDL_StopTextInput();

    // Built only now because compiling shaders needs the context to be current.
    view->renderer_ = std::make_unique<GLRenderer>();
    if (!view->renderer_->isValid()) {
        kelp::log("GLView: the GL renderer could not build its shaders");
        return nullptr;
    }
    // Records the opening geometry, so getPlacement has real values even if the window is
    // minimised before it is ever moved or resized.
    view->rememberWindowedPlacement();
    if (placement.fullscreen) view->setFullscreen(true);
    // setFullscreen updates the size only after a successful change, so this call covers a
    // windowed start and a refused full screen.
    view->updateFrameSize();
    int stencil = 0, depth = 0;
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    Size frame = view->getFrameSize();
    kelp::log("GLView: %s on %s, driver %s, %gx%g pixels, depth %d, stencil %d", version,
              rendererName ? rendererName : "?", view->getVideoDriver(), frame.width, frame.height, depth, stencil);

    GLView* raw = view.get();
    g_current = raw;
    // The hook captures a plain pointer. It stays valid when the unique_ptr is moved, and the
    // destructor removes the hook while this view is still the current one.
    IMEDispatcher::getInstance()->setKeyboardHook([raw](bool show) { raw->setIMEKeyboardState(show); });
    IMEDispatcher::getInstance()->setScreenKeyboardArea([] { return screenKeyboardArea(); });
    return view;
}

GLView::~GLView() {
    // A view that is no longer current leaves the hooks alone, as they then belong to the newer
    // view.
    if (g_current == this) {
        g_current = nullptr;
        IMEDispatcher::getInstance()->setKeyboardHook(nullptr);
        IMEDispatcher::getInstance()->setScreenKeyboardArea(nullptr);
    }
    if (imeOpen_) SDL_StopTextInput();
    if (context_) {
        // The renderer's GL objects can only be deleted in their own context, so it is made
        // current before the renderer goes. The director is switched to its null renderer first,
        // so that it does not keep a dangling pointer.
        SDL_GL_MakeCurrent(window_, context_);
        Director* director = Director::getInstance();
        if (director->getRenderer() == renderer_.get()) director->setRenderer(nullptr);
        renderer_.reset();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const char* GLView::getVideoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "none";
}

Size GLView::getFrameSize() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return Size(float(w), float(h));
}

void GLView::setWindowSize(int width, int height) {
    if (!window_) return;
    SDL_SetWindowSize(window_, width, height);
    updateFrameSize();
}

// Returns whether the window is in the wanted state: true when nothing had to change, false
// without a window or when SDL refuses.
bool GLView::setFullscreen(bool on) {
    if (!window_ || on == fullscreen_) return window_ != nullptr;
    // Has to come before the switch, because rememberWindowedPlacement does nothing once
    // fullscreen_ is set.
    if (on) rememberWindowedPlacement();
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        kelp::log("GLView: cannot %s full screen: %s", on ? "enter" : "leave", SDL_GetError());
        return false;
    }
    // Set before the resulting size events are polled, so their handler does not store the
    // full-screen size as the windowed one.
    fullscreen_ = on;
    if (!on) {
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
        if (windowed_.x && windowed_.y) SDL_SetWindowPosition(window_, *windowed_.x, *windowed_.y);
    }
    updateFrameSize();
    return true;
}

// Skips full screen and minimised states, whose geometry would overwrite the one to return to.
void GLView::rememberWindowedPlacement() {
    if (!window_ || fullscreen_) return;
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w <= 0 || h <= 0 || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return;
    SDL_GetWindowPosition(window_, &x, &y);
    windowed_.width = w;
    windowed_.height = h;
    windowed_.x = x;
    windowed_.y = y;
}

// Prefers the live geometry and falls back to windowed_ when the window is full screen, minimised
// or reports no size. The full-screen flag is stored beside the windowed size, so a later run can
// restore both.
WindowPlacement GLView::getPlacement() const {
    WindowPlacement p = windowed_;
    if (window_ && !fullscreen_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) {
        int w = 0, h = 0, x = 0, y = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GetWindowPosition(window_, &x, &y);
        if (w > 0 && h > 0) {
            p.width = w;
            p.height = h;
            p.x = x;
            p.y = y;
        }
    }
    p.fullscreen = fullscreen_;
    return p;
}

void GLView::setDesignResolutionSize(float width, float height) {
    Director* director = Director::getInstance();
    director->setDesignResolutionSize(width, height);
    updateFrameSize();
}

void GLView::updateFrameSize() {
    Size frame = getFrameSize();
    if (frame.width <= 0 || frame.height <= 0) return; // minimised: keep the last size
    // The renderer and the director get the same pixel size in one place, so the framebuffer size
    // and the projection do not drift apart.
    if (renderer_) renderer_->setFramebufferSize(int(frame.width), int(frame.height));
    Director::getInstance()->setFrameSize(frame.width, frame.height);
}

// With a 960 x 540 window, a 1920 x 1080 drawable and a 960-wide design, mouse point (480, 135)
// becomes pixel (960, 270) and then design point (480, 405). Without a window the factors stay at
// 1.
Vec2 GLView::windowToDesign(float x, float y) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    if (window_) {
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
    }
    // Mouse positions come in window points; the frame is in drawable pixels.
    float sx = ww > 0 ? float(dw) / float(ww) : 1.0f;
    float sy = wh > 0 ? float(dh) / float(wh) : 1.0f;
    return Director::getInstance()->convertToGL(Vec2(x * sx, y * sy));
}

// Minimising can bring several events, such as focus lost and minimised; the flag turns them into
// one notification. A held touch is cancelled before the callback, so it is not left down while
// away. onBackground_ replaces the application's method and does not add to it.
void GLView::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    input_.touchCancel();
    if (onBackground_)
        onBackground_();
    else if (Application* app = Application::getInstance())
        app->applicationDidEnterBackground();
}

void GLView::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    if (onForeground_)
        onForeground_();
    else if (Application* app = Application::getInstance())
        app->applicationWillEnterForeground();
}

Rect GLView::screenKeyboardArea() {
    const char* forced = std::getenv("KELP_SCREEN_KEYBOARD");
    const bool screen = SDL_HasScreenKeyboardSupport() == SDL_TRUE || (forced && std::strcmp(forced, "1") == 0);
    if (!screen) return Rect();
    // SDL does not report the keyboard's size; a landscape phone keyboard
    // takes about the lower half of the screen.
    const Size visible = Director::getInstance()->getVisibleSize();
    // The design origin is at the bottom left, so a visible size of 960 x 540 gives the area (0,
    // 0, 960, 270).
    return Rect(0.0f, 0.0f, visible.width, visible.height * 0.5f);
}

// imeOpen_ mirrors SDL's text input state, which create switched off, and handleEvent uses it to
// decide whether text events count.
void GLView::setIMEKeyboardState(bool open) {
    if (open == imeOpen_) return;
    imeOpen_ = open;
    if (open)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// Empties the whole queue even after a close request, so later events in the same batch are still
// handled.
bool GLView::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    return !closeRequested_;
}

// Blocks for up to ms milliseconds for the first event, then drains the rest without waiting. A
// timeout is not an error and returns true unless closing was requested.
bool GLView::waitEvents(int ms) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms)) {
        handleEvent(e);
        while (SDL_PollEvent(&e)) handleEvent(e);
    }
    return !closeRequested_;
}

void GLView::handleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: closeRequested_ = true; break;
    case SDL_APP_WILLENTERBACKGROUND: enterBackground(); break;
    case SDL_APP_DIDENTERFOREGROUND: enterForeground(); break;
    case SDL_WINDOWEVENT:
        // SDL's queue is shared by all its windows, so window events meant for another one are
        // ignored.
        if (window_ && e.window.windowID != SDL_GetWindowID(window_)) break;
        switch (e.window.event) {
        // SDL can send both events for one resize. Handling both is harmless, because each pass
        // reads the current size again.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            updateFrameSize();
            rememberWindowedPlacement();
            break;
        case SDL_WINDOWEVENT_MOVED: rememberWindowedPlacement(); break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: // the browser's hidden tab
            enterBackground();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A bot or a scripted run does not wait for a player to click back.
            if (keepsRunningWithoutFocus_)
                input_.touchCancel();
            else
                enterBackground();
            break;
        // These often arrive together; enterForeground ignores them unless the view is in the
        // background.
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_FOCUS_GAINED: enterForeground(); break;
        case SDL_WINDOWEVENT_LEAVE: input_.touchCancel(); break;
        case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
        default: break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) input_.touchDown(windowToDesign(float(e.button.x), float(e.button.y)));
        break;
    case SDL_MOUSEMOTION:
        // Movement without a pressed button is dropped, since a touch has no hover.
        if (input_.isTouchDown()) input_.touchMove(windowToDesign(float(e.motion.x), float(e.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) input_.touchUp(windowToDesign(float(e.button.x), float(e.button.y)));
        break;
    case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        // The position comes from the mouse state, because the event's own x and y are scroll
        // amounts. Purely sideways scrolling has y = 0 and sends nothing.
        SDL_GetMouseState(&mx, &my);
        float lines = static_cast<float>(e.wheel.y);
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) lines = -lines;
        if (lines != 0.0f) input_.wheel(windowToDesign(float(mx), float(my)), lines);
        break;
    }
    case SDL_KEYDOWN: {
        SDL_Keycode key = e.key.keysym.sym;
        // SDL does not deliver Backspace and Enter as text input, so an open text field gets them
        // from here. They still go on as ordinary key presses below.
        if (imeOpen_) {
            // Held backspace repeats in a text field, as everywhere else.
            if (key == SDLK_BACKSPACE)
                IMEDispatcher::getInstance()->dispatchDeleteBackward();
            else if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && !e.key.repeat)
                IMEDispatcher::getInstance()->dispatchInsertText("\n", 1);
        }
        // Placed after the text field part, so a held Backspace keeps deleting while key listeners
        // see only one press.
        if (e.key.repeat) break;
        // F11 is not used up by the toggle: mapKey also passes it on as a key press.
        if (key == SDLK_F11) setFullscreen(!fullscreen_);
        // Escape doubles as the back key, so both codes are sent. The key-up branch must release
        // the same pair, or one of them would stay pressed.
        if (key == SDLK_ESCAPE) {
            input_.keyDown(KeyCode::KEY_BACK);
            input_.keyDown(KeyCode::KEY_ESCAPE);
        } else if (KeyCode code = mapKey(key); code != KeyCode::KEY_NONE) {
            input_.keyDown(code);
        }
        break;
    }
    case SDL_KEYUP: {
        SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_ESCAPE) {
            input_.keyUp(KeyCode::KEY_BACK);
            input_.keyUp(KeyCode::KEY_ESCAPE);
        } else if (KeyCode code = mapKey(key); code != KeyCode::KEY_NONE) {
            input_.keyUp(code);
        }
        break;
    }
    case SDL_TEXTINPUT:
        // The text is UTF-8 and strlen counts bytes, so one accented letter can arrive with length
        // 2.
        if (imeOpen_) IMEDispatcher::getInstance()->dispatchInsertText(e.text.text, std::strlen(e.text.text));
        break;
    case SDL_TEXTEDITING:
        if (imeOpen_ && editingHook_) editingHook_(e.edit.text, e.edit.start, e.edit.length);
        break;
    default: break;
    }
}

void GLView::setVSync(bool on) {
    if (!context_) return;
    // Only a failure to switch vsync on is logged; one while switching it off passes silently.
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on) kelp::log("GLView: no vsync: %s", SDL_GetError());
}

bool GLView::makeCurrent() {
    if (!window_ || !context_) return false;
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        kelp::log("GLView: cannot make the GL context current: %s", SDL_GetError());
        return false;
    }
    // Other code may have changed GL state in the meantime, so the renderer's cached state can no
    // longer be relied on.
    if (renderer_) renderer_->resetStateCache();
    return true;
}

void GLView::swapBuffers() {
    if (!window_) return;
    SDL_GL_SwapWindow(window_);
    // A pbuffer's swap is no sync point: a software driver then queues frame
    // after frame and memory grows by the hundreds of megabytes. Wait here.
    if (offscreen_) glFinish();
}

} // namespace kelp
