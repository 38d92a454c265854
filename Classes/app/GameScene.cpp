#include "app/GameScene.h"

#include "app/StartLayer.h"
#include "ui/SaveStatusLine.h"

#include "kelp/base/Log.h"
#include "kelp/scene/Scene.h"

namespace {

kelp::Scene* s_gameScene = nullptr;

// The scene forgets itself when it dies, so nobody reaches a freed scene
// through getInstance() while the process tears down.
class GameSceneNode : public kelp::Scene {
public:
    ~GameSceneNode() override {
        if (s_gameScene == this) s_gameScene = nullptr;
    }
};

} // namespace

kelp::Scene* GameScene::scene() {
    auto* scene = new GameSceneNode();
    if (!scene->init()) {
        delete scene;
        kelp::log("GameScene: scene creation failed");
        return nullptr;
    }
    scene->autorelease();
    s_gameScene = scene;
    if (StartLayer* layer = StartLayer::create()) scene->addChild(layer, 0);
    // Over the title and the battle alike: they are layers of this scene.
    SaveStatusLine::attachTo(scene);
    return scene;
}

kelp::Scene* GameScene::getInstance() { return s_gameScene; }
