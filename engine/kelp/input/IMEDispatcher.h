#pragma once
// Text input. A text field attaches itself as the delegate; the window layer
// installs a keyboard hook (SDL_StartTextInput / SDL_StopTextInput) and feeds
// typed text and backspaces in. Attaching and detaching also send the named
// events EVENT_KEYBOARD_SHOWN / EVENT_KEYBOARD_HIDDEN through the director's
// event dispatcher.
//
// An on-screen keyboard (a phone) covers part of the window while it is open.
// The window layer tells the dispatcher which part (setScreenKeyboardArea);
// every live delegate, attached or not, then hears keyboardWillShow /
// keyboardDidShow with that rectangle when the keyboard opens and
// keyboardWillHide / keyboardDidHide when it closes, so a layer can move a
// field out from under it. With a physical keyboard the area is empty and
// none of the four is sent. The two named events carry the same
// IMEKeyboardNotificationInfo as user data.
#include "kelp/math/Geometry.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kelp {

constexpr const char* EVENT_KEYBOARD_SHOWN = "kelp.keyboard.shown";
constexpr const char* EVENT_KEYBOARD_HIDDEN = "kelp.keyboard.hidden";

/// The on-screen keyboard's rectangle in design coordinates before and after
/// the change (the closed keyboard sits just below the window).
struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0.0f; ///< seconds the platform animates the change
};

class IMEDelegate {
public:
    /// Registers with the dispatcher for the keyboard notifications.
    IMEDelegate();
    virtual ~IMEDelegate();
    IMEDelegate(const IMEDelegate&) = delete;
    IMEDelegate& operator=(const IMEDelegate&) = delete;

    virtual bool canAttachWithIME() { return true; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return true; }
    virtual void didDetachWithIME() {}
    /// UTF-8 text typed (may be several characters; "\n" for Enter).
    virtual void insertText(const char* text, size_t length) {
        (void)text;
        (void)length;
    }
    virtual void deleteBackward() {}
    virtual const std::string& getContentText() const;

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) { (void)info; }
};

class IMEDispatcher {
public:
    static IMEDispatcher* getInstance();

    /// Detaches the current delegate (if any) first. False when refused.
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);
    /// Forgets a dying delegate without calling it.
    void removeDelegate(IMEDelegate* delegate);
    IMEDelegate* getAttachedDelegate() const { return attached_; }
    bool isAnyDelegateAttached() const { return attached_ != nullptr; }

    void dispatchInsertText(const char* text, size_t length);
    void dispatchDeleteBackward();

    /// Called with true when a delegate attaches, false when it detaches.
    void setKeyboardHook(std::function<void(bool show)> hook) { hook_ = std::move(hook); }
    /// What an opening on-screen keyboard covers, in design coordinates; an
    /// empty rectangle (or no function) means typing needs no screen space.
    void setScreenKeyboardArea(std::function<Rect()> area) { area_ = std::move(area); }
    /// The open on-screen keyboard's rectangle; empty while none is open.
    const Rect& getKeyboardRect() const { return keyboard_; }

    /// Sends the notifications to every live delegate (the window layer calls
    /// these through attach and detach; a platform that learns of the
    /// keyboard on its own may call them directly).
    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

private:
    friend class IMEDelegate;
    IMEDispatcher() = default;
    void addDelegate(IMEDelegate* delegate);
    void showScreenKeyboard();
    void hideScreenKeyboard();
    void notify(IMEKeyboardNotificationInfo& info, void (IMEDelegate::*step)(IMEKeyboardNotificationInfo&));

    IMEDelegate* attached_ = nullptr;
    std::function<void(bool)> hook_;
    std::function<Rect()> area_;
    Rect keyboard_;
    std::vector<IMEDelegate*> delegates_;
};

} // namespace kelp
