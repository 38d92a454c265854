#pragma once
// A one-field text input drawn as a system-font label. Shows the placeholder
// (in its own colour) while empty. attachWithIME() makes it the input
// method's delegate: the window layer starts text input and typed text and
// backspaces arrive here (input/IMEDispatcher.h); the dispatcher posts
// EVENT_KEYBOARD_SHOWN / EVENT_KEYBOARD_HIDDEN as the field attaches and
// detaches. Enter ("\n") detaches. A field leaving the scene detaches.
//
// Text is UTF-8; deleteBackward removes one whole code point; the optional
// maximum length counts code points.
#include "kelp/input/IMEDispatcher.h"
#include "kelp/ui/Label.h"

namespace kelp {

class TextFieldTTF;

/// Hooks of a text field; each returns true to refuse the step.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* sender) {
        (void)sender;
        return false;
    }
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* sender) {
        (void)sender;
        return false;
    }
    virtual bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t length) {
        (void)sender;
        (void)text;
        (void)length;
        return false;
    }
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deleted, size_t length) {
        (void)sender;
        (void)deleted;
        (void)length;
        return false;
    }
};

class TextFieldTTF : public Label, public IMEDelegate {
public:
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                  TextHAlignment alignment, const std::string& fontName,
                                                  float fontSize);
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                  float fontSize);
    ~TextFieldTTF() override;

    /// Opens the input method for this field; false when refused.
    virtual bool attachWithIME();
    virtual bool detachWithIME();
    bool isAttachedWithIME() const;

    /// The typed text (not the placeholder).
    void setString(const std::string& text) override;
    const std::string& getString() const override { return input_; }
    /// Code points typed.
    size_t getCharCount() const { return utf8::length(input_); }

    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setColorSpaceHolder(const Color3B& color) { setColorSpaceHolder(Color4B(color, 255)); }
    void setColorSpaceHolder(const Color4B& color);
    const Color4B& getColorSpaceHolder() const { return placeholderColor_; }
    /// The colour of typed text.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return inputColor_; }
    /// Shows a '*' per character.
    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const { return secure_; }
    /// 0: no limit.
    void setMaxLength(size_t codePoints) { maxLength_ = codePoints; }
    size_t getMaxLength() const { return maxLength_; }

    void setDelegate(TextFieldDelegate* d) { delegate_ = d; }
    TextFieldDelegate* getDelegate() const { return delegate_; }

    void onExit() override;

    // IMEDelegate
    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void insertText(const char* text, size_t length) override;
    void deleteBackward() override;
    const std::string& getContentText() const override { return input_; }

protected:
    bool initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextHAlignment alignment,
                             const std::string& fontName, float fontSize);
    void refresh();

    std::string input_;
    std::string placeholder_;
    Color4B placeholderColor_ = Color4B(127, 127, 127, 255);
    Color4B inputColor_ = Color4B::WHITE;
    bool secure_ = false;
    size_t maxLength_ = 0;
    TextFieldDelegate* delegate_ = nullptr;
};

} // namespace kelp
