#pragma once
// The root of what the director draws: a node the size of the visible area
// that ignores its anchor point.
#include "kelp/scene/Node.h"

namespace kelp {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

} // namespace kelp
