#include "ui/guide/FreeGiftLayer.h"

#include "core/TextFormat.h"
#include "host/ExitHooks.h"
#include "host/HostBridge.h"
#include "media/ResourceCache.h"
#include "media/SoundManager.h"
#include "progress/GameData.h"
#include "progress/StageData.h"
#include "ui/BattleUi.h"
#include "ui/MenuHelper.h"
#include "ui/VoButton.h"

#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/Event.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/KeyCode.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"

#include <algorithm>

namespace {

constexpr const char* kGiftClickSound = "Sound/ogg/click.ogg";
constexpr int kGiftCloseZ = 20;
constexpr int kGiftButtonZ = 2;
constexpr int kGiftTextZ = 1048;
constexpr int kGiftPlateZ = 1028;
constexpr int kGiftCountdownZ = 1038;
constexpr float kGiftDesignWidth = 960.0f;
constexpr float kGiftDesignHeight = 540.0f;
/// The exit question's two answers sit either side of the centre.
constexpr float kExitLeaveX = 380.0f;
constexpr float kExitStayX = 580.0f;
/// The take button's centre below the dialog's centre.
constexpr float kGiftButtonY = -142.0f;
/// The text plate's centre: inside the picture's frame, between the coins'
/// lower edge (62 below the centre) and the take button's top. Lower, at the
/// design's bottom, it hung under the frame at every window shape.
constexpr float kGiftTextY = -86.0f;
/// The plate's margin round its text: two lines (the offline award's time
/// away) fill the room between the coins and the button.
constexpr float kGiftPlatePadding = 6.0f;

// Shared by the gift dialogs rather than kept in one: the next to close uses it up, whichever that
// is.
bool s_showStageIdxOnClose = false;

// Null for an unknown type; initUI() then logs it and builds the dialog without a picture.
const char* giftPicture(int type) {
    switch (type) {
    case FreeGiftLayer::kFreeCoins:
    case FreeGiftLayer::kOfflineAward: return "Images/Scene/GameLayer/freecoin.png";
    case FreeGiftLayer::kFreeCrystal: return "Images/Scene/GameLayer/freediamond.png";
    case FreeGiftLayer::kFreeSecKill: return "Images/Scene/GameLayer/seckill_free.png";
    case FreeGiftLayer::kExitQuestion: return "Images/Scene/GameLayer/exit.png";
    default: return nullptr;
    }
}

} // namespace

FreeGiftLayer* FreeGiftLayer::create(int type) { return create(type, "", false, 0.0f); }

FreeGiftLayer* FreeGiftLayer::create(int type, const std::string& text) { return create(type, text, false, 0.0f); }

FreeGiftLayer* FreeGiftLayer::create(int type, const std::string& text, bool mustClose) {
    // When mustClose is false the 3 s are stored but start no timer.
    return create(type, text, mustClose, kCountdownSeconds);
}

FreeGiftLayer* FreeGiftLayer::create(int type, const std::string& text, bool mustClose, float seconds,
                                     BattleUi* battle) {
    auto* layer = new FreeGiftLayer();
    // A plain pointer that take() and close() use later, so the battle must outlive the dialog
    // unless it is null.
    layer->battleUi = battle;
    if (!layer->init(type, text, mustClose, seconds)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool FreeGiftLayer::init(int type, const std::string& plateText, bool close, float seconds) {
    kelp::log("FreeGiftLayer init");
    if (!MaskLayer::init()) return false;
    auto* touches = kelp::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [](kelp::Touch*, kelp::Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    // These fields must be set before initUI(), which chooses the picture, the button and the
    // timer from them.
    giftType = type;
    text = plateText;
    mustClose = close;
    autoCloseTime = seconds;
    countdownSprite = nullptr;
    countdownStep = 0;
    initUI(plateText);
    HostBridge::LogEvent(formatText("vel_%d", type));
    return true;
}

void FreeGiftLayer::setCoinAward(const BigNumInfo& coins) {
    coinAward = coins;
    // The flag tells an award of zero from none set: a zero award pays zero, not the stage's box
    // coins.
    hasCoinAward = true;
}

void FreeGiftLayer::setShowStageIdxOnClose(bool show) { s_showStageIdxOnClose = show; }

void FreeGiftLayer::placeDialog() {
    if (!dialogNode) return;
    const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
    dialogNode->setPosition(win.width / 2, win.height / 2);
    dialogNode->setScale(std::min(1.0f, win.height / kGiftDesignHeight));
}

void FreeGiftLayer::initUI(const std::string& text) {
    // The dialog keeps the 960 x 540 layout round the window's centre; a
    // window lower than that (wider than 16:9) shrinks it to fit, or the
    // picture runs off screen. The text plate is part of the layout, inside
    // the picture's frame, so it moves and shrinks with the dialog.
    dialogNode = kelp::Node::create();
    placeDialog();
    addChild(dialogNode, 0);
    const float cx = kGiftDesignWidth / 2;

    const char* file = giftPicture(giftType);
    if (!file) kelp::log("FreeGiftLayer: no picture for gift type %d", giftType);
    if (kelp::Sprite* image = file ? ResourceCache::sharedReourceCache()->getSpriteByFilename(file) : nullptr) {
        image->setPosition(0, 0);
        dialogNode->addChild(image, 0);
        picture = image;
    }

    if (VoButton* x = VoButton::create("close.png", [this](kelp::Ref* s) { close(s); })) {
        // The small X sits in a node made small: a press springs the button
        // itself back to scale 1, which undid a scale set on it. (Not the
        // menu: it is window-sized and would scale round the window's centre.)
        kelp::Node* small = kelp::Node::create();
        small->setPosition(669 - cx, 115);
        small->setScale(0.7f);
        dialogNode->addChild(small, kGiftCloseZ);
        x->setPosition(0, 0);
        kelp::Menu* menu = kelp::Menu::create(x, nullptr);
        menu->setPosition(0, 0);
        small->addChild(menu);
        closeButton = x;
    }

    kelp::MenuItemSprite* button = nullptr;
    float buttonX = 480.0f;
    if (giftType == kExitQuestion) {
        button = createMenuSprite("btn1.png", [this](kelp::Ref* s) { exit(s); });
        buttonX = kExitLeaveX;
    } else {
        button =
            createMenuSprite(giftType == kOfflineAward ? "btn5.png" : "btn2.png", [this](kelp::Ref* s) { take(s); });
        if (button) {
            button->runAction(kelp::RepeatForever::create(
                kelp::Sequence::create(kelp::ScaleTo::create(1.0f, 0.8f), kelp::ScaleTo::create(1.0f, 1.0f), nullptr)));
        }
    }
    if (button) {
        button->setPosition(0, 0);
        kelp::Menu* menu = kelp::Menu::create(button, nullptr);
        menu->setPosition(buttonX - cx, kGiftButtonY);
        dialogNode->addChild(menu, kGiftButtonZ);
        actionButton = button;
    }
    // The exit question's other answer: stay in the sea.
    if (giftType == kExitQuestion) {
        if (kelp::MenuItemSprite* stay = createMenuSprite("btn3.png", [this](kelp::Ref* s) { close(s); })) {
            stay->setPosition(0, 0);
            kelp::Menu* menu = kelp::Menu::create(stay, nullptr);
            menu->setPosition(kExitStayX - cx, kGiftButtonY);
            dialogNode->addChild(menu, kGiftButtonZ);
            stayButton = stay;
        }
    }

    if (!text.empty()) {
        float plateHeight = 40.0f;
        if (kelp::Label* label = kelp::Label::createWithSystemFont(text, "DroidSansFallback", 16)) {
            label->setHorizontalAlignment(kelp::TextHAlignment::CENTER);
            label->setPosition(0, kGiftTextY);
            dialogNode->addChild(label, kGiftTextZ);
            textLabel = label;
            plateHeight = std::max(plateHeight, label->getContentSize().height + kGiftPlatePadding);
        }
        if (kelp::Scale9Sprite* plate = kelp::Scale9Sprite::createWithSpriteFrameName("bg_edit.png")) {
            plate->setPreferredSize(kelp::Size(300, plateHeight));
            plate->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
            plate->setPosition(0, kGiftTextY);
            plate->setOpacity(100);
            dialogNode->addChild(plate, kGiftPlateZ);
            textPlate = plate;
        }
    }

    if (mustClose) {
        if (autoCloseTime == kCountdownSeconds) {
            ShowSecond();
        } else {
            schedule(&FreeGiftLayer::timeArrive, autoCloseTime);
        }
    }
}

BigNumInfo FreeGiftLayer::coinsToPay() const {
    // The fallback is read when the take happens, not when the dialog is made.
    return hasCoinAward ? coinAward : StageData::getInstance()->getStageBoxCoin();
}

void FreeGiftLayer::take(kelp::Ref* sender) {
    // The button stays live until the removal; a second tap must not pay again.
    if (taken || closing) return;
    // Set before anything is paid, so a call arriving during the payment returns at the check
    // above.
    taken = true;
    if (sender) SoundManager::sharedSoundManager()->playEffect(kGiftClickSound, false);
    GameData* data = GameData::sharedGameData();
    switch (giftType) {
    case kFreeCoins: {
        const BigNumInfo coins = coinsToPay();
        data->AddMyCoin(coins.value, coins.base);
        break;
    }
    case kFreeCrystal:
        data->AddCrystalNum(1);
        if (battleUi) {
            battleUi->ShowDiamondFreeAnimation();
            battleUi->ShowDiamondGuide();
        }
        break;
    case kFreeSecKill:
        if (battleUi) battleUi->ShowSecKillEffect();
        break;
    case kOfflineAward:
        data->AddMyCoin(offlineAward.value, offlineAward.base);
        if (battleUi) battleUi->ShowGetOfflineAwardGuide();
        break;
    // A type without a case here pays nothing, yet the dialog still closes.
    default: break;
    }
    // Null keeps close() from playing a second click after the one above.
    close(nullptr);
}

void FreeGiftLayer::onKeyReleased(kelp::KeyCode code, kelp::Event* event) {
    if (code == kelp::KeyCode::KEY_BACK && giftType == kExitQuestion) {
        // Back answers the question with "stay"; the battle beneath must not
        // take the same press as a new question.
        if (event) event->stopPropagation();
        close(nullptr);
        return;
    }
    MaskLayer::onKeyReleased(code, event);
}

void FreeGiftLayer::close(kelp::Ref* sender) {
    if (closing) return;
    closing = true;
    if (sender) SoundManager::sharedSoundManager()->playEffect(kGiftClickSound, false);
    if (s_showStageIdxOnClose) {
        // Cleared even when there is no battle to tell, so the request does not carry over to a
        // later dialog.
        s_showStageIdxOnClose = false;
        if (battleUi) battleUi->ShowStageIdx();
    }
    // Comes last because the removal may drop the last reference to the layer.
    removeFromParentAndCleanup(true);
}

void FreeGiftLayer::exit(kelp::Ref* sender) {
    if (closing) return;
    if (sender) SoundManager::sharedSoundManager()->playEffect(kGiftClickSound, false);
    // The coins caught since the last save go to the store before the end.
    ExitHooks::runAll();
    kelp::log("FreeGiftLayer: exit");
    kelp::Director::getInstance()->end();
}

void FreeGiftLayer::ShowSecond() {
    // A countdown already on screen keeps running; a second call does not restart it.
    if (countdownSprite) return;
    countdownSprite = kelp::Sprite::createWithSpriteFrameName("djs_3.png");
    if (!countdownSprite) {
        // Without its numbers the dialog still closes on time.
        schedule(&FreeGiftLayer::timeArrive, kCountdownSeconds);
        return;
    }
    countdownSprite->setPosition(0, 0);
    dialogNode->addChild(countdownSprite, kGiftCountdownZ);
    countdownStep = 3;
    schedule(&FreeGiftLayer::gameObjectsUpdate, 1.0f);
}

// countdownStep is the number on show. The 3 appears at once, the first tick shows 2, the second
// shows 1, and the third closes the dialog 3 s after the start.
void FreeGiftLayer::gameObjectsUpdate(float /*dt*/) {
    switch (countdownStep) {
    case 3:
        countdownSprite->setSpriteFrame("djs_2.png");
        countdownStep = 2;
        break;
    case 2:
        countdownSprite->setSpriteFrame("djs_1.png");
        countdownStep = 1;
        break;
    default:
        countdownSprite->removeFromParent();
        // Cleared together with the removal, so getCountdownSprite() does not hand out a sprite
        // that has left the dialog.
        countdownSprite = nullptr;
        countdownStep = 0;
        unschedule(&FreeGiftLayer::gameObjectsUpdate);
        close(nullptr);
        break;
    }
}

void FreeGiftLayer::timeArrive(float /*dt*/) {
    // A scheduled method repeats at its interval; this makes it fire once.
    unschedule(&FreeGiftLayer::timeArrive);
    close(nullptr);
}
