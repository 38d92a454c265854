#pragma once
// The holder of the one game scene: the parent of the title layer, later of
// the battle layer, and of every full-screen pop-up over the battle (they add
// themselves to GameScene::getInstance()).
namespace kelp {
class Scene;
}

class GameScene {
public:
    /// A new (autoreleased) scene holding a new StartLayer at z-order 0 (an
    /// empty scene when the title layer cannot be built); remembered as the
    /// instance. Null when the scene itself cannot be made.
    static kelp::Scene* scene();
    /// The scene made last; null before the first and once it was destroyed.
    static kelp::Scene* getInstance();
};
