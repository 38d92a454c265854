#pragma once
// The battle layer's screen rules (GameLayerScreen.cpp): the board that lets
// one banner show at a time and the spacer that keeps rising value labels
// apart and off the HUD.
#include "battle/BannerBoard.h"
#include "battle/LabelSpacer.h"

struct ScreenLayoutState {
    BannerBoard banners;
    LabelSpacer valueLabels;
};
