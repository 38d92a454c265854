#include "ui/guide/HuaFeiChargeLayer.h"

#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "media/SoundManager.h"
#include "progress/GameData.h"
#include "ui/Qel_toast.h"
#include "ui/VoButton.h"
#include "ui/VoLableTTF.h"

#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Menu.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr const char* kChargeClickSound = "Sound/ogg/click.ogg";
const kelp::Color3B kChargeBlue(1, 174, 255);
constexpr int kChargeFieldZ = 4;
constexpr float kCaretPeriod = 1.0f;
constexpr float kCaretGap = 2.0f;
constexpr int kChargeNoteZ = 4;
constexpr float kChargeDesignWidth = 960.0f;
constexpr float kChargeDesignHeight = 540.0f;
constexpr float kFieldY = 250.0f; ///< the phone field's centre on the design

void playChargeClick() { SoundManager::sharedSoundManager()->playEffect(kChargeClickSound, false); }

} // namespace

// A failed init deletes the half-built layer and gives null, so callers must check the result.
HuaFeiChargeLayer* HuaFeiChargeLayer::create() {
    auto* layer = new HuaFeiChargeLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool HuaFeiChargeLayer::init() {
    kelp::log("HuaFeiChargeLayer init");
    // The base init registers the touch listener that both blocks the screen beneath and reports
    // taps, so when it fails nothing is built.
    if (!KeyboardNotificationLayer::init()) return false;
    initUI();
    return true;
}

void HuaFeiChargeLayer::placeDialog() {
    const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
    // In the middle of the window, as the gift dialogs are (at the top of a
    // tall window it looked left behind); a window lower than the design
    // (wider than 16:9) shrinks it to fit, or the exchange button and the
    // note fall off the bottom. An open keyboard keeps the dialog lifted by
    // as much as before.
    const float scale = std::min(1.0f, win.height / kChargeDesignHeight);
    if (dim) {
        dim->changeWidthAndHeight(win.width, 2 * win.height);
        dim->setPosition(0, -win.height + keyboardShift);
    }
    if (!contentNode) return;
    contentNode->setScale(scale);
    contentNode->setPosition((win.width - kChargeDesignWidth * scale) / 2,
                             (win.height - kChargeDesignHeight * scale) / 2 + keyboardShift);
    if (phoneField) {
        phoneField->setScale(scale);
        phoneField->setPosition(contentNode->getPosition() + kelp::Vec2(kChargeDesignWidth / 2, kFieldY) * scale);
    }
    if (caret) caret->setScale(scale);
}

void HuaFeiChargeLayer::initUI() {
    const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
    const float W = kChargeDesignWidth;
    // The battle beneath takes no touch while the dialog shows: dim it as
    // every other dialog does (deep enough to stay under the window when
    // the keyboard moves the dialog up).
    dim = kelp::LayerColor::create(kelp::Color4B(0, 0, 0, 150), win.width, 2 * win.height);
    if (dim) addChild(dim, -1);
    contentNode = kelp::Node::create();
    addChild(contentNode, 1);
    placeDialog();
    // It follows the window when it changes shape, as every dialog does.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        kelp::EventListenerCustom::create(kelp::Director::EVENT_VISIBLE_SIZE_CHANGED,
                                          [this](kelp::EventCustom*) { placeDialog(); }),
        this);

    auto plate = [this, W](const char* frame, float w, float h, float y) {
        if (kelp::Scale9Sprite* s = kelp::Scale9Sprite::createWithSpriteFrameName(frame)) {
            s->setPreferredSize(kelp::Size(w, h));
            s->setPosition(W / 2, y);
            contentNode->addChild(s);
        }
    };
    // No translucent plate round the dialog: it read as a faint stray outline.
    plate("di_ls.png", 466, 317, 270);
    plate("change_bg2.png", 466, 167, 295);
    for (const auto& [frame, y] : {std::pair<const char*, float>{"title.png", 426}, {"title_dhjl.png", 431}}) {
        if (kelp::Sprite* s = kelp::Sprite::createWithSpriteFrameName(frame)) {
            s->setPosition(W / 2, y);
            contentNode->addChild(s);
        }
    }

    auto text = [this](const std::string& s, float size, float x, float y, bool left, int z) {
        VoLableTTF* label = VoLableTTF::create(s.c_str(), "Arial", size);
        if (!label) return label;
        if (left) label->setAnchorPoint(kelp::Vec2(0, 0.5f));
        label->setPosition(x, y);
        label->setTextColor(kChargeBlue);
        contentNode->addChild(label, z);
        return label;
    };
    text(LoadString(295), 25, W / 2 - 200, 350, true, 0);
    balanceLabel = text(formatText("%.2f", GameData::sharedGameData()->getTotalMoney()), 25, W / 2 - 66, 350, true, 0);
    text(LoadString(296), 25, W / 2 - 200, 306, true, 0);

    kelp::Menu* menu = kelp::Menu::create();
    menu->setPosition(0, 0);
    contentNode->addChild(menu, 2);
    auto button = [menu](const char* frame, const kelp::MenuItem::Callback& cb, float x, float y) {
        VoButton* b = VoButton::create(frame, cb);
        if (!b) return b;
        b->setPosition(x, y);
        menu->addChild(b);
        return b;
    };
    optionButton = button(
        "selBg.png", [this](kelp::Ref* s) { onSelBg1(s); }, W / 2 - 110, 306);
    text(LoadString(302), 25, W / 2 - 40, 306, false, 3);
    selMarker = kelp::Sprite::createWithSpriteFrameName("sel.png");
    if (selMarker) {
        selMarker->setPosition(W / 2 - 110, 306);
        contentNode->addChild(selMarker, 3);
    }

    plate("change_bg.png", 316, 42, kFieldY);
    phoneField = kelp::TextFieldTTF::textFieldWithPlaceHolder(LoadString(297), kelp::Size(409, 53),
                                                              kelp::TextHAlignment::CENTER, "Arial", 20);
    if (phoneField) {
        phoneField->setMaxLength(kMaxPhoneDigits);
        phoneField->setDelegate(this);
        phoneField->setColorSpaceHolder(kelp::Color3B(150, 170, 190));
        phoneField->setTextColor(kelp::Color4B(40, 60, 90, 255));
        addChild(phoneField, kChargeFieldZ);
        setTrackNode(phoneField);
        caret = kelp::Label::createWithSystemFont("|", "Arial", 24);
        if (caret) {
            caret->setColor(kelp::Color3B(40, 60, 90));
            caret->setVisible(false);
            addChild(caret, kChargeFieldZ + 1);
        }
        placeDialog();
        schedule([this](float dt) { placeCaret(dt); }, "caret");
    }

    exchangeButton = button(
        "andhhf.png", [this](kelp::Ref* s) { take(s); }, W / 2, 175);
    closeButton = button(
        "close.png", [this](kelp::Ref* s) { close(s); }, W / 2 + 233, 429);
    // The note sits on the panel's dark lower band, above its gold rim (lower,
    // its letters ran into the rim): light text reads there.
    if (VoLableTTF* note = text(LoadString(298), 16, W / 2, 130, false, kChargeNoteZ)) {
        note->setTextColor(kelp::Color3B(220, 240, 255));
    }
}

bool HuaFeiChargeLayer::isCaretShown() const { return caret && caret->isVisible(); }

void HuaFeiChargeLayer::placeCaret(float dt) {
    if (!caret || !phoneField) return;
    if (!phoneField->isAttachedWithIME()) {
        caret->setVisible(false);
        caretClock = 0.0f;
        return;
    }
    // On for half a second, off for half, starting on when the field opens.
    caretClock = std::fmod(caretClock + dt, kCaretPeriod);
    caret->setVisible(caretClock < kCaretPeriod / 2);
    // Right after the digits, which the field centres; in the middle when empty.
    float textWidth = 0.0f;
    if (!phoneField->getString().empty()) {
        if (kelp::Label* measure = kelp::Label::createWithSystemFont(phoneField->getString(), "Arial", 20))
            textWidth = measure->getContentSize().width;
    }
    const float s = phoneField->getScale();
    caret->setPosition(phoneField->getPosition() + kelp::Vec2((textWidth / 2 + kCaretGap) * s, 0));
}

// Reached only for taps, since the base class drops drags before calling it.
void HuaFeiChargeLayer::onClickTrackNode(bool inside) {
    if (!phoneField) return;
    if (inside) {
        phoneField->attachWithIME();
    } else {
        phoneField->detachWithIME();
    }
}

// Returning true tells the field not to insert the text itself; false lets it go ahead. "12" is
// all digits and passes; "12a" is refused whole, but its "12" is appended here; "a" is refused and
// adds nothing.
bool HuaFeiChargeLayer::onTextFieldInsertText(kelp::TextFieldTTF* sender, const char* text, size_t length) {
    const std::string in(text, length);
    if (in == "\n") return false; // Enter closes the keyboard
    std::string digits;
    for (char c : in) {
        if (c >= '0' && c <= '9') digits += c;
    }
    if (digits.size() == in.size()) return false;
    // Some of it was not a digit: keep the digits only (the field cuts at 11).
    if (!digits.empty()) sender->setString(sender->getString() + digits);
    return true;
}

// The field is neither read nor cleared, and the dialog stays open after the notice.
void HuaFeiChargeLayer::take(kelp::Ref* /*sender*/) {
    playChargeClick();
    Qel_toast::show(LoadString(299));
}

void HuaFeiChargeLayer::close(kelp::Ref* /*sender*/) {
    playChargeClick();
    // The typed number goes with the field; nothing keeps it.
    if (phoneField) phoneField->detachWithIME();
    // Removal may destroy this layer, so it has to stay the last statement, after the keyboard has
    // been let go.
    removeFromParentAndCleanup(true);
}

void HuaFeiChargeLayer::onSelBg1(kelp::Ref* /*sender*/) {
    playChargeClick();
    if (selMarker) selMarker->setPosition(kChargeDesignWidth / 2 - 110, 306);
}
