/*
 * Finds room for a rising label by testing a grid of places around the wanted one against the
 * boxes already taken. place() only searches: the caller must pass the label it then shows to
 * track(), or later searches will not avoid it. Finished labels are pruned at the start of each
 * search, so no one has to unregister them.
 */
#include "battle/LabelSpacer.h"

#include "kelp/scene/NodeBounds.h"

#include <algorithm>
#include <cmath>

// The box grows upwards only. A 40 x 20 label at (100, 50) with rise 30 covers x 80 to 120 and y
// 40 to 90; a negative rise counts as 0.
kelp::Rect LabelSpacer::sweptBox(const kelp::Vec2& at, const kelp::Size& size, float rise) {
    return kelp::Rect(at.x - size.width / 2, at.y - size.height / 2, size.width, size.height + std::max(0.0f, rise));
}

void LabelSpacer::prune() {
    // The RefPtr keeps a label alive after it leaves its parent, so asking it here is valid.
    live_.erase(std::remove_if(live_.begin(), live_.end(),
                               [](const Live& l) { return !l.node->getParent() || !l.node->isVisibleInTree(); }),
                live_.end());
}

size_t LabelSpacer::live() {
    prune();
    return live_.size();
}

void LabelSpacer::track(kelp::Node* label, float rise) {
    if (label) live_.push_back({kelp::RefPtr<kelp::Node>(label), rise});
}

std::optional<kelp::Vec2> LabelSpacer::place(const kelp::Vec2& at, const kelp::Size& size, float rise,
                                             const kelp::Rect& bounds, const std::vector<kelp::Rect>& keepOut) {
    prune();
    std::vector<kelp::Rect> taken = keepOut;
    for (const Live& l : live_) {
        // These boxes are in world coordinates, so `at`, `bounds` and `keepOut` must be too.
        kelp::Rect box = kelp::worldBoundingBox(*l.node);
        box.size.height += l.rise; // it may still rise that far
        taken.push_back(box);
    }
    // Steps of a label's size around the wanted place, nearest first.
    struct Step {
        int dx, dy;
    };
    std::vector<Step> steps;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -2; dx <= 2; ++dx) steps.push_back({dx, dy});
    // The stable sort keeps the loop order among equal distances: after the wanted place come
    // below, left, right, then above.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
        return a.dx * a.dx + a.dy * a.dy < b.dx * b.dx + b.dy * b.dy;
    });
    const float gap = 2.0f;
    for (const Step& s : steps) {
        const kelp::Vec2 c(at.x + s.dx * (size.width + gap), at.y + s.dy * (size.height + gap));
        const kelp::Rect box = sweptBox(c, size, rise);
        if (box.getMinX() < bounds.getMinX() || box.getMaxX() > bounds.getMaxX() || box.getMinY() < bounds.getMinY() ||
            box.getMaxY() > bounds.getMaxY())
            continue;
        // The comparisons are strict, so boxes that merely share an edge do not collide.
        const bool clear = std::none_of(taken.begin(), taken.end(), [&](const kelp::Rect& t) {
            return box.getMinX() < t.getMaxX() && t.getMinX() < box.getMaxX() && box.getMinY() < t.getMaxY() &&
                   t.getMinY() < box.getMaxY();
        });
        if (clear) return c;
    }
    return std::nullopt;
}
