#pragma once
// The one path input takes into the engine: the window's mouse and keys and
// the command line's scripted taps both come through here, so a scripted run
// exercises exactly what a player's clicks do. The mouse is a single touch
// with id 0; points are in design coordinates.
#include "kelp/input/KeyCode.h"
#include "kelp/math/Vec2.h"

namespace kelp {

/// The user data of the named event kMouseWheelEvent.
struct MouseWheel {
    Vec2 location; ///< design point under the mouse
    float lines;   ///< positive: turned away from the user (scroll up)
};
constexpr const char* kMouseWheelEvent = "kelp.mouse.wheel";

class InputRouter {
public:
    static constexpr int kMouseTouchId = 0;

    /// Began; ignored while the touch is already down.
    void touchDown(const Vec2& designPoint);
    /// Moved; ignored while up.
    void touchMove(const Vec2& designPoint);
    /// Ended; ignored while up.
    void touchUp(const Vec2& designPoint);
    /// Cancelled at the last known point; ignored while up.
    void touchCancel();
    bool isTouchDown() const { return down_; }
    /// The mouse wheel turned by `lines` (positive: away from the user) over
    /// `designPoint`: the named event kMouseWheelEvent with a MouseWheel.
    void wheel(const Vec2& designPoint, float lines);
    const Vec2& lastPoint() const { return last_; }

    void keyDown(KeyCode code);
    void keyUp(KeyCode code);
    /// A full press of the Back key (down then up).
    void pressBack();

private:
    bool down_ = false;
    Vec2 last_;
};

} // namespace kelp
