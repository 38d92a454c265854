/*
 * Keeps a menu's touch handling as a small state machine fed by the four callbacks of one touch
 * listener. A touch that begins on an item moves the state from WAITING to TRACKING, later moves
 * change the selected item, and the end or a cancel returns to WAITING. A drag inside a scroll
 * view leaves this path early: the view is stored in handedTo_, and the rest of the touch is
 * forwarded to it. Entering and leaving the scene also maintain a shared list of running menus,
 * and two helpers place the children in a column or a row.
 */
#include "kelp/ui/Menu.h"
#include "kelp/base/Log.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/Touch.h"
#include "kelp/ui/ScrollView.h"
#include <algorithm>
#include <cstdarg>

namespace kelp {

namespace {
// The list holds plain pointers and owns no menu, so onExit() and the destructor both take the
// menu out.
std::vector<Menu*>& runningMenus() {
    static std::vector<Menu*> menus;
    return menus;
}

void forget(Menu* menu) {
    auto& menus = runningMenus();
    menus.erase(std::remove(menus.begin(), menus.end(), menu), menus.end());
}
} // namespace

const std::vector<Menu*>& Menu::getRunningMenus() { return runningMenus(); }

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(MenuItem* item, ...) {
    std::vector<MenuItem*> items;
    va_list args;
    va_start(args, item);
    // The list must end in a null pointer, since nothing else stops va_arg from reading past the
    // arguments. A null first item gives an empty menu.
    for (MenuItem* i = item; i; i = va_arg(args, MenuItem*)) items.push_back(i);
    va_end(args);
    return createWithArray(items);
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* m = new Menu();
    if (m->initWithArray(items)) {
        m->autorelease();
        return m;
    }
    delete m;
    return nullptr;
}

Menu::~Menu() { forget(this); }

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    setPosition(Vec2(0, 0));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    // Null entries use up no z value: {a, null, b} puts a at 0 and b at 1. Later items draw above
    // earlier ones and so are found first by getItemForTouch().
    int z = 0;
    for (MenuItem* item : items)
        if (item) addChild(item, z++);

    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
    return true;
}

MenuItem* Menu::getItemForTouch(Touch* touch) const {
    const auto& kids = getChildren();
    // Topmost first: children draw in order, so walk backwards.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->containsWorldPoint(touch->getLocation())) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // While one touch is being tracked, a second is refused here.
    if (state_ != State::WAITING || !enabled_ || !isVisibleInTree() || !isRunning()) return false;
    // Most menus are missed by most touches: the item first, then the walk up.
    MenuItem* item = getItemForTouch(touch);
    if (!item) return false;
    // Items scrolled out of a window are clipped away: a touch there is not theirs.
    for (const Node* n = getParent(); n; n = n->getParent())
        if (auto* sv = dynamic_cast<const ScrollView*>(n); sv && !sv->isWorldPointInView(touch->getLocation()))
            return false;
    selectedItem_ = item;
    state_ = State::TRACKING;
    // Hooks run code that may release the menu, so a reference is held until the method returns.
    RefPtr<Menu> keep(this);
    item->selected();
    return true;
}

ScrollView* Menu::enclosingScrollView() const {
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* sv = dynamic_cast<ScrollView*>(n)) return sv;
    return nullptr;
}

void Menu::onTouchMoved(Touch* touch) {
    if (handedTo_) {
        handedTo_->adoptedTouchMoved(touch);
        return;
    }
    // With a threshold of 8, a touch that went from (100, 100) to (106, 108) has moved 10 and is
    // handed over; at exactly 8 the menu still tracks it.
    if (state_ != State::TRACKING) return;
    // Inside a scrolling window a drag is a scroll, never a press: the item
    // lets go and the window takes the touch over.
    if (ScrollView* sv = enclosingScrollView();
        sv && touch->getLocation().distance(touch->getStartLocation()) > sv->getTouchMoveThreshold()) {
        RefPtr<Menu> keep(this);
        state_ = State::WAITING;
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = nullptr;
        handedTo_ = sv;
        sv->adoptTouch(touch);
        // Passes on the move that crossed the threshold as well, as the view has not seen it yet.
        sv->adoptedTouchMoved(touch);
        return;
    }
    MenuItem* item = getItemForTouch(touch);
    // Also covers null to null, so moving about off the items calls no hooks.
    if (item == selectedItem_) return;
    RefPtr<Menu> keep(this);
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    // The local reference keeps the view alive through the call, after the member has been
    // cleared.
    if (RefPtr<ScrollView> sv = handedTo_) {
        handedTo_.reset();
        sv->adoptedTouchEnded(touch);
        return;
    }
    if (state_ != State::TRACKING) return;
    // State and selection are reset before the hooks run, so a callback finds the menu ready for a
    // new touch.
    state_ = State::WAITING;
    // The item's callback may remove the menu or the item: keep both alive.
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> item(selectedItem_);
    selectedItem_ = nullptr;
    if (item) {
        item->unselected();
        // An item hidden or disabled while the touch was down does nothing.
        if (item->isVisibleInTree() && item->isEnabled()) item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch) {
    if (RefPtr<ScrollView> sv = handedTo_) {
        handedTo_.reset();
        sv->adoptedTouchCancelled(touch);
        return;
    }
    if (state_ != State::TRACKING) return;
    state_ = State::WAITING;
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> item(selectedItem_);
    selectedItem_ = nullptr;
    if (item) item->unselected();
}

void Menu::removeChild(Node* child, bool cleanup) {
    // The selection is a plain pointer, so it is dropped before the child can be freed. The state
    // stays TRACKING, and the same touch can still select another item.
    if (child && child == selectedItem_) {
        selectedItem_ = nullptr;
    }
    Layer::removeChild(child, cleanup);
}

void Menu::onEnter() {
    Layer::onEnter();
    // Removing first prevents a double entry and puts the menu last in entry order.
    forget(this);
    runningMenus().push_back(this);
}

void Menu::onExit() {
    forget(this);
    handedTo_.reset();
    if (state_ == State::TRACKING) {
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = nullptr;
        state_ = State::WAITING;
    }
    Layer::onExit();
}

void Menu::alignItemsVertically(float padding) {
    // Starting at -padding cancels the gap added after the last child. Heights 20 and 30 with
    // padding 5 total 55: y starts at 27.5, and the centres land at 17.5 and -12.5. Positions are
    // centres, so this relies on middle anchors.
    float height = -padding;
    for (Node* c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2.0f;
    for (Node* c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(Vec2(0, y - h / 2.0f));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    // Widths 40 and 60 with padding 10 total 110: x starts at -55, and the centres land at -35 and
    // 25.
    float width = -padding;
    for (Node* c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2.0f;
    for (Node* c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(Vec2(x + w / 2.0f, 0));
        x += w + padding;
    }
}

} // namespace kelp
