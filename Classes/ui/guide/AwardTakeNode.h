#pragma once
// The prize ticker: one line at the top of the battle screen announcing a
// phone-credit prize to a masked phone number, scrolled right to left
// through a 200 x 30 window. The battle starts it when a stage begins (and
// the stage award is due); it removes itself once the message has passed.
//
// The node itself is never in the scene: it builds the window and its plate
// on the parent it is given and holds them until the end. At most one ticker
// lives (getInstance()); a ticker whose parent went away counts as ended.
// It keeps its place under the top edge when the window changes shape.
#include "kelp/base/Ref.h"
#include "kelp/scene/Node.h"

#include <string>

namespace kelp {
class ClippingNode;
class Label;
class Scale9Sprite;
} // namespace kelp

class AwardTakeNode : public kelp::Node {
public:
    /// Starts a ticker on `parent` unless one runs; returns the live ticker.
    static AwardTakeNode* create(kelp::Node* parent);
    /// The live ticker, or null.
    static AwardTakeNode* getInstance();

    void AwardTakeNodeInit(kelp::Node* parent);
    /// Stops and removes the ticker's nodes, destroys it, clears the pointer.
    void ShowEnd();

    /// The message for prefix draw 1 to 6 and number 1 to 9999.
    static std::string makeMessage(int prefixDraw, int number);
    /// How far the line scrolls and for how long, for a message of
    /// `characters` UTF-8 characters: 20 points a character plus the window,
    /// at 50 points a second (whole seconds).
    static float scrollDistance(int characters);
    static float scrollSeconds(int characters);

    kelp::Label* getLabel() const { return label.get(); }
    kelp::ClippingNode* getWindow() const { return window.get(); }
    kelp::Scale9Sprite* getBackground() const { return background.get(); }
    const std::string& getMessage() const { return message; }

protected:
    AwardTakeNode() = default;
    ~AwardTakeNode() override;
    /// Window and plate under the top edge of the window as it is now.
    void place();

    kelp::RefPtr<kelp::Label> label;
    kelp::RefPtr<kelp::ClippingNode> window;
    kelp::RefPtr<kelp::Scale9Sprite> background;
    std::string message;
};
