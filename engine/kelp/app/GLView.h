#pragma once
// The window: an SDL2 window with an OpenGL ES 2 context and the GL
// renderer that draws into it, plus the translation of SDL's events into
// the engine's input.
//
// Headless runs use SDL's "offscreen" video driver: the same window and
// context code, backed by an EGL pbuffer on Mesa, no display server needed.
//
// Input: the left mouse button is touch 0 in design coordinates (down =
// began, motion while held = moved, up = ended; cancelled when the window
// loses focus or the mouse mid-press). Escape is reported as KEY_BACK and
// then as KEY_ESCAPE. SDL text input goes to the IMEDispatcher while a text
// field holds the input method.
//
// Window events: minimised, hidden (the browser's hidden tab) or focus lost ->
// the application enters the background; restored, shown or focus gained ->
// it returns (each reported once per change). An unattended run (headless, a
// bot playing) keeps running when the focus goes. The close button asks the
// main loop to quit. F11 toggles between the window and the full screen (the
// key also reaches the game).
#include "kelp/app/InputRouter.h"
#include "kelp/app/WindowPlacement.h"
#include "kelp/math/MathUtil.h"
#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace kelp {

class GLRenderer;

/// Bits per channel of the framebuffer the game asks for.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

class GLView {
public:
    /// Opens the window (resizable, size in window points) and its GLES 2.0
    /// context. Null with a log line naming SDL's error when that fails.
    static std::unique_ptr<GLView> create(const std::string& title, int width, int height,
                                          const GLContextAttrs& attrs = GLContextAttrs());
    /// The same at a placement: its size, its position (centred when unset)
    /// and full screen.
    static std::unique_ptr<GLView> create(const std::string& title, const WindowPlacement& placement,
                                          const GLContextAttrs& attrs = GLContextAttrs());
    /// The open view, or null (no window, e.g. --no-render).
    static GLView* getCurrent();
    ~GLView();
    GLView(const GLView&) = delete;
    GLView& operator=(const GLView&) = delete;

    /// The renderer bound to this view's context (owned by the view).
    GLRenderer* getRenderer() const { return renderer_.get(); }
    SDL_Window* getWindow() const { return window_; }
    const char* getVideoDriver() const;

    /// Drawable size in pixels.
    Size getFrameSize() const;
    /// Resizes the window (points); the frame size follows.
    void setWindowSize(int width, int height);
    /// Full screen at the desktop's resolution, or back to the window's own
    /// size and place. False (logged) when the video driver refuses.
    bool setFullscreen(bool on);
    bool toggleFullscreen() { return setFullscreen(!fullscreen_); }
    bool isFullscreen() const { return fullscreen_; }
    /// The window's size and position as a player left them; while full
    /// screen, the window's own size and place from before, flagged full screen.
    WindowPlacement getPlacement() const;
    /// Unattended runs keep running without the focus (minimising still
    /// pauses a windowed run).
    void setKeepsRunningWithoutFocus(bool on) { keepsRunningWithoutFocus_ = on; }
    bool keepsRunningWithoutFocus() const { return keepsRunningWithoutFocus_; }
    /// Design resolution with the fixed-width policy, forwarded to the
    /// director; the visible height follows the window's aspect ratio.
    void setDesignResolutionSize(float width, float height);
    /// Window point (origin top left) to design point.
    Vec2 windowToDesign(float x, float y) const;

    /// Handles every pending SDL event. Returns false once a quit was asked.
    bool pollEvents();
    /// Waits up to `ms` for an event, then handles what arrived (background).
    bool waitEvents(int ms);
    /// Handles one event (tests feed synthetic ones).
    void handleEvent(const SDL_Event& event);
    void swapBuffers();
    /// Waits for the display's refresh on swap (on by default with a real
    /// display; fixed-dt runs turn it off to run as fast as possible).
    void setVSync(bool on);
    /// Makes this view's context current again (after another view was used).
    bool makeCurrent();
    bool isCloseRequested() const { return closeRequested_; }
    void requestClose() { closeRequested_ = true; }
    bool isInBackground() const { return inBackground_; }

    /// Starts or stops SDL text input (the input method). Installed as the
    /// IMEDispatcher's keyboard hook while the view lives.
    void setIMEKeyboardState(bool open);
    bool isIMEOpen() const { return imeOpen_; }
    /// What an on-screen keyboard covers when it opens (design coordinates):
    /// the lower half of the window where SDL has a screen keyboard (a phone)
    /// or the environment sets KELP_SCREEN_KEYBOARD=1 (to see the layout on a
    /// desktop), else empty. Installed as the IMEDispatcher's keyboard area.
    static Rect screenKeyboardArea();
    /// Composition text of the input method (SDL_TEXTEDITING): text, cursor, selection length.
    void setTextEditingHook(std::function<void(const std::string& text, int start, int length)> hook) {
        editingHook_ = std::move(hook);
    }

    /// Called on background and foreground changes; default: the Application's call-backs.
    void setLifecycleHooks(std::function<void()> background, std::function<void()> foreground) {
        onBackground_ = std::move(background);
        onForeground_ = std::move(foreground);
    }

    InputRouter& getInputRouter() { return input_; }

private:
    GLView() = default;
    void updateFrameSize();
    void rememberWindowedPlacement();
    void enterBackground();
    void enterForeground();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr; // SDL_GLContext
    std::unique_ptr<GLRenderer> renderer_;
    InputRouter input_;
    bool closeRequested_ = false;
    bool inBackground_ = false;
    bool imeOpen_ = false;
    bool ownsVideo_ = false;
    bool offscreen_ = false;
    bool fullscreen_ = false;
    bool keepsRunningWithoutFocus_ = false;
    WindowPlacement windowed_; ///< the window's own size and place, kept while full screen
    std::function<void(const std::string&, int, int)> editingHook_;
    std::function<void()> onBackground_, onForeground_;
};

} // namespace kelp
