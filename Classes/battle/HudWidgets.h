#pragma once
// The battle layer's on-screen furniture (GameLayerHud.cpp): background,
// cannon plates, the stage progress bar, the stage label, the counters, the
// edge buttons, the skill panel, the free-crystal sprite and the two upgrade
// panels. Built once with the layer; every pointer is a child of the layer
// (or of another widget here) and is not owned by this record.
#include "kelp/math/Geometry.h"

namespace kelp {
class Label;
class Menu;
class Node;
class ProgressTimer;
class Scale9Sprite;
class Sprite;
} // namespace kelp
class CannonUpgradeInfoNode;
class ViceCannonUpgradeInfoNode;
class VoButton;

struct HudWidgets {
    kelp::Sprite* background = nullptr;
    kelp::Scale9Sprite* leftCannonPlate = nullptr;
    kelp::Scale9Sprite* rightCannonPlate = nullptr;
    kelp::Node* hpContainer = nullptr;
    kelp::ProgressTimer* hpBar = nullptr;
    kelp::Label* stageLabel = nullptr;
    kelp::Scale9Sprite* stageLabelPlate = nullptr;
    kelp::Label* coinLabel = nullptr;
    kelp::Label* crystalLabel = nullptr;
    kelp::Menu* upgradeMenu = nullptr;
    VoButton* soundButton = nullptr;
    kelp::Node* skillPanel = nullptr;
    kelp::Sprite* freeCrystalSprite = nullptr;
    CannonUpgradeInfoNode* cannonUpgradeInfo = nullptr;
    ViceCannonUpgradeInfoNode* viceCannonUpgradeInfo = nullptr;
    /// What an opaque panel covers of the window (SetSeaCovered); zero: nothing.
    kelp::Rect seaCovered;
};
