#pragma once
// A layer that owns one tracked text-input node: a tap on it (a touch that
// moved at most 5 points each way) reports whether it landed inside the node,
// and when an on-screen keyboard would cover the node, every child of the
// layer moves up until the node sits on the keyboard's top edge (and back
// down when the keyboard closes). It claims and swallows every touch, so
// nothing beneath it is touched while it shows.
#include "kelp/input/IMEDispatcher.h"
#include "kelp/math/Geometry.h"
#include "kelp/scene/Layer.h"

namespace kelp {
class Event;
class Touch;
} // namespace kelp

class KeyboardNotificationLayer : public kelp::Layer, public kelp::IMEDelegate {
public:
    /// Farther than this in x or y between down and up is a drag, not a tap.
    static constexpr float kTapSlop = 5.0f;

    bool init() override;

    /// A tap ended; `inside` when it lay in the tracked node's rectangle.
    virtual void onClickTrackNode(bool inside) = 0;

    bool onTouchBegan(kelp::Touch* touch, kelp::Event* event);
    void onTouchEnded(kelp::Touch* touch, kelp::Event* event);

    void keyboardWillShow(kelp::IMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(kelp::IMEKeyboardNotificationInfo& info) override;

    void setTrackNode(kelp::Node* node) { trackNode = node; }
    kelp::Node* getTrackNode() const { return trackNode; }
    /// The tracked node's rectangle in window coordinates: its position
    /// (anchor in the middle) less half its drawn (scaled) size, with that size.
    kelp::Rect getTrackNodeRect() const;
    /// How far the children are moved up for the keyboard.
    float getKeyboardShift() const { return keyboardShift; }

protected:
    KeyboardNotificationLayer() = default;

    kelp::Node* trackNode = nullptr; ///< a child, not owned
    kelp::Vec2 beginPos{-1, -1};
    float keyboardShift = 0.0f;
};
