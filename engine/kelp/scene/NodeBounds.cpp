/*
 * Finds where nodes lie in world space. A depth-first walk gathers transformed content boxes into
 * one running rectangle.
 */
#include "kelp/scene/NodeBounds.h"

#include "kelp/scene/Layer.h"
#include "kelp/scene/Node.h"

#include <algorithm>

namespace kelp {

namespace {

Rect unite(const Rect& a, const Rect& b) {
    // An accumulator that is still empty hands back the other box, so the origin is not pulled
    // into the union.
    if (a.size.width <= 0 && a.size.height <= 0) return b;
    if (b.size.width <= 0 && b.size.height <= 0) return a;
    const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
    const float x1 = std::max(a.getMaxX(), b.getMaxX()), y1 = std::max(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void collect(const Node& node, Rect& box) {
    const Size& s = node.getContentSize();
    // A layer (a menu is one) spans the screen as a container; only what it holds shows.
    if (s.width > 0 && s.height > 0 && !dynamic_cast<const Layer*>(&node)) box = unite(box, worldBoundingBox(node));
    // A hidden child cuts off its whole subtree; the starting node's own visibility is tested in
    // visibleSubtreeBox.
    for (const Node* child : node.getChildren())
        if (child->isVisible()) collect(*child, box);
}

} // namespace

Rect worldBoundingBox(const Node& node) {
    const Size& s = node.getContentSize();
    return node.getNodeToWorldTransform().apply(Rect(0, 0, s.width, s.height));
}

Rect visibleSubtreeBox(const Node& node) {
    Rect box;
    if (node.isVisible()) collect(node, box);
    return box;
}

} // namespace kelp
