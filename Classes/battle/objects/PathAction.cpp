/*
 * Turns a path into a heading for a move, a runnable action, and the time the swim enters a
 * rectangle. The last two walk the same sections with the same offset, so the time found is in
 * path seconds, before any speed factor.
 */
#include "battle/objects/PathAction.h"

#include "defs/FishPathCache.h"

#include "kelp/actions/Actions.h"

#include <cmath>
#include <numbers>
#include <vector>

float headingOfMove(float dx, float dy) {
    // Handled apart to avoid dividing by zero; no move at all also gives 90.
    if (dx == 0.0f) return dy < 0.0f ? -90.0f : 90.0f;
    const float a = std::atan(dy / dx) * 180.0f / std::numbers::pi_v<float>;
    // Results stay above -180 and up to 180: a move of (1, 1) gives 180 - 45 = 135, and (-1, 1)
    // gives 45.
    if (dx > 0.0f) return (dy < 0.0f ? -180.0f : 180.0f) - a;
    return -a;
}

kelp::Speed* createPathAction(const FishPath* path, const kelp::Vec2& offset, int tag) {
    if (!path || path->getBezierSectionCount() == 0) return nullptr;
    std::vector<kelp::FiniteTimeAction*> moves;
    for (int i = 0; i < path->getBezierSectionCount(); ++i) {
        const Bezier* b = path->getBezierSectionByIndex(i);
        kelp::BezierConfig c;
        c.controlPoint_1 = b->cp1 + offset;
        c.controlPoint_2 = b->cp2 + offset;
        c.endPosition = b->ep + offset;
        moves.push_back(kelp::BezierTo::create(b->time, c));
    }
    kelp::Speed* swim = kelp::Speed::create(kelp::Sequence::create(moves), 1.0f);
    swim->setTag(tag);
    return swim;
}

std::optional<float> pathTimeIntoView(const FishPath* path, const kelp::Vec2& offset, const kelp::Rect& view) {
    if (!path || path->getBezierSectionCount() == 0) return std::nullopt;
    constexpr int kSamples = 32;
    // Each section starts where the last one ended, as the swim does.
    kelp::Vec2 from = path->getBezierSectionByIndex(0)->sp + offset;
    // Tested separately because the sampling below begins at k = 1.
    if (view.containsPoint(from)) return 0.0f;
    float before = 0.0f;
    for (int i = 0; i < path->getBezierSectionCount(); ++i) {
        const Bezier* b = path->getBezierSectionByIndex(i);
        const kelp::Vec2 c1 = b->cp1 + offset, c2 = b->cp2 + offset, to = b->ep + offset;
        for (int k = 1; k <= kSamples; ++k) {
            const float t = static_cast<float>(k) / kSamples;
            const float u = 1.0f - t;
            const kelp::Vec2 at =
                from * (u * u * u) + c1 * (3.0f * t * u * u) + c2 * (3.0f * t * t * u) + to * (t * t * t);
            // In a 2 s section entered at k = 8, t is 0.25 and 0.5 s is added to the earlier
            // sections. A visit that falls between two samples goes unnoticed.
            if (view.containsPoint(at)) return before + b->time * t;
        }
        before += b->time;
        from = to;
    }
    return std::nullopt;
}
