#pragma once
// Reading a screen's layout from the scene graph: the boxes of the text
// labels and of the controls a player taps under a node, and whether two
// boxes overlap (boxes that only touch do not).
#include "kelp/scene/NodeBounds.h"
#include "kelp/ui/Label.h"
#include "kelp/ui/MenuItem.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct Boxed {
    std::string what;
    kelp::Rect box;
    kelp::Node* node = nullptr;
};

inline bool overlap(const kelp::Rect& a, const kelp::Rect& b) {
    const float e = 0.5f;
    return a.getMinX() + e < b.getMaxX() && b.getMinX() + e < a.getMaxX() && a.getMinY() + e < b.getMaxY() &&
           b.getMinY() + e < a.getMaxY();
}

inline std::string describe(const kelp::Rect& r) {
    std::ostringstream s;
    s << "(" << r.getMinX() << ", " << r.getMinY() << ")-(" << r.getMaxX() << ", " << r.getMaxY() << ")";
    return s.str();
}

/// Every visible node under `node` (itself included), parents first.
inline void walkVisible(kelp::Node* node, const std::function<void(kelp::Node*)>& visit) {
    if (!node->isVisible()) return;
    visit(node);
    for (kelp::Node* c : node->getChildren()) walkVisible(c, visit);
}

/// The visible labels with text, in world space.
inline std::vector<Boxed> labelBoxes(kelp::Node* root) {
    std::vector<Boxed> out;
    walkVisible(root, [&](kelp::Node* n) {
        auto* l = dynamic_cast<kelp::Label*>(n);
        if (!l || l->getString().empty()) return;
        const kelp::Rect box = kelp::worldBoundingBox(*l);
        if (box.size.width > 0 && box.size.height > 0) out.push_back({"\"" + l->getString() + "\"", box, l});
    });
    return out;
}

/// The visible, enabled menu items, in world space.
inline std::vector<Boxed> tappableBoxes(kelp::Node* root) {
    std::vector<Boxed> out;
    walkVisible(root, [&](kelp::Node* n) {
        auto* item = dynamic_cast<kelp::MenuItem*>(n);
        if (!item || !item->isEnabled()) return;
        const kelp::Rect box = kelp::worldBoundingBox(*item);
        out.push_back({"button " + describe(box), box, item});
    });
    return out;
}

} // namespace testsupport
