#pragma once
// A gift or award dialog over the battle: one full-screen picture, a pulsing
// take button (the exit question has an exit button and a play-on button
// instead), a close button and an optional text plate. Kinds:
//   12   free coins      take pays the coins it announces (setCoinAward;
//                        the stage's treasure-box coins when none was set)
//   13   free crystal    take pays 1 crystal, then the crystal fly-in and the
//                        gods tutorial step
//   15   free instant catch   take starts it
//   1000 exit question   the exit button saves and ends the application
//   1001 offline award   take pays setOfflineUserdata's coins, then the
//                        award's tutorial step and stars
// A take pays once however often it is pressed. A dialog made with mustClose
// closes itself: after a 3-2-1 countdown when the time is 3 s, else after the
// time; closing by itself or by take makes no click, the close button does.
//
// Modal: it swallows every touch; Back closes the exit question (as play-on
// does, and nothing beneath sees that press) and only logs otherwise. The battle
// gives it tag 3 (4 for the offline award) and adds it to the game scene.
#include "core/BigNumInfo.h"
#include "ui/MaskLayer.h"

#include <string>

class BattleUi;

namespace kelp {
class Label;
class Sprite;
class MenuItem;
} // namespace kelp

class FreeGiftLayer : public MaskLayer {
public:
    static constexpr int kFreeCoins = 12;
    static constexpr int kFreeCrystal = 13;
    static constexpr int kFreeSecKill = 15;
    static constexpr int kExitQuestion = 1000;
    static constexpr int kOfflineAward = 1001;
    /// The self-closing time that runs the 3-2-1 countdown.
    static constexpr float kCountdownSeconds = 3.0f;

    static FreeGiftLayer* create(int type);
    static FreeGiftLayer* create(int type, const std::string& text);
    /// Closes by itself after the 3 s countdown when `mustClose`.
    static FreeGiftLayer* create(int type, const std::string& text, bool mustClose);
    /// `battle` is told what the take starts (null outside the battle).
    static FreeGiftLayer* create(int type, const std::string& text, bool mustClose, float seconds,
                                 BattleUi* battle = nullptr);

    bool init(int type, const std::string& text, bool mustClose, float seconds);

    void setOfflineUserdata(const BigNumInfo& award) { offlineAward = award; }
    /// The coins a free-coin dialog announced and pays.
    void setCoinAward(const BigNumInfo& coins);

    void take(kelp::Ref* sender);
    void close(kelp::Ref* sender);
    void exit(kelp::Ref* sender);
    void onKeyReleased(kelp::KeyCode code, kelp::Event* event) override;

    void ShowSecond();
    void gameObjectsUpdate(float dt);
    void timeArrive(float dt);

    /// The battle asks for the stage number to come back when the next gift
    /// dialog closes (it hid it while the dialog showed).
    static void setShowStageIdxOnClose(bool show);

    int getGiftType() const { return giftType; }
    /// The text on the plate ("" when none).
    const std::string& getText() const { return text; }
    bool isMustClose() const { return mustClose; }
    float getAutoCloseTime() const { return autoCloseTime; }
    const BigNumInfo& getOfflineAward() const { return offlineAward; }
    kelp::Sprite* getCountdownSprite() const { return countdownSprite; }
    int getCountdownStep() const { return countdownStep; }
    bool isTaken() const { return taken; }
    /// The take button (the exit button for the exit question).
    kelp::MenuItem* getActionButton() const { return actionButton; }
    kelp::MenuItem* getCloseButton() const { return closeButton; }
    /// The exit question's play-on button (null for the gifts).
    kelp::MenuItem* getStayButton() const { return stayButton; }
    /// Holds the picture, buttons, plate and countdown, centred on the
    /// window (and shrunk to fit a window lower than the design).
    kelp::Node* getDialogNode() const { return dialogNode; }
    /// The framed picture, the text and its plate (null when not shown).
    kelp::Sprite* getPicture() const { return picture; }
    kelp::Label* getTextLabel() const { return textLabel; }
    kelp::Node* getTextPlate() const { return textPlate; }

protected:
    FreeGiftLayer() = default;
    void initUI(const std::string& text);
    /// A window that changes shape while the dialog is open: placed again.
    void onWindowResized() override { placeDialog(); }
    /// Round the window's centre, shrunk to a window lower than the design.
    void placeDialog();
    /// The coins a free-coin take pays.
    BigNumInfo coinsToPay() const;

    int giftType = 0;
    std::string text;
    float autoCloseTime = 0.0f;
    BigNumInfo offlineAward;
    BigNumInfo coinAward;
    bool hasCoinAward = false;
    kelp::Sprite* countdownSprite = nullptr;
    int countdownStep = 0;
    bool mustClose = false;
    bool taken = false;
    bool closing = false;
    BattleUi* battleUi = nullptr;
    kelp::MenuItem* actionButton = nullptr;
    kelp::MenuItem* closeButton = nullptr;
    kelp::MenuItem* stayButton = nullptr;
    kelp::Node* dialogNode = nullptr;
    kelp::Sprite* picture = nullptr;
    kelp::Label* textLabel = nullptr;
    kelp::Node* textPlate = nullptr;
};
