#pragma once
// Where nodes lie on screen: a node's content box and the box of what a
// subtree shows, both as axis-aligned rectangles in world (design) space.
// Layout code keeps pieces apart with them, and tests read the boxes from
// the scene graph instead of looking at pixels.
#include "kelp/math/Geometry.h"

namespace kelp {

class Node;

/// The node's content rectangle (0, 0, content size) taken to world space.
Rect worldBoundingBox(const Node& node);
/// The union of the world boxes of the node and of every descendant that is
/// visible (with its ancestors up to `node`) and has a content size; layers
/// (menus too) count only through what they hold. An empty rectangle when
/// nothing has a size.
Rect visibleSubtreeBox(const Node& node);

} // namespace kelp
