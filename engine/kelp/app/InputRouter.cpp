/*
 * Turns calls for one mouse touch, the wheel and keys into events on the director's dispatcher.
 * The touch calls share a down flag and a last point, both updated before the dispatch, so a
 * listener that calls back in sees the new state.
 */
#include "kelp/app/InputRouter.h"

#include "kelp/app/Director.h"
#include "kelp/input/EventDispatcher.h"

namespace kelp {

namespace {
// Looked up on each call; when it yields null the event is dropped, yet the touch state still
// changes.
EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
} // namespace

void InputRouter::touchDown(const Vec2& p) {
    if (down_) return;
    down_ = true;
    last_ = p;
    if (auto* d = dispatcher()) d->dispatchTouchBegan(kMouseTouchId, p);
}

void InputRouter::touchMove(const Vec2& p) {
    // A move to the same point sends nothing.
    if (!down_ || p == last_) return;
    last_ = p;
    if (auto* d = dispatcher()) d->dispatchTouchMoved(kMouseTouchId, p);
}

void InputRouter::touchUp(const Vec2& p) {
    if (!down_) return;
    down_ = false;
    last_ = p;
    if (auto* d = dispatcher()) d->dispatchTouchEnded(kMouseTouchId, p);
}

void InputRouter::wheel(const Vec2& p, float lines) {
    // Lives on this stack frame, so the pointer sent below dangles once wheel returns.
    MouseWheel w{p, lines};
    if (auto* d = dispatcher()) d->dispatchCustomEvent(kMouseWheelEvent, &w);
}

void InputRouter::touchCancel() {
    if (!down_) return;
    down_ = false;
    if (auto* d = dispatcher()) d->dispatchTouchCancelled(kMouseTouchId, last_);
}

void InputRouter::keyDown(KeyCode code) {
    if (auto* d = dispatcher()) d->dispatchKeyPressed(code);
}

void InputRouter::keyUp(KeyCode code) {
    if (auto* d = dispatcher()) d->dispatchKeyReleased(code);
}

void InputRouter::pressBack() {
    keyDown(KeyCode::KEY_BACK);
    keyUp(KeyCode::KEY_BACK);
}

} // namespace kelp
