#pragma once
// The base of full-screen scene layers (the battle layer derives from it).
//
// Back: the platform's Back key reaches keyBackClicked2(), which hands it to
// onKeyBackClicked() only from 0.3 s after the layer started running, so a
// Back press that closed the previous screen does not also reach this one.
// Subclasses override keyBackClicked2() to take Back themselves.
//
// Child slots, each at most once and at z-order 100: the busy indicator
// (tag 20000), a modal child layer (30000) and a pop-up window (40000).
// Main thread only.
#include "kelp/scene/Layer.h"
#include "kelp/math/Geometry.h"

#include <vector>

namespace kelp {
class Event;
class TextFieldTTF;
class Touch;
enum class KeyCode;
} // namespace kelp

/// Styles of the pop-up window slot (no screen of the game opens one yet).
enum class PopWindowStyle { OK, OK_CANCEL };

class BaseLayer : public kelp::Layer {
public:
    /// The selector form of the slot call-backs: a member of the target taking the sender.
    using Selector = void (kelp::Ref::*)(kelp::Ref* sender);

    static constexpr int kWaitingTag = 20000;
    static constexpr int kModalTag = 30000;
    static constexpr int kPopWindowTag = 40000;
    static constexpr int kSlotZOrder = 100;
    /// Seconds after which Back is honoured.
    static constexpr float kBackKeyDelay = 0.3f;

    /// A new, initialised, autoreleased layer; null when init fails.
    static BaseLayer* create();

    bool init() override;

    /// Back, once honoured: calls onKeyBackClicked().
    virtual void keyBackClicked2();
    /// Default: logs "back handle by Base Layer".
    virtual void onKeyBackClicked();
    /// Key listener: Back goes to keyBackClicked2() once honoured; other keys are ignored.
    virtual void onKeyReleased(kelp::KeyCode code, kelp::Event* event);
    /// Default touch-began answer for subclasses that listen: the modal flag.
    virtual bool onTouchBegan(kelp::Touch* touch, kelp::Event* event);

    void _enableBackKeyTimer(float dt);
    bool isBackKeyEnabled() const { return backKeyEnabled; }

    /// Replaces any busy indicator by a new WaitingLayer; the seconds are not used.
    void showWaiting(int seconds, kelp::Ref* target, Selector selector);
    void hideWaiting();
    bool isShowWaiting() const;

    void showModalLayer(kelp::Node* layer);
    void hideModalLayer();
    bool isShowModalLayer() const;

    /// Builds no window (no screen needs one); the OK and Cancel handlers
    /// below serve a window placed at tag 40000 by a subclass.
    void showPopWindow(const char* text, PopWindowStyle style, kelp::Ref* target, Selector selector);
    void hidePopWindow();
    bool isShowPopWindow() const;
    void onPopWindowOkClick(kelp::Ref* sender);
    void onPopWindowCancelClick(kelp::Ref* sender);

    void setModal() { modal = true; }
    bool isModal() const { return modal; }

    /// Stops every timer of this layer and releases the string table.
    void exitGame();

    void addInputNode(kelp::TextFieldTTF* field);
    void clearInputNode();
    const std::vector<kelp::TextFieldTTF*>& getInputNodes() const { return inputNodes; }

    /// (0, 0, content size) of the node; the zero rectangle for null.
    static kelp::Rect getNodeRect(kelp::Node* node);

protected:
    kelp::Ref* okTarget = nullptr;
    Selector okSelector = nullptr;
    kelp::Ref* waitingTarget = nullptr;
    Selector waitingSelector = nullptr;
    bool backKeyEnabled = false;
    std::vector<kelp::TextFieldTTF*> inputNodes; ///< not owned
    bool modal = false;
};
