#pragma once
// One finger (or the mouse), in design coordinates (origin bottom left, y up).
#include "kelp/base/Ref.h"
#include "kelp/math/Vec2.h"

namespace kelp {

class Touch : public Ref {
public:
    int getID() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    const Vec2& getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    /// Dispatcher side: the first call also sets the start location.
    void setTouchInfo(int id, const Vec2& location);

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
    bool started_ = false;
};

} // namespace kelp
