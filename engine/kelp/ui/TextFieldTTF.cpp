/*
 * Keeps the typed text in input_ and shows it through the label it derives from: refresh() chooses
 * between placeholder, plain text and asterisks. The setters here and the two editing calls change
 * a member first and then refresh, so the label's own string is only output. Edits from the input
 * method pass insertText or deleteBackward, where the delegate can refuse them before input_
 * changes; setString does not ask it. Whether the field is attached is read from the
 * IMEDispatcher, with no flag kept here.
 */
#include "kelp/ui/TextFieldTTF.h"
#include "kelp/base/Log.h"

namespace kelp {

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                     TextHAlignment alignment, const std::string& fontName,
                                                     float fontSize) {
    auto* f = new TextFieldTTF();
    if (f->initWithPlaceHolder(placeholder, dimensions, alignment, fontName, fontSize)) {
        f->autorelease();
        return f;
    }
    delete f;
    return nullptr;
}

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                     float fontSize) {
    return textFieldWithPlaceHolder(placeholder, Size::ZERO, TextHAlignment::LEFT, fontName, fontSize);
}

TextFieldTTF::~TextFieldTTF() = default; // IMEDelegate's destructor leaves the dispatcher

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextHAlignment alignment,
                                       const std::string& fontName, float fontSize) {
    placeholder_ = placeholder;
    // A box of fixed size centres its line vertically, as a one-line field should.
    TextVAlignment v = dimensions.height > 0 ? TextVAlignment::CENTER : TextVAlignment::TOP;
    if (!initWithSystemFont(placeholder, fontName, fontSize, dimensions, alignment, v)) return false;
    // input_ is still empty here, so this applies the placeholder colour to the new label.
    refresh();
    return true;
}

void TextFieldTTF::refresh() {
    if (input_.empty()) {
        // The Label:: prefix matters here: this class's own setString and setTextColor would store
        // the placeholder as typed text and colour, then call refresh again without end.
        Label::setTextColor(placeholderColor_);
        Label::setString(placeholder_);
        return;
    }
    Label::setTextColor(inputColor_);
    // One asterisk per code point, not per byte: a two-byte "é" shows as a single '*'. input_
    // itself stays readable.
    Label::setString(secure_ ? std::string(utf8::length(input_), '*') : input_);
}

void TextFieldTTF::setString(const std::string& text) {
    input_ = text;
    if (maxLength_ > 0) {
        std::u32string cps = utf8::decode(input_);
        // Cutting the decoded form keeps a multi-byte character from being split at the limit.
        if (cps.size() > maxLength_) input_ = utf8::encode(cps.substr(0, maxLength_));
    }
    refresh();
}

void TextFieldTTF::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void TextFieldTTF::setColorSpaceHolder(const Color4B& color) {
    placeholderColor_ = color;
    refresh();
}

void TextFieldTTF::setTextColor(const Color4B& color) {
    inputColor_ = color;
    refresh();
}

void TextFieldTTF::setSecureTextEntry(bool secure) {
    secure_ = secure;
    refresh();
}

bool TextFieldTTF::attachWithIME() { return IMEDispatcher::getInstance()->attachDelegateWithIME(this); }

bool TextFieldTTF::detachWithIME() { return IMEDispatcher::getInstance()->detachDelegateWithIME(this); }

bool TextFieldTTF::isAttachedWithIME() const { return IMEDispatcher::getInstance()->getAttachedDelegate() == this; }

// The hook returns true to refuse, hence the negation; without a delegate the answer is yes.
bool TextFieldTTF::canAttachWithIME() { return !(delegate_ && delegate_->onTextFieldAttachWithIME(this)); }

bool TextFieldTTF::canDetachWithIME() { return !(delegate_ && delegate_->onTextFieldDetachWithIME(this)); }

void TextFieldTTF::insertText(const char* text, size_t length) {
    if (!text || !length) return;
    std::string in(text, length);
    // Only the text before the first newline counts: "ab\ncd" inserts "ab", then acts as Enter,
    // and "cd" is dropped.
    size_t nl = in.find('\n');
    bool enter = nl != std::string::npos;
    if (enter) in.resize(nl);
    if (!in.empty()) {
        if (maxLength_ > 0) {
            size_t have = utf8::length(input_);
            std::u32string cps = utf8::decode(in);
            // Tested first because the subtraction below is unsigned, and setMaxLength can put the
            // limit below the current length. With limit 5 and 3 typed, "wxyz" is cut to "wx".
            if (have >= maxLength_)
                cps.clear();
            else if (cps.size() > maxLength_ - have)
                cps.resize(maxLength_ - have);
            in = utf8::encode(cps);
        }
        if (!in.empty() && !(delegate_ && delegate_->onTextFieldInsertText(this, in.c_str(), in.size()))) {
            input_ += in;
            refresh();
        }
    }
    // Enter closes the keyboard; the delegate may refuse that like any detach.
    if (enter && !(delegate_ && delegate_->onTextFieldInsertText(this, "\n", 1))) detachWithIME();
}

void TextFieldTTF::deleteBackward() {
    if (input_.empty()) return;
    std::string shorter = utf8::dropLast(input_);
    // dropLast returns a prefix, so the bytes after it are the removed character, handed whole to
    // the delegate.
    std::string deleted = input_.substr(shorter.size());
    if (delegate_ && delegate_->onTextFieldDeleteBackward(this, deleted.c_str(), deleted.size())) return;
    input_ = shorter;
    refresh();
}

void TextFieldTTF::onExit() {
    if (isAttachedWithIME()) detachWithIME();
    Label::onExit();
}

} // namespace kelp
