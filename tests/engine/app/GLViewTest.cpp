// The window's translation of SDL events into touches, keys, text and the
// application's background/foreground call-backs, fed with synthetic events.
#include "kelp/app/Director.h"
#include "kelp/app/GLView.h"
#include "engine/gl/GLTestSupport.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/IMEDispatcher.h"
#include "kelp/input/Touch.h"
#include <SDL2/SDL.h>
#include <algorithm>
#include <string>
#include <vector>

using namespace kelp;

namespace {

// Touch and key call-backs go into one list as plain strings, so a test checks both the content
// and the order of everything the view sent with a single vector comparison.
struct Recorder {
    std::vector<std::string> events;
    EventListenerTouchOneByOne* touch = nullptr;
    EventListenerKeyboard* keys = nullptr;

    // The listeners' lambdas capture this, so the recorder has to stay at the same address while
    // they are registered. It is a member of the fixture for that reason, and is attached only
    // after the Director has been reset.
    void attach() {
        auto* d = Director::getInstance()->getEventDispatcher();
        touch = EventListenerTouchOneByOne::create();
        // The true result accepts the touch, so that its later moves, end or cancellation come to
        // this listener too.
        touch->onTouchBegan = [this](Touch* t, Event*) {
            add("began", t);
            return true;
        };
        touch->onTouchMoved = [this](Touch* t, Event*) { add("moved", t); };
        touch->onTouchEnded = [this](Touch* t, Event*) { add("ended", t); };
        touch->onTouchCancelled = [this](Touch* t, Event*) { add("cancelled", t); };
        d->addEventListenerWithFixedPriority(touch, -1);
        keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode c, Event*) { events.push_back(std::string("down ") + keyCodeName(c)); };
        keys->onKeyReleased = [this](KeyCode c, Event*) { events.push_back(std::string("up ") + keyCodeName(c)); };
        d->addEventListenerWithFixedPriority(keys, -1);
    }
    // The id comes first, then the location with one decimal, as in "began 0 100.0,500.0".
    // Expected strings in the tests must use the same format.
    void add(const char* what, Touch* t) {
        char b[96];
        std::snprintf(b, sizeof b, "%s %d %.1f,%.1f", what, t->getID(), t->getLocation().x, t->getLocation().y);
        events.emplace_back(b);
    }
};

// Stands in for a text field. Deletions are only counted and leave the text as it is, so the final
// text shows every insertion and the count shows every backspace.
class TextSink : public IMEDelegate {
public:
    std::string text;
    int deletes = 0;
    // The length decides how much is taken, so the bytes need no terminator.
    void insertText(const char* t, size_t n) override { text.append(t, n); }
    void deleteBackward() override { ++deletes; }
};

class GLViewTest : public ::testing::Test {
protected:
    // The window gets the same size as the design resolution, so one window pixel is one design
    // unit unless a test resizes it. The view is shared between tests, which is why size,
    // resolution and hooks are set anew each time.
    void SetUp() override {
        GLTEST_REQUIRE_CONTEXT();
        view = gltest::sharedView();
        Director::getInstance()->reset();
        view->setWindowSize(960, 540);
        view->setDesignResolutionSize(960, 540);
        view->setLifecycleHooks([this] { lifecycle.push_back("background"); },
                                [this] { lifecycle.push_back("foreground"); });
        rec.attach();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp stopped early, and the context check comes
        // before view is assigned, so view may still be null here.
        if (!view) return;
        view->getInputRouter().touchCancel();
        // The hooks capture this fixture, which is destroyed after the test while the shared view
        // lives on. Clearing them first also keeps the focus event below out of the lifecycle
        // list.
        view->setLifecycleHooks(nullptr, nullptr);
        view->setIMEKeyboardState(false);
        // Leave the view as other suites expect it: in the foreground, 960 x 540.
        windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        view->setWindowSize(960, 540);
        Director::getInstance()->reset();
    }

    uint32_t windowId() const { return SDL_GetWindowID(view->getWindow()); }
    // Positions are window pixels counted from the top left corner, while the touches that come
    // out count y from the bottom.
    void mouse(uint32_t type, int x, int y, uint8_t button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union and the motion and button members lay out their fields differently,
        // so x and y must be written through the member that belongs to the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = windowId();
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = windowId();
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        view->handleEvent(e);
    }
    void windowEvent(uint8_t what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId();
        e.window.event = what;
        view->handleEvent(e);
    }
    // SDL marks the presses it generates for a held key with repeat = 1, and the view treats those
    // differently for text editing and for key listeners.
    void key(uint32_t type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = windowId();
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        view->handleEvent(e);
    }

    GLView* view = nullptr;
    Recorder rec;
    std::vector<std::string> lifecycle;
};

// With a window 540 high, y is turned over: the press at 40 arrives as 540 - 40 = 500, the move to
// 50 as 490 and the release at 60 as 480.
TEST_F(GLViewTest, LeftMouseIsTouchZeroInDesignCoordinates) {
    mouse(SDL_MOUSEMOTION, 5, 5); // not pressed: nothing
    mouse(SDL_MOUSEBUTTONDOWN, 100, 40);
    mouse(SDL_MOUSEMOTION, 110, 50);
    mouse(SDL_MOUSEBUTTONDOWN, 300, 300, SDL_BUTTON_RIGHT); // other buttons are not touches
    mouse(SDL_MOUSEBUTTONUP, 120, 60);
    mouse(SDL_MOUSEMOTION, 130, 70); // released: nothing
    const std::vector<std::string> want = {"began 0 100.0,500.0", "moved 0 110.0,490.0", "ended 0 120.0,480.0"};
    EXPECT_EQ(rec.events, want);
}

// The width sets the scale: 1920 / 960 = 2 pixels per unit, so the visible height becomes 1440 / 2
// = 720. A press at pixel 1920,0 is then 960,720, the top right corner, and a release at 960,1440
// is 480,0 on the bottom edge.
TEST_F(GLViewTest, FixedWidthPolicyScalesPointsWithTheWindow) {
    view->setWindowSize(1920, 1440); // 4:3 at twice the width
    const Size frame = view->getFrameSize();
    // If the window did not take the new size, the numbers below mean nothing, so the test stops
    // here.
    ASSERT_EQ(frame.width, 1920);
    Director* d = Director::getInstance();
    EXPECT_EQ(d->getFrameSize(), Size(1920, 1440));
    EXPECT_EQ(d->getVisibleSize(), Size(960, 720));
    mouse(SDL_MOUSEBUTTONDOWN, 1920, 0);
    mouse(SDL_MOUSEBUTTONUP, 960, 1440);
    const std::vector<std::string> want = {"began 0 960.0,720.0", "ended 0 480.0,0.0"};
    EXPECT_EQ(rec.events, want);
}

// The cancellation carries the last known position, 10,0, and not the 20 of the late release.
// Leaving the window cancels the touch but is no reason to go to the background, so its lifecycle
// list stays empty.
TEST_F(GLViewTest, LosingTheMouseOrFocusMidPressCancelsTheTouch) {
    struct Case {
        const char* name;
        uint8_t event;
        std::vector<std::string> lifecycle;
    };
    const std::vector<Case> cases = {
        {"mouse leaves", SDL_WINDOWEVENT_LEAVE, {}},
        {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, {"background"}},
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, {"background"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.events.clear();
        lifecycle.clear();
        mouse(SDL_MOUSEBUTTONDOWN, 10, 540);
        windowEvent(c.event);
        mouse(SDL_MOUSEBUTTONUP, 20, 540); // already cancelled: no end
        const std::vector<std::string> want = {"began 0 10.0,0.0", "cancelled 0 10.0,0.0"};
        EXPECT_EQ(rec.events, want);
        EXPECT_EQ(lifecycle, c.lifecycle);
        // Brings the view back to the foreground for the next case. Without it the minimised case
        // would start in the background and report no change.
        windowEvent(SDL_WINDOWEVENT_RESTORED);
    }
}

TEST_F(GLViewTest, UnattendedRunsKeepRunningWithoutTheFocus) {
    view->setKeepsRunningWithoutFocus(true);
    mouse(SDL_MOUSEBUTTONDOWN, 10, 540);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(view->isInBackground());
    EXPECT_TRUE(lifecycle.empty());
    // The press is still cancelled: the button may come up in another window.
    const std::vector<std::string> want = {"began 0 10.0,0.0", "cancelled 0 10.0,0.0"};
    EXPECT_EQ(rec.events, want);
    // The view never went to the background, so gaining the focus has nothing to report either.
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(lifecycle.empty());
    // The view is shared and TearDown does not touch this setting, so it has to be put back here.
    view->setKeepsRunningWithoutFocus(false);
}

TEST_F(GLViewTest, F11TogglesTheFullScreenAndBackToTheWindowsOwnSize) {
    // A size other than the 960 x 540 of SetUp, so that falling back to the set-up size would be
    // noticed.
    view->setWindowSize(1000, 600);
    key(SDL_KEYDOWN, SDLK_F11);
    key(SDL_KEYUP, SDLK_F11);
    if (!view->isFullscreen()) GTEST_SKIP() << "this video driver has no full screen";
    WindowPlacement inFull = view->getPlacement();
    EXPECT_TRUE(inFull.fullscreen);
    EXPECT_EQ(inFull.width, 1000); // the window's own size, for the next windowed run
    EXPECT_EQ(inFull.height, 600);
    key(SDL_KEYDOWN, SDLK_F11);
    EXPECT_FALSE(view->isFullscreen());
    WindowPlacement back = view->getPlacement();
    EXPECT_FALSE(back.fullscreen);
    EXPECT_EQ(back.width, 1000);
    EXPECT_EQ(back.height, 600);
    // The game sees the key too.
    EXPECT_NE(std::find(rec.events.begin(), rec.events.end(), "down KEY_F11"), rec.events.end());
}

// Four window events make two changes, because the second of each pair finds the view already in
// that state. The two application events add another two.
TEST_F(GLViewTest, BackgroundAndForegroundAreReportedOncePerChange) {
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED); // already in the background
    EXPECT_TRUE(view->isInBackground());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); // already back
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND; // the phone's own events
    view->handleEvent(e);
    e.type = SDL_APP_DIDENTERFOREGROUND;
    view->handleEvent(e);
    const std::vector<std::string> want = {"background", "foreground", "background", "foreground"};
    EXPECT_EQ(lifecycle, want);
}

// One press of Escape gives two key events, KEY_BACK before KEY_ESCAPE, on the way down and on the
// way up. The repeat adds nothing, and an ordinary key such as A gives one event each way.
TEST_F(GLViewTest, EscapeIsTheBackKeyAndAlsoItself) {
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_ESCAPE, /*repeat*/ true); // held: no second press
    key(SDL_KEYUP, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_a);
    key(SDL_KEYUP, SDLK_a);
    const std::vector<std::string> want = {"down KEY_BACK", "down KEY_ESCAPE", "up KEY_BACK",
                                           "up KEY_ESCAPE", "down KEY_A",      "up KEY_A"};
    EXPECT_EQ(rec.events, want);
}

TEST_F(GLViewTest, CloseButtonAndQuitAskTheLoopToStop) {
    // Shows that the flag starts clear, so the true below comes from the close event.
    EXPECT_FALSE(view->isCloseRequested());
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(view->isCloseRequested());
}

TEST_F(GLViewTest, TextGoesToTheTextFieldOnlyWhileTheInputMethodIsOpen) {
    TextSink sink;
    IMEDispatcher* ime = IMEDispatcher::getInstance();
    ASSERT_TRUE(ime->attachDelegateWithIME(&sink));
    view->setIMEKeyboardState(false); // attaching opened it through the keyboard hook
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    // The accented letter is two bytes in UTF-8, so the text is three bytes long and must arrive
    // whole.
    std::snprintf(t.text.text, sizeof t.text.text, "%s", "h\xc3\xa9");
    view->handleEvent(t); // closed: dropped
    EXPECT_EQ(sink.text, "");

    view->setIMEKeyboardState(true);
    EXPECT_TRUE(view->isIMEOpen());
    view->handleEvent(t);
    key(SDL_KEYDOWN, SDLK_BACKSPACE);
    key(SDL_KEYDOWN, SDLK_BACKSPACE, /*repeat*/ true); // held backspace repeats
    // Return reaches the text field as a newline, the last character of the expected text.
    key(SDL_KEYDOWN, SDLK_RETURN);
    std::string edited;
    // Text still being composed goes to this hook and not to the delegate, so "ni" must not show
    // up in the sink. The lambda refers to a local variable, hence the hook is cleared before the
    // test ends.
    view->setTextEditingHook([&](const std::string& text, int, int) { edited = text; });
    SDL_Event ed{};
    ed.type = SDL_TEXTEDITING;
    std::snprintf(ed.edit.text, sizeof ed.edit.text, "%s", "ni");
    view->handleEvent(ed);
    view->setTextEditingHook(nullptr);
    view->setIMEKeyboardState(false);
    view->handleEvent(t);

    EXPECT_EQ(sink.text, "h\xc3\xa9\n");
    EXPECT_EQ(sink.deletes, 2);
    EXPECT_EQ(edited, "ni");
    // The sink lives on this test's stack, so the dispatcher must let go of it before the function
    // returns.
    ime->removeDelegate(&sink);
}

} // namespace
