#pragma once
// The loading scene: the logo animation plays while the shared resources
// load, one loading step per frame (LoadingSteps.h), so the animation keeps
// moving. The game is entered once loading and the logo's "walk" movement
// have both finished: automatically on the first frame after 2 s, or earlier
// by a tap (the hint label then invites one).
//
// The load time (the frames of steps 0 to 38) decides the fast-device flag
// that later screens read to lighten their effects.
// Main thread only.
#include "kelp/scene/Layer.h"

#include <functional>
#include <string>
#include <vector>

class VoLableTTF;

namespace kelp {
class Armature;
class Node;
class Event;
class Scene;
class Touch;
enum class MovementEventType;
} // namespace kelp

class StartLogoScene : public kelp::Layer {
public:
    /// Seconds within which the timed steps must load for a fast device,
    /// and before which the game is not entered without a tap.
    static constexpr float kFastLoadSeconds = 2.0f;
    /// The last step whose frame counts towards the load time.
    static constexpr int kLastTimedStep = 38;

    using StepRunner = std::function<void(int step)>;
    using SceneFactory = std::function<kelp::Scene*()>;

    /// A new scene holding a new loading layer.
    static kelp::Scene* scene();
    static StartLogoScene* create();

    /// Replaces what a loading step does (null: runLoadingStep). For tests.
    static void setStepRunner(StepRunner runner);
    /// Replaces the scene entered (null: GameScene::scene). For tests.
    static void setNextSceneFactory(SceneFactory factory);

    /// The fast-device rule: at most 2.0 s of load time.
    static bool isFastLoad(float loadTime) { return loadTime <= kFastLoadSeconds; }

    bool init() override;
    void update(float dt) override;

    /// Leaves the loading scene (once): sets the fast-device flag, logs and
    /// replaces the running scene by the game scene.
    void enterGame();
    /// Shows (once) which core tables are damaged (`files`) and how to
    /// restore them, in a band below the logo that the text fits in.
    void showDamagedContent(const std::vector<std::string>& files);
    /// The logo's movement call-back: "walk" completing sets walk finished.
    void onAnimationEvent(kelp::Armature* armature, kelp::MovementEventType type, const std::string& movementId);

    bool onTouchBegan(kelp::Touch* touch, kelp::Event* event);
    void onTouchEnded(kelp::Touch* touch, kelp::Event* event);

    float getElapsedTime() const { return elapsedTime; }
    float getLoadTime() const { return loadTime; }
    int getLoadingStep() const { return loadingStep; }
    bool isWalkFinished() const { return walkFinished; }
    bool isLoadingFinished() const { return loadingFinished; }
    bool hasEnteredGame() const { return entered; }
    VoLableTTF* getVersionLabel() const { return versionLabel; }
    VoLableTTF* getHintLabel() const { return hintLabel; }
    /// The message shown instead of entering the game when core tables are damaged.
    VoLableTTF* getDamagedContentLabel() const { return damagedLabel; }
    kelp::Node* getDamagedContentBand() const { return damagedBand; }
    kelp::Armature* getLogoArmature() const { return logo; }
    kelp::Scene* getNextScene() const { return nextScene; }

private:
    float elapsedTime = 0.0f;
    float loadTime = 0.0f;
    int loadingStep = 0;
    VoLableTTF* versionLabel = nullptr; // children
    VoLableTTF* hintLabel = nullptr;
    kelp::Armature* logo = nullptr;
    bool walkFinished = false;
    bool loadingFinished = false;
    bool entered = false;
    std::vector<std::string> damagedContent; ///< core tables that loaded empty
    VoLableTTF* damagedLabel = nullptr;      ///< the message naming them
    kelp::Node* damagedBand = nullptr;       ///< the dark band behind it
    kelp::Scene* nextScene = nullptr;        // owned by the director once running
};
