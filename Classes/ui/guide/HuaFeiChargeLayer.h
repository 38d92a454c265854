#pragma once
// The phone-credit dialog: the player's phone-credit balance, one exchange
// option, a field for the phone number and the exchange button, which only
// answers with a notice (nothing is exchanged or sent).
//
// The typed number is personal data: it lives only in the field while the
// dialog is open. It is never logged, stored or sent. The field takes digits
// only, at most 11. A tap on the field opens the keyboard, a tap elsewhere
// closes it (KeyboardNotificationLayer); on a phone the dialog moves up when
// the keyboard would cover the field. It follows the window when that
// changes shape.
#include "ui/guide/KeyboardNotificationLayer.h"

#include "kelp/ui/TextFieldTTF.h"

namespace kelp {
class Label;
class LayerColor;
class Sprite;
class MenuItem;
} // namespace kelp

class HuaFeiChargeLayer : public KeyboardNotificationLayer, public kelp::TextFieldDelegate {
public:
    /// Digits a phone number may have.
    static constexpr size_t kMaxPhoneDigits = 11;

    static HuaFeiChargeLayer* create();
    bool init() override;

    void onClickTrackNode(bool inside) override;
    void take(kelp::Ref* sender);
    void close(kelp::Ref* sender);
    void onSelBg1(kelp::Ref* sender);

    // The field's filter: digits only (others are dropped), at most 11.
    bool onTextFieldInsertText(kelp::TextFieldTTF* sender, const char* text, size_t length) override;

    kelp::Node* getContentNode() const { return contentNode; }
    kelp::TextFieldTTF* getPhoneField() const { return phoneField; }
    kelp::Label* getBalanceLabel() const { return balanceLabel; }
    kelp::Sprite* getSelectionMarker() const { return selMarker; }
    kelp::MenuItem* getExchangeButton() const { return exchangeButton; }
    kelp::MenuItem* getCloseButton() const { return closeButton; }
    kelp::MenuItem* getOptionButton() const { return optionButton; }
    /// The text caret: shown, blinking, right of the typed digits while the
    /// field has the keyboard.
    kelp::Label* getCaret() const { return caret; }
    /// Whether the caret is in its visible half of the blink.
    bool isCaretShown() const;

protected:
    HuaFeiChargeLayer() = default;
    void initUI();
    /// Scale and place for the window as it is now.
    void placeDialog();
    /// One frame of the caret: beside the text, blinking while focused.
    void placeCaret(float dt);

    kelp::Node* contentNode = nullptr;
    kelp::LayerColor* dim = nullptr;
    kelp::Sprite* selMarker = nullptr;
    kelp::TextFieldTTF* phoneField = nullptr;
    kelp::Label* balanceLabel = nullptr;
    kelp::MenuItem* exchangeButton = nullptr;
    kelp::MenuItem* closeButton = nullptr;
    kelp::MenuItem* optionButton = nullptr;
    kelp::Label* caret = nullptr;
    float caretClock = 0.0f;
};
