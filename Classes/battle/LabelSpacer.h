#pragma once
// Places the value labels that rise beside caught fish so that none covers
// another still on screen (counting the rise it has left) and none covers
// the HUD's panels and bars. A label that finds no free place near where it
// was wanted is not shown; its coin flies all the same.
#include "kelp/base/Ref.h"
#include "kelp/math/Geometry.h"
#include "kelp/scene/Node.h"

#include <optional>
#include <vector>

class LabelSpacer {
public:
    /// A free centre for a label of `size` wanted centred at `at`, which will
    /// rise by `rise`: inside `bounds`, clear of `keepOut` and of the labels
    /// tracked and still shown. Nearer places first; null when none is free.
    std::optional<kelp::Vec2> place(const kelp::Vec2& at, const kelp::Size& size, float rise, const kelp::Rect& bounds,
                                    const std::vector<kelp::Rect>& keepOut);
    /// Remembers a label placed (until it is hidden or leaves its parent).
    void track(kelp::Node* label, float rise);
    /// Labels still tracked (after dropping the finished ones).
    size_t live();
    void clear() { live_.clear(); }

    /// The box a label centred at `at` sweeps while it rises.
    static kelp::Rect sweptBox(const kelp::Vec2& at, const kelp::Size& size, float rise);

private:
    struct Live {
        kelp::RefPtr<kelp::Node> node;
        float rise = 0.0f;
    };
    void prune();
    std::vector<Live> live_;
};
