/*
 * Implements touch position tracking, key names, listener creation and cloning, and the text-input
 * dispatcher. Listeners come out of their factories autoreleased and unregistered, ready to be
 * handed to the event dispatcher. IME delegates enrol themselves on construction and leave on
 * destruction, while at most one of them is attached and receives typed text. Attaching or
 * detaching runs the delegate's callback, then the keyboard hook, then the on-screen keyboard
 * notifications, and last the named event. The stored keyboard rectangle doubles as the
 * open/closed state: an empty one means closed.
 */
#include "kelp/input/EventListener.h"
#include "kelp/input/IMEDispatcher.h"
#include "kelp/input/KeyCode.h"
#include "kelp/input/Touch.h"

#include "kelp/app/Director.h"
#include "kelp/input/EventDispatcher.h"

namespace kelp {

// The first call sets all three points alike, so the delta starts at zero. Later calls shift the
// current location into the previous one: (10, 10) then (15, 12) gives a delta of (5, 2), with the
// start still at (10, 10).
void Touch::setTouchInfo(int id, const Vec2& location) {
    id_ = id;
    if (!started_) {
        started_ = true;
        start_ = previous_ = location_ = location;
        return;
    }
    previous_ = location_;
    location_ = location;
}

const char* keyCodeName(KeyCode code) {
    // Indexed by the enum's numeric value, so the order must match KeyCode exactly: KEY_ENTER is 4
    // and picks the fifth entry. A key added to the enum needs its name at the same position here.
    static const char* const names[] = {
        "KEY_NONE",      "KEY_BACK",    "KEY_MENU",       "KEY_ESCAPE",      "KEY_ENTER",    "KEY_SPACE",
        "KEY_BACKSPACE", "KEY_TAB",     "KEY_DELETE",     "KEY_INSERT",      "KEY_HOME",     "KEY_END",
        "KEY_PG_UP",     "KEY_PG_DOWN", "KEY_LEFT_ARROW", "KEY_RIGHT_ARROW", "KEY_UP_ARROW", "KEY_DOWN_ARROW",
        "KEY_SHIFT",     "KEY_CTRL",    "KEY_ALT",        "KEY_F1",          "KEY_F2",       "KEY_F3",
        "KEY_F4",        "KEY_F5",      "KEY_F6",         "KEY_F7",          "KEY_F8",       "KEY_F9",
        "KEY_F10",       "KEY_F11",     "KEY_F12",        "KEY_0",           "KEY_1",        "KEY_2",
        "KEY_3",         "KEY_4",       "KEY_5",          "KEY_6",           "KEY_7",        "KEY_8",
        "KEY_9",         "KEY_A",       "KEY_B",          "KEY_C",           "KEY_D",        "KEY_E",
        "KEY_F",         "KEY_G",       "KEY_H",          "KEY_I",           "KEY_J",        "KEY_K",
        "KEY_L",         "KEY_M",       "KEY_N",          "KEY_O",           "KEY_P",        "KEY_Q",
        "KEY_R",         "KEY_S",       "KEY_T",          "KEY_U",           "KEY_V",        "KEY_W",
        "KEY_X",         "KEY_Y",       "KEY_Z",          "KEY_MINUS",       "KEY_EQUAL",    "KEY_COMMA",
        "KEY_PERIOD",    "KEY_SLASH"};
    // The unsigned cast turns a negative code into a huge index, so a single bound check catches
    // both ends.
    size_t i = static_cast<size_t>(code);
    return i < sizeof(names) / sizeof(names[0]) ? names[i] : "KEY_UNKNOWN";
}

// --- Listeners ------------------------------------------------------------------

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    // The caller holds no reference of its own; registering the listener or retaining it keeps it
    // alive.
    l->autorelease();
    return l;
}

// Copies callbacks and settings but not the registration, node, priority or pause state, so the
// clone has to be registered separately. Pointers captured by the callbacks are shared with the
// original.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    EventListenerTouchOneByOne* l = create();
    l->onTouchBegan = onTouchBegan;
    l->onTouchMoved = onTouchMoved;
    l->onTouchEnded = onTouchEnded;
    l->onTouchCancelled = onTouchCancelled;
    l->swallow_ = swallow_;
    l->enabled_ = enabled_;
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::clone() const {
    EventListenerKeyboard* l = create();
    l->onKeyPressed = onKeyPressed;
    l->onKeyReleased = onKeyReleased;
    l->enabled_ = enabled_;
    return l;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* l = new EventListenerCustom();
    l->eventName_ = eventName;
    l->onEvent = callback;
    l->autorelease();
    return l;
}

EventListenerCustom* EventListenerCustom::clone() const {
    EventListenerCustom* l = create(eventName_, onEvent);
    l->enabled_ = enabled_;
    return l;
}

// --- Text input ---------------------------------------------------------------------

namespace {
// Gives the default getContentText() something to return by reference that outlives the call.
const std::string kEmpty;
}

IMEDelegate::IMEDelegate() { IMEDispatcher::getInstance()->addDelegate(this); }

IMEDelegate::~IMEDelegate() { IMEDispatcher::getInstance()->removeDelegate(this); }

const std::string& IMEDelegate::getContentText() const { return kEmpty; }

IMEDispatcher* IMEDispatcher::getInstance() {
    // Allocated once and never deleted, so delegates destroyed during program exit can still
    // unregister.
    static IMEDispatcher* instance = new IMEDispatcher();
    return instance;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) { delegates_.push_back(delegate); }

// Returns true at once, with no callbacks or events, if the delegate is already attached. Either
// side can refuse, and a refusal leaves the current attachment as it was.
bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate) return false;
    if (attached_ == delegate) return true;
    if (!delegate->canAttachWithIME()) return false;
    if (attached_) {
        IMEDelegate* old = attached_;
        if (!old->canDetachWithIME()) return false;
        // Cleared before the callback so that the old delegate already sees itself as detached.
        // The hook gets no false here, as the keyboard stays in use for the new delegate.
        attached_ = nullptr;
        old->didDetachWithIME();
    }
    attached_ = delegate;
    delegate->didAttachWithIME();
    if (hook_) hook_(true);
    // When focus moves between two fields the on-screen keyboard is already open, so the show
    // notifications are not repeated; the named event below is still sent.
    if (keyboard_.size.width <= 0.0f || keyboard_.size.height <= 0.0f) showScreenKeyboard();
    IMEKeyboardNotificationInfo info;
    info.end = keyboard_;
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_KEYBOARD_SHOWN, &info);
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || attached_ != delegate) return false;
    if (!delegate->canDetachWithIME()) return false;
    attached_ = nullptr;
    delegate->didDetachWithIME();
    if (hook_) hook_(false);
    IMEKeyboardNotificationInfo info;
    // Must be read before hideScreenKeyboard() empties the rectangle.
    info.begin = keyboard_;
    hideScreenKeyboard();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_KEYBOARD_HIDDEN, &info);
    return true;
}

// Runs from the base destructor, when the derived part is already gone. Erasing the entry first
// keeps the hide notifications below from reaching the dying delegate; the others still hear them.
// No named event is sent on this path.
void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    for (auto it = delegates_.begin(); it != delegates_.end(); ++it) {
        if (*it == delegate) {
            delegates_.erase(it);
            break;
        }
    }
    if (attached_ != delegate) return;
    attached_ = nullptr;
    if (hook_) hook_(false);
    hideScreenKeyboard();
}

void IMEDispatcher::showScreenKeyboard() {
    const Rect area = area_ ? area_() : Rect();
    if (area.size.width <= 0.0f || area.size.height <= 0.0f) return;
    IMEKeyboardNotificationInfo info;
    // With y up, subtracting the height puts the start just below the final place: an area at y 0
    // with height 300 slides up from y -300.
    info.begin = Rect(area.origin.x, area.origin.y - area.size.height, area.size.width, area.size.height);
    info.end = area;
    info.duration = 0.25f;
    dispatchKeyboardWillShow(info);
    // Stored between the two notifications, so getKeyboardRect() is still empty during
    // keyboardWillShow and holds the new area during keyboardDidShow.
    keyboard_ = area;
    dispatchKeyboardDidShow(info);
}

void IMEDispatcher::hideScreenKeyboard() {
    // Nothing to announce unless an on-screen keyboard was opened, as with a physical keyboard.
    if (keyboard_.size.width <= 0.0f || keyboard_.size.height <= 0.0f) return;
    IMEKeyboardNotificationInfo info;
    info.begin = keyboard_;
    info.end = Rect(keyboard_.origin.x, keyboard_.origin.y - keyboard_.size.height, keyboard_.size.width,
                    keyboard_.size.height);
    info.duration = 0.25f;
    dispatchKeyboardWillHide(info);
    // Mirrors the opening: the rectangle is still readable during keyboardWillHide and empty by
    // keyboardDidHide.
    keyboard_ = Rect();
    dispatchKeyboardDidHide(info);
}

void IMEDispatcher::notify(IMEKeyboardNotificationInfo& info, void (IMEDelegate::*step)(IMEKeyboardNotificationInfo&)) {
    // A delegate may go away (or make another) while it is told.
    const std::vector<IMEDelegate*> snapshot = delegates_;
    // Walks the copy but checks each entry against the current list before the call, so one
    // destroyed by an earlier callback is skipped. One created meanwhile is not in the copy and
    // first hears the next notification.
    for (IMEDelegate* d : snapshot) {
        bool live = false;
        for (IMEDelegate* x : delegates_) live = live || x == d;
        if (live) (d->*step)(info);
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
    notify(info, &IMEDelegate::keyboardWillShow);
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
    notify(info, &IMEDelegate::keyboardDidShow);
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
    notify(info, &IMEDelegate::keyboardWillHide);
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
    notify(info, &IMEDelegate::keyboardDidHide);
}

// Text is dropped when no delegate is attached, and a null or zero-length string never reaches the
// delegate.
void IMEDispatcher::dispatchInsertText(const char* text, size_t length) {
    if (attached_ && text && length) attached_->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (attached_) attached_->deleteBackward();
}

} // namespace kelp
