/*
 * Builds a modal panel whose switches read and write Config directly and hold no copy of the
 * settings. create runs init, which claims touches and has initUI hang everything on dialogNode,
 * so placeDialog can move and shrink the whole panel by that one node. A tap on a switch goes to
 * its toggle method, which stores the new value and then calls showSwitches to redraw all three
 * and tell the host. The close button and Back both end in close, which removes the layer.
 */
#include "ui/SettingsLayer.h"

#include "media/Config.h"
#include "media/SoundManager.h"
#include "progress/SettingsData.h"
#include "ui/VoButton.h"

#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/input/Event.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/KeyCode.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/Menu.h"

#include <algorithm>

namespace {

constexpr float kPanelDesignHeight = 540.0f;
/// The panel's own size; a window narrower than it (an upright phone) shrinks it.
constexpr float kPanelWidth = 480.0f;
constexpr float kPanelHeight = 380.0f;
constexpr float kLabelX = -205.0f;
constexpr float kSwitchX = 160.0f;
// Heights run from the panel's centre and pair by index with the rows and switches in initUI: 105
// music, 40 effects, -25 hold. A fourth row needs a fourth height here, or the row loop reads past
// the end.
constexpr float kRowY[] = {105.0f, 40.0f, -25.0f};
constexpr float kReplayY = -110.0f;
constexpr int kPanelPlateZ = 0;
constexpr int kPanelTextZ = 1;
constexpr int kPanelMenuZ = 2;

const char* settingsSwitchFrame(bool on) { return on ? "switch_on.png" : "switch_off.png"; }

/// The frame when the atlas is loaded, else the same words in the system font.
kelp::Node* settingsPicture(const char* frame, const char* words, float size) {
    if (kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame))
        return kelp::Sprite::createWithSpriteFrameName(frame);
    return kelp::Label::createWithSystemFont(words, "DroidSansFallback", size);
}

void settingsClick() { SoundManager::sharedSoundManager()->playEffect(kClickSound, false); }

} // namespace

SettingsLayer* SettingsLayer::create(Host* host) {
    auto* layer = new SettingsLayer();
    if (!layer->init(host)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SettingsLayer::init(Host* owner) {
    kelp::log("SettingsLayer init");
    if (!MaskLayer::init()) return false;
    host = owner;
    auto* touches = kelp::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    // Returning true claims the touch, and with swallowing on it goes no further down to the
    // battle.
    touches->onTouchBegan = [](kelp::Touch*, kelp::Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
    initUI();
    return true;
}

void SettingsLayer::placeDialog() {
    // A resize that arrives before initUI has made the node has nothing to place.
    if (!dialogNode) return;
    const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
    dialogNode->setPosition(win.width / 2, win.height / 2);
    // With a margin round it: the title ribbon stands above the panel.
    const float scale = std::min({1.0f, win.height / kPanelDesignHeight, (win.width - 20.0f) / kPanelWidth});
    // A 960 x 540 window keeps scale 1, since its ratios are 1 and 940 / 480. A 360 x 640 one
    // gives (360 - 20) / 480, about 0.71, and a 960 x 432 one gives 432 / 540 = 0.8.
    dialogNode->setScale(scale);
}

void SettingsLayer::initUI() {
    dialogNode = kelp::Node::create();
    addChild(dialogNode);
    placeDialog();

    if (kelp::Scale9Sprite* plate = kelp::Scale9Sprite::createWithSpriteFrameName("di_ls.png")) {
        plate->setPreferredSize(kelp::Size(kPanelWidth, kPanelHeight));
        plate->setPosition(0, 0);
        dialogNode->addChild(plate, kPanelPlateZ);
    }
    if (kelp::Sprite* ribbon = kelp::Sprite::createWithSpriteFrameName("title.png")) {
        ribbon->setPosition(0, kPanelHeight / 2);
        dialogNode->addChild(ribbon, kPanelTextZ);
    }
    if (kelp::Node* title = settingsPicture("set_title.png", "SETTINGS", 30)) {
        title->setPosition(0, kPanelHeight / 2 + 3);
        dialogNode->addChild(title, kPanelTextZ);
    }

    const struct {
        const char* frame;
        const char* words;
    } rows[] = {{"set_music.png", "Music"}, {"set_effects.png", "Effects"}, {"set_hold.png", "Hold to fire"}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        kelp::Node* name = settingsPicture(rows[i].frame, rows[i].words, 24);
        if (!name) continue;
        name->setAnchorPoint(kelp::Vec2(0.0f, 0.5f));
        name->setPosition(kLabelX, kRowY[i]);
        dialogNode->addChild(name, kPanelTextZ);
    }

    kelp::Menu* menu = kelp::Menu::create();
    menu->setPosition(0, 0);
    dialogNode->addChild(menu, kPanelMenuZ);
    // Gives null when the button cannot be built; the member then stays null, which showSwitches
    // and replayHints check for.
    auto button = [menu](const char* frame, const kelp::MenuItem::Callback& cb, float x, float y) {
        VoButton* b = VoButton::create(frame, cb);
        if (!b) return b;
        b->setPosition(x, y);
        menu->addChild(b);
        return b;
    };
    musicSwitch = button(
        settingsSwitchFrame(Config::isMusicOn()), [this](kelp::Ref*) { toggleMusic(); }, kSwitchX, kRowY[0]);
    effectsSwitch = button(
        settingsSwitchFrame(Config::isSoundOn()), [this](kelp::Ref*) { toggleEffects(); }, kSwitchX, kRowY[1]);
    holdSwitch = button(
        settingsSwitchFrame(Config::isHoldToFire()), [this](kelp::Ref*) { toggleHold(); }, kSwitchX, kRowY[2]);
    replayButton = button(
        "btn_hints.png", [this](kelp::Ref*) { replayHints(); }, 0, kReplayY);
    // At its own size: a press springs a button back to scale 1.
    closeButton = button(
        "close.png", [this](kelp::Ref* s) { close(s); }, kPanelWidth / 2 - 18, kPanelHeight / 2 - 18);
}

void SettingsLayer::showSwitches() {
    // Values are read back from Config after the change, so the pictures show what it holds and
    // not what the tap meant to set.
    const std::pair<VoButton*, bool> shown[] = {
        {musicSwitch, Config::isMusicOn()}, {effectsSwitch, Config::isSoundOn()}, {holdSwitch, Config::isHoldToFire()}};
    for (const auto& [button, on] : shown) {
        if (button) button->setImage(settingsSwitchFrame(on), false, kelp::Size(0, 0));
    }
    if (host) host->settingsChanged();
}

void SettingsLayer::toggleMusic() {
    settingsClick();
    if (Config::isMusicOn())
        Config::switchMusicOff();
    else
        Config::switchMusicOn();
    showSwitches();
}

void SettingsLayer::toggleEffects() {
    if (Config::isSoundOn()) {
        // The click has to play before the effects are off, and the host is told while they are
        // still on so it can stop a looping effect.
        settingsClick();
        if (host) host->effectsGoingOff();
        Config::switchSoundOff();
    } else {
        Config::switchSoundOn();
        // Heard once they are on: the click says they are back.
        settingsClick();
    }
    showSwitches();
}

void SettingsLayer::toggleHold() {
    settingsClick();
    Config::setHoldToFire(!Config::isHoldToFire());
    showSwitches();
}

void SettingsLayer::replayHints() {
    settingsClick();
    SettingsData::replayHints();
    // Stays set until the panel goes. The host is not told, as no switch changed, and the button
    // remains live, so another press runs the replay again.
    replayed = true;
    if (replayButton) replayButton->setImage("btn_hints_done.png", false, kelp::Size(0, 0));
}

void SettingsLayer::onKeyReleased(kelp::KeyCode code, kelp::Event* event) {
    if (code == kelp::KeyCode::KEY_BACK) {
        // Back closes the panel; the battle beneath must not take the same
        // press as the exit question.
        if (event) event->stopPropagation();
        close(nullptr);
        return;
    }
    MaskLayer::onKeyReleased(code, event);
}

void SettingsLayer::close(kelp::Ref* sender) {
    // A second tap or Back after the first close ends here, so the click and the removal run once.
    if (closing) return;
    closing = true;
    if (sender) settingsClick();
    kelp::log("SettingsLayer closed");
    // Comes last, since losing the parent's reference may destroy this layer.
    removeFromParentAndCleanup(true);
}
