#pragma once
// A layer of MenuItems that claims the touches landing on its items.
//
// Touch rules (one touch at a time; others are not claimed meanwhile):
//  - began: the topmost enabled, visible item under the touch is selected
//    and the touch is claimed (and swallowed); no item: not claimed;
//  - moved: moving off the item unselects it, onto another item selects that
//    one (an item is "under" the touch by its content box);
//  - ended: the item under the touch is unselected and then activated;
//  - cancelled: the item is unselected, nothing activates.
// The menu listens with scene-graph priority, so it only sees touches while
// it is running and visible with all its ancestors, and a node drawn above it
// gets the touch first. A disabled menu claims nothing, and neither does a
// menu inside a ScrollView for touches outside the view's window (its
// items may extend past the clipped edge). Inside a ScrollView a touch that
// moves past the view's drag threshold lets go of its item (nothing
// activates) and becomes the view's drag, so a scroll that starts on a
// button never presses it.
//
// Unlike a plain layer, a new menu sits at (0, 0): the game places items in
// the menu's parent's coordinates.
#include "kelp/scene/Layer.h"
#include "kelp/ui/MenuItem.h"
#include <vector>

namespace kelp {

class ScrollView;

class EventListenerTouchOneByOne;
class Touch;

class Menu : public Layer {
public:
    static Menu* create();
    /// Items up to a terminating nullptr.
    static Menu* create(MenuItem* item, ...);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item) { return createWithArray({item}); }
    ~Menu() override;

    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    /// The item a touch is tracking (null when none).
    MenuItem* getSelectedItem() const { return selectedItem_; }

    /// Stack the items centred on the menu's origin, with `padding` between them.
    void alignItemsVertically(float padding = 5.0f);
    void alignItemsHorizontally(float padding = 5.0f);

    void removeChild(Node* child, bool cleanup = true) override;
    void onEnter() override;
    void onExit() override;

    /// Every menu in a running scene, in the order they entered: the
    /// controls a touch may land on, found without walking the scene.
    static const std::vector<Menu*>& getRunningMenus();

    /// The item under a touch, topmost first; null when none.
    MenuItem* getItemForTouch(Touch* touch) const;

protected:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    ScrollView* enclosingScrollView() const;

    enum class State { WAITING, TRACKING };
    State state_ = State::WAITING;
    MenuItem* selectedItem_ = nullptr; // a child; cleared when it leaves
    bool enabled_ = true;
    EventListenerTouchOneByOne* listener_ = nullptr;
    RefPtr<ScrollView> handedTo_; // the window a drag was handed to, until it ends
};

} // namespace kelp
