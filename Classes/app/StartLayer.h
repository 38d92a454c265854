#pragma once
// The title layer: the water background, the logo, a small text panel,
// demonstration shoals that swim across in a physics world of their own,
// the start button and, when the host offers one, a more-games button.
// Its start button replaces it by the battle layer in the same game scene;
// there is no way back.
//
// The initialisation order (init, initUI) and the start button live in
// StartLayer.cpp; the title content (atlases, physics world, decorations,
// demonstration fish, contacts, the end of the content and the tear-down)
// in StartLayerTitle.cpp. Main thread only; the world's contact call-backs
// run inside its step in gameUpdate.
#include "battle/objects/BaseFish.h"

#include "kelp/scene/Layer.h"

#include <box2d/b2_world_callbacks.h>

#include <vector>

class b2Body;
class b2Contact;
class b2World;
class BaseGameObject;

namespace kelp {
class Event;
class Menu;
class Node;
class Sprite;
class Touch;
} // namespace kelp

class StartLayer : public kelp::Layer, public b2ContactListener {
public:
    /// How far the title's logo and start button sit from their 16:9 heights.
    static float titleBandOffset();
    /// z-order of the start button's menu.
    static constexpr int kStartMenuZ = 5;

    static StartLayer* create();
    /// The tear-down of the title content (releaseTitleContent).
    ~StartLayer() override;
    bool init() override;

    /// The start button: login, end of the title content, the battle layer
    /// into the game scene, then this layer leaves. While the battle's
    /// content is still arriving (a browser), the press is kept and the
    /// battle starts once it is in.
    void start(kelp::Ref* sender);
    /// Whether the loading steps the loading scene left for the title have run.
    bool isBattleContentLoaded() const { return lateSteps.empty(); }
    /// Swallows every touch without acting on it.
    bool onTouchBegan(kelp::Touch* touch, kelp::Event* event);

    // ---- title content (StartLayerTitle.cpp) ----------------------------------
    /// Sprite frames "Images/Game/StartUI.plist" and the StartFish batch (z 2).
    void loadTitleAtlases();
    /// The demonstration world and the screen outline (shape 100).
    void initPhysicsWorld();
    /// Music, decorations, start button, demonstration fish, more-games button.
    void initUI();
    /// Water background, logo and the text panel.
    void addTitleDecorations();
    /// The window changed shape: the background covers it, the logo and the
    /// start button keep the middle band, the text panel the top edge.
    void layoutForWindow();
    /// One shoal at once, then one every 10 s; the per-frame update.
    void startDemonstrationFish();
    /// A VoButton "moreGame.png" when the host offers more games.
    void addMoreGameButton();
    void onMoreGame(kelp::Ref* sender);
    /// One demonstration shoal of kind 1 on a random path 0..13 of 2..4 fish.
    void createFish(float dt);
    void createShoal(int fishId, int pathId, int count);
    void gameUpdate(float dt);
    /// One of the loading steps left for the title per frame, once the
    /// content they read has arrived; then the title's music, and the battle
    /// if start was pressed meanwhile.
    void loadLateSteps(float dt);
    /// Half-lit while a press waits for the battle's content.
    void dimStartButton(bool dim);
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void processEnterScreen(BaseGameObject* object);
    void processOutOfScreen(BaseGameObject* object);
    /// Stops the timers, deletes the fish and shoals, the screen body and the world.
    void endTitleContent();
    /// Destructor steps: log, frames and batch released, lists freed.
    void releaseTitleContent();

    const FishShoalList& getShoals() const { return shoals; }
    b2World* getWorld() const { return world; }
    b2Body* getScreenBody() const { return screenBody; }
    kelp::Menu* getStartMenu() const { return startMenu; }
    kelp::Sprite* getBackground() const { return background; }
    kelp::Sprite* getLogo() const { return logo; }
    kelp::Node* getTextPanel() const { return textPanel; }
    kelp::Node* getTextLine() const { return textLine; }

protected:
    FishShoalList shoals;     ///< owned, with their fish
    b2World* world = nullptr; ///< owned
    b2Body* screenBody = nullptr;
    kelp::Menu* startMenu = nullptr; ///< child
    // The decorations, children; placed again by layoutForWindow.
    kelp::Sprite* background = nullptr;
    kelp::Sprite* logo = nullptr;
    kelp::Node* textPanel = nullptr;
    kelp::Node* textLine = nullptr;
    float laidOutHeight = 0.0f; ///< the visible height the title was placed for
    std::vector<int> lateSteps; ///< loading steps still to run here, in order
    bool startPressed = false;  ///< start was pressed before they had run
};
