#pragma once
// The battle layer's screen rules (GameLayerScreen.cpp): the board that lets
// one banner show at a time, the spacer that keeps rising value labels
// apart and off the HUD, and the pieces that keep their distance from the
// top edge when the window changes shape.
#include "battle/BannerBoard.h"
#include "battle/LabelSpacer.h"

#include "kelp/base/Ref.h"
#include "kelp/math/Geometry.h"
#include "kelp/scene/Node.h"

#include <vector>

struct ScreenLayoutState {
    BannerBoard banners;
    LabelSpacer valueLabels;
    /// Children of the layer placed from the top edge (held: some leave it).
    std::vector<kelp::RefPtr<kelp::Node>> topAnchored;
    /// What an opaque panel covers of the window (SetSeaCovered); zero: nothing.
    kelp::Rect seaCovered;
};
