// Until the game's own application shell takes over, the executable shows
// the engine's demonstration scene through the real main loop and options.
#include "app/Application.h"
#include "app/Director.h"
#include "demo/DemoScene.h"
#include "scene/Scene.h"

namespace {

class DemoApplication : public kelp::Application {
public:
    bool applicationDidFinishLaunching() override {
        kelp::Director* director = kelp::Director::getInstance();
        director->setAnimationInterval(1.0 / 60);
        kelp::Scene* scene = kelp::demo::createDemoScene();
        if (!scene) return false;
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { kelp::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { kelp::Director::getInstance()->startAnimation(); }
};

} // namespace

int main(int argc, char** argv) {
    DemoApplication app;
    return app.run(argc, argv);
}
