#pragma once
// The settings panel over the battle, opened from the gear beside the round
// sound button: a switch for the music, one for the effects, one for
// hold-to-fire (a press held on the water keeps firing; off, a press fires
// once), and a button that brings the tutorial's one-time hints back
// (SettingsData::replayHints: the hints only, never the steps that buy).
// Every switch is stored at once (media/Config, progress/SettingsData) and
// shows what is stored from the first frame.
//
// Modal: it swallows every touch; its close button and Back (Escape) close
// it, and nothing beneath sees that press. It stays centred on the window as
// the window changes shape, shrunk to fit a low one. The battle gives it tag
// 6 in the game scene (GameLayer::TAG_SETTINGS).
#include "ui/MaskLayer.h"

namespace kelp {
class MenuItem;
} // namespace kelp
class VoButton;

class SettingsLayer : public MaskLayer {
public:
    /// What the panel tells whoever opened it (the battle's HUD).
    class Host {
    public:
        /// A switch changed (the round sound button shows it).
        virtual void settingsChanged() = 0;
        /// The effects are about to go off (a looping effect stops first).
        virtual void effectsGoingOff() = 0;

    protected:
        virtual ~Host() = default;
    };

    /// `host` may be null (a test, outside the battle); it must outlive the panel.
    static SettingsLayer* create(Host* host = nullptr);
    bool init(Host* host);

    void onKeyReleased(kelp::KeyCode code, kelp::Event* event) override;
    /// Closes the panel (`sender` set: a tap, with its click).
    void close(kelp::Ref* sender);

    VoButton* getMusicSwitch() const { return musicSwitch; }
    VoButton* getEffectsSwitch() const { return effectsSwitch; }
    VoButton* getHoldSwitch() const { return holdSwitch; }
    VoButton* getReplayHintsButton() const { return replayButton; }
    kelp::MenuItem* getCloseButton() const { return closeButton; }
    /// Holds everything shown, centred on the window.
    kelp::Node* getDialogNode() const { return dialogNode; }
    /// The replay was pressed since the panel opened.
    bool hintsReplayed() const { return replayed; }

protected:
    SettingsLayer() = default;
    void onWindowResized() override { placeDialog(); }
    void placeDialog();
    void initUI();
    /// Every switch's picture from what Config holds now.
    void showSwitches();
    void toggleMusic();
    void toggleEffects();
    void toggleHold();
    void replayHints();

    Host* host = nullptr;
    kelp::Node* dialogNode = nullptr;
    VoButton* musicSwitch = nullptr;
    VoButton* effectsSwitch = nullptr;
    VoButton* holdSwitch = nullptr;
    VoButton* replayButton = nullptr;
    kelp::MenuItem* closeButton = nullptr;
    bool replayed = false;
    bool closing = false;
};
