#pragma once
// The read-only dialog about one vice cannon, opened from an assist tab row:
// picture, name, level and attack, and the eight skills it can learn. It
// shows the figures of the moment it opened; its close button removes it.
// It swallows every touch, so nothing beneath is reached while it is open.
#include "ui/MaskLayer.h"

#include "kelp/ui/MenuItem.h"

class CannonInfoLayer : public MaskLayer {
public:
    static constexpr int kSkillSlots = 8;

    /// The dialog for vice cannon `rowIndex` + 1; null when it cannot be built.
    static CannonInfoLayer* create(int rowIndex);
    /// The dialog created last, or null once it is gone.
    static CannonInfoLayer* getInstance();
    ~CannonInfoLayer() override;
    bool init(int rowIndex);
    void initUI();
    void close(kelp::Ref* sender);

    int getCannonId() const { return cannonId; }
    kelp::MenuItem* getCloseItem() const { return closeItem; }

protected:
    void onWindowResized() override { placeContent(); }

private:
    CannonInfoLayer() = default;
    /// The design centred, shrunk on a window too low for the backing.
    void placeContent();
    kelp::Node* content = nullptr;
    int cannonId = 1;
    kelp::MenuItem* closeItem = nullptr;
};
