#pragma once
// Text input. A text field attaches itself as the delegate; the window layer
// installs a keyboard hook (SDL_StartTextInput / SDL_StopTextInput) and feeds
// typed text and backspaces in. Attaching and detaching also send the named
// events EVENT_KEYBOARD_SHOWN / EVENT_KEYBOARD_HIDDEN through the director's
// event dispatcher.
#include <cstddef>
#include <functional>
#include <string>

namespace kelp {

constexpr const char* EVENT_KEYBOARD_SHOWN = "kelp.keyboard.shown";
constexpr const char* EVENT_KEYBOARD_HIDDEN = "kelp.keyboard.hidden";

class IMEDelegate {
public:
    virtual ~IMEDelegate();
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

private:
    IMEDispatcher() = default;
    IMEDelegate* attached_ = nullptr;
    std::function<void(bool)> hook_;
};

} // namespace kelp
