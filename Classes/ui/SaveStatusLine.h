#pragma once
// One line at the foot of the screen while the player's progress cannot be
// saved (the save is held by another program, its folder is read-only, the
// disk is full). The progress is kept in memory meanwhile and written once
// the save can be written again; the line goes then.
#include "kelp/scene/Node.h"

namespace kelp {
class DrawNode;
class Label;
} // namespace kelp

class SaveStatusLine : public kelp::Node {
public:
    static constexpr const char* kText = "Progress cannot be saved right now; it will be saved as soon as it can be";
    /// How often the store is asked, in seconds.
    static constexpr float kCheckInterval = 0.5f;
    static constexpr int kZOrder = 10000;

    static SaveStatusLine* create();
    /// Adds a line to `parent` unless it has one.
    static void attachTo(kelp::Node* parent);

    bool isShowing() const;
    /// Asks the store now (the timer calls it every kCheckInterval).
    void refresh(float dt = 0.0f);

private:
    bool init() override;
    kelp::Label* label_ = nullptr;
    kelp::DrawNode* strip_ = nullptr;
};
