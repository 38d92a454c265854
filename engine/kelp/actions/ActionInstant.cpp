/*
 * Carries out actions whose whole effect happens in a single update call, so the time argument is
 * ignored. Each create stores its settings in a new object and leaves it to the autorelease pool;
 * clone and reverse go through create too, so their result carries settings but no running state.
 * The node actions do nothing while target_ is null, whereas CallFunc runs without one.
 */
#include "kelp/actions/ActionInstant.h"

#include "kelp/scene/Node.h"
#include "kelp/scene/Sprite.h"

namespace kelp {

namespace {
// Hands back the same pointer, so a create can end in one expression. A caller that wants to keep
// the action must retain it.
template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}
} // namespace

Show* Show::create() { return autoreleased(new Show()); }
Show* Show::clone() const { return create(); }
// Does not restore the earlier visibility: a node already visible before Show still ends hidden.
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide()); }
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return autoreleased(new ToggleVisibility()); }
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }
void ToggleVisibility::update(float) {
    if (target_) target_->setVisible(!target_->isVisible());
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return autoreleased(a);
}
RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }
// Equal to a clone. Returning an action instead of null lets a Sequence that holds a removal be
// reversed.
RemoveSelf* RemoveSelf::reverse() const { return create(cleanup_); }
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->position_ = position;
    return autoreleased(a);
}
Place* Place::clone() const { return create(position_); }
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

FlipX* FlipX::create(bool flipped) {
    auto* a = new FlipX();
    a->flipped_ = flipped;
    return autoreleased(a);
}
FlipX* FlipX::clone() const { return create(flipped_); }
// Sets the opposite flag, not the sprite's former state: the reverse of create(true) always
// unflips.
FlipX* FlipX::reverse() const { return create(!flipped_); }
void FlipX::update(float) {
    // The cast gives null both for a null target and for a node that is not a Sprite, so one test
    // covers both.
    if (auto* s = dynamic_cast<Sprite*>(target_)) s->setFlippedX(flipped_);
}

FlipY* FlipY::create(bool flipped) {
    auto* a = new FlipY();
    a->flipped_ = flipped;
    return autoreleased(a);
}
FlipY* FlipY::clone() const { return create(flipped_); }
FlipY* FlipY::reverse() const { return create(!flipped_); }
void FlipY::update(float) {
    if (auto* s = dynamic_cast<Sprite*>(target_)) s->setFlippedY(flipped_);
}

CallFunc* CallFunc::create(const std::function<void()>& func) {
    auto* a = new CallFunc();
    a->func_ = func;
    return autoreleased(a);
}
CallFunc* CallFunc::clone() const { return create(func_); }
CallFunc* CallFunc::reverse() const { return create(func_); }
void CallFunc::update(float) {
    // Calling an empty std::function would throw.
    if (!func_) return;
    // A copy: the call-back may destroy this action (and with it func_).
    std::function<void()> f = func_;
    f();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func) {
    auto* a = new CallFuncN();
    a->func_ = func;
    return autoreleased(a);
}
CallFuncN* CallFuncN::clone() const { return create(func_); }
CallFuncN* CallFuncN::reverse() const { return create(func_); }
void CallFuncN::update(float) {
    if (!func_ || !target_) return;
    // Copied for the same reason as in CallFunc.
    std::function<void(Node*)> f = func_;
    f(target_);
}

} // namespace kelp
