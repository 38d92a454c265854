#pragma once
// One tutorial step on screen: a full-screen layer that darkens everything
// except a round spotlight on the control to use, pulses two rings and a
// pointing hand on it, shows an optional speech bubble and OK button, and
// decides which touches reach the game.
//
// How to raise a step (the battle layer, the upgrade screen and its tabs do):
//
//     // spotlight centred at (364, 450), hit box 138 x 65, in the 960 x 540
//     // design space of a full-screen dialog (designCoordinates = true: the
//     // content follows the window's top edge as the dialog's content does)
//     GuideLayer* g = GuideLayer::create(true, kelp::Rect(364, 450, 138, 65), LoadString(268), true);
//     if (g) scene->addChild(g);       // the battle gives its own steps tag 1
//
// and complete it from the control's own handler with GuideLayer::hide().
// The rectangle's origin is the spotlight's centre (not a corner); a zero
// size means no spotlight. Touches:
//   - no spotlight and no OK button: the first touch anywhere closes the step
//     and is consumed;
//   - not modal: every touch reaches the game;
//   - modal: a touch inside the spotlight's box reaches the control beneath
//     (and closes the step at once when guideKey is 10000, 10002 or 102);
//     every other touch is blocked.
//
// When the window changes shape the step lays itself out again (dimming,
// spotlight, hand, bubble); a step whose control moves with the layout is
// given a focus source that says where the control is now.
//
// Process-wide: the current guide (created last, cleared by close or when it
// is destroyed) and isInGuiding() (true while any guide layer exists). The
// frames of "Images/Game/Guide.plist" are in the frame cache while one does.
// Main thread only.
#include "kelp/math/Geometry.h"
#include "kelp/scene/Layer.h"

#include <functional>
#include <string>

namespace kelp {
class Event;
class Touch;
class Sprite;
} // namespace kelp

class BattleUi;

class GuideLayer : public kelp::Layer {
public:
    /// Keys whose touch inside the spotlight closes the step at once.
    static constexpr int kKeyCloseOnTouch1 = 10000;
    static constexpr int kKeyGods = 10002;
    static constexpr int kKeyCloseOnTouch2 = 102;

    static GuideLayer* create(bool isModal, const kelp::Rect& focusRect, const std::string& text,
                              bool designCoordinates);
    static GuideLayer* create(bool isModal, const kelp::Rect& focusRect, const std::string& text,
                              bool designCoordinates, bool hasOkButton);
    /// The full form. `battle` hears GuideEnd(guideKey) when OK is pressed
    /// (null outside the battle).
    static GuideLayer* create(bool isModal, const kelp::Rect& focusRect, const std::string& text,
                              bool designCoordinates, bool hasOkButton, int guideKey, BattleUi* battle = nullptr);

    bool init(bool isModal, const kelp::Rect& focusRect, const std::string& text, bool designCoordinates);
    bool init(bool isModal, const kelp::Rect& focusRect, const std::string& text, bool designCoordinates,
              bool hasOkButton);
    bool init(bool isModal, const kelp::Rect& focusRect, const std::string& text, bool designCoordinates,
              bool hasOkButton, int guideKey);

    ~GuideLayer() override;

    /// Closes the current guide, if any. Every control that completes a step calls it.
    static void hide();
    static bool isInGuiding();
    /// The guide created last, while it is open.
    static GuideLayer* getCurrent();

    /// Removes the layer (with clean-up) and clears the current-guide pointer.
    void close();
    void OnOkBtn(kelp::Ref* sender);
    void clickHandle(kelp::Ref* sender);
    bool onTouchBegan(kelp::Touch* touch, kelp::Event* event);

    /// The hand's rotation for a spotlight at `spot` (window coordinates) in
    /// a window of `win`: lower right 180, upper right 90, upper left -90,
    /// lower left 0 (a spot on the centre line counts as left or upper).
    static float handRotation(const kelp::Vec2& spot, const kelp::Size& win);
    /// The rotation the layer gives a hand of size `hand`: handRotation,
    /// turned the other way up where the hand would reach past the window's
    /// top or bottom edge (a spotlight on a control near the edge).
    static float handRotationOnScreen(const kelp::Vec2& spot, const kelp::Size& win, const kelp::Size& hand);

    /// Where the bubble (with its mascot, text and OK button) sits against
    /// its place in the 960 x 540 layout: over the battle it is centred in
    /// windows of another height (kept under the counters), and it slides
    /// right of a spotlight it would cover while the window has room. It
    /// keeps clear of the spotlight's box and of a disc of `clearance`
    /// round its centre (the rings).
    static kelp::Vec2 bubbleOffset(const kelp::Rect& spot, bool designCoordinates, const kelp::Size& win,
                                   float clearance = 0.0f);

    /// Where the spotlight belongs now, asked again whenever the window
    /// changes shape (in the step's own coordinates, as `focusRect`). The
    /// layout of the screen it points into may follow the window after the
    /// step hears of it, so the step asks again in the next frame.
    /// It is asked every frame too: a control in a list that scrolls, or on
    /// a row that slides, takes its spotlight along.
    using FocusSource = std::function<kelp::Rect()>;
    void setFocusSource(FocusSource source);
    /// The spotlight on `control` as it lies on screen now: centred on its
    /// world box at rest (without its own scale), that box its hit box, in the coordinates of a step with
    /// `designCoordinates` (see create()).
    static kelp::Rect spotOn(const kelp::Node& control, bool designCoordinates);
    /// Lays the step out for the window as it is now.
    void relayout();

    bool isModalGuide() const { return isModal; }
    const kelp::Rect& getFocusRect() const { return focusRect; }
    bool hasOk() const { return hasOkButton; }
    int getGuideKey() const { return guideKey; }
    /// The bubble's text ("" when none).
    const std::string& getText() const { return text; }
    kelp::Node* getContentNode() const { return contentNode; }
    /// The bubble, its mascot, text and OK button.
    kelp::Node* getBubbleNode() const { return bubbleNode; }
    /// The spotlight's centre in window coordinates.
    kelp::Vec2 getSpotlightCentre() const;
    /// Whether a window point lies in the spotlight's hit box.
    bool isInsideSpotlight(const kelp::Vec2& point) const;
    kelp::Sprite* getHand() const { return hand; }

protected:
    GuideLayer() = default;
    void initUI(const kelp::Rect& rect, const std::string& text);
    void placeContentNode();

    kelp::Node* contentNode = nullptr;
    kelp::Node* bubbleNode = nullptr;
    bool designCoords = false;
    bool isModal = false;
    kelp::Rect focusRect;
    bool hasOkButton = false;
    int guideKey = 0;
    std::string text;
    BattleUi* battleUi = nullptr;
    kelp::Sprite* hand = nullptr;
    FocusSource focusSource;
};
