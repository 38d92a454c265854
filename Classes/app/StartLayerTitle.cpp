// The title screen's content: its atlases, the water background, the logo,
// the text panel, the more-games button, and the demonstration shoals that
// swim across in a physics world of their own.
#include "app/StartLayer.h"

#include "host/HostBridge.h"
#include "SpriteCache/SpriteCache.h"
#include "battle/objects/Fish.h"
#include "core/TextUtil.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "media/GB2ShapeCache.h"
#include "media/ResourceCache.h"
#include "media/SoundManager.h"
#include "media/WaterSurface.h"
#include "ui/VoButton.h"
#include "ui/VoLableTTF.h"

#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/ui/Menu.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kTitlePathSize = 200;
constexpr int kTitleFishKind = 1;
constexpr float kShoalInterval = 10.0f;

// Reads the game object back from its body's user data. The pointer must have been stored as a
// BaseGameObject*, because reinterpret_cast makes no adjustment for a derived class. The screen
// body is made from a default definition with no user data, so it gives null, as does a null
// fixture.
BaseGameObject* objectOf(b2Fixture* fixture) {
    b2Body* body = fixture ? fixture->GetBody() : nullptr;
    return body ? reinterpret_cast<BaseGameObject*>(body->GetUserData().pointer) : nullptr;
}

} // namespace

// Both loads have their counterpart in releaseTitleContent: the frames are removed by the same
// plist name and the batch by this layer's ID, so a change here needs the same change there.
void StartLayer::loadTitleAtlases() {
    kelp::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Game/StartUI.plist");
    ResourceCache* resources = ResourceCache::sharedReourceCache();
    char texture[kTitlePathSize];
    char plist[kTitlePathSize];
    resources->getResFilePath("Images/Game/StartFish.png", texture, kTitlePathSize);
    resources->getResFilePath("Images/Game/StartFish.plist", plist, kTitlePathSize);
    SpriteCache::sharedSpriteCache()->addLayerBatchWithFiles(texture, plist, this, 2);
}

void StartLayer::initPhysicsWorld() {
    kelp::log("initPhysicsWorld");
    // Without gravity nothing pulls the shoals off their paths.
    world = new b2World(b2Vec2(0.0f, 0.0f));
    world->SetContinuousPhysics(true);
    world->SetContactListener(this);
    // The default definition gives a static body at the origin. Box2D only reports contacts when
    // at least one of the two bodies is dynamic, so the fish have to supply the dynamic one.
    b2BodyDef def;
    screenBody = world->CreateBody(&def);
    GB2ShapeCache::sharedShapeCache()->addFixturesToBody(screenBody, kScreenShape);
    kelp::log("initPhysicsWorld finish");
}

void StartLayer::addTitleDecorations() {
    const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
    // Has to be the height that the positions below are worked out from, since layoutForWindow
    // later shifts them by the difference from it.
    laidOutHeight = win.height;

    kelp::Node* container = kelp::Node::create();
    addChild(container, 1);
    background = ResourceCache::sharedReourceCache()->getSpriteByFilename("Images/Scene/GameLayer/startBg.jpg");
    if (kelp::Sprite* bg = background) {
        bg->setPosition(kelp::Vec2(win.width * 0.5f, win.height * 0.5f));
        // Cover the screen whatever its shape: the picture is 16:9.
        const float a = win.width / win.height;
        const float wide = 16.0f / 9.0f;
        // The larger ratio divided by the smaller is never below 1: a 960 x 720 window has a =
        // 1.333 against 1.778 and gives a scale of 1.333, a 2:1 window gives 1.125, and 16:9 gives
        // exactly 1.
        bg->setScale(std::max(a, wide) / std::min(a, wide));
        WaterSurface::apply(bg, "shader/WaterWave");
        container->addChild(bg);
    }

    logo = kelp::Sprite::createWithSpriteFrameName("logo.png");
    if (logo) {
        logo->setPosition(kelp::Vec2(480, 360 + titleBandOffset()));
        addChild(logo, 3);
        // Up 10 in one second, then back down by the same amount, so each round ends at the height
        // where it began.
        kelp::ActionInterval* bob = kelp::MoveBy::create(1.0f, kelp::Vec2(0, 10));
        logo->runAction(kelp::RepeatForever::create(kelp::Sequence::create(bob, bob->reverse(), nullptr)));
    }

    if (kelp::Scale9Sprite* panel = kelp::Scale9Sprite::createWithSpriteFrameName("kefuBg.png")) {
        panel->setPreferredSize(kelp::Size(239, 28));
        panel->setAnchorPoint(kelp::Vec2(0, 1));
        panel->setPosition(kelp::Vec2(2, win.height - 3));
        addChild(panel, 1028);
        textPanel = panel;
    }
    // The text is a sibling of the panel, not its child, so it needs the higher z-order to show on
    // top, and layoutForWindow has to move both. With top left anchors it starts 4 to the right of
    // the panel's corner and 2 below it.
    if (VoLableTTF* line = VoLableTTF::create(LoadString(304), "Arial", 18)) {
        line->setAnchorPoint(kelp::Vec2(0, 1));
        line->setPosition(kelp::Vec2(6, win.height - 5));
        addChild(line, 1048);
        textLine = line;
    }
}

// Shifts things by the change in height instead of placing them afresh. From 540 to 720 dy is 180:
// the logo and the start button rise by 90, just as titleBandOffset grows from 0 to 90, and the
// text panel and its line rise by the full 180 to keep their distance from the top edge.
void StartLayer::layoutForWindow() {
    const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
    const float dy = win.height - laidOutHeight;
    if (dy == 0.0f) return;
    laidOutHeight = win.height;
    if (background) {
        background->setPosition(kelp::Vec2(win.width * 0.5f, win.height * 0.5f));
        // The same covering rule as in addTitleDecorations; the two must stay alike, or the
        // picture would change size on the first window change.
        const float a = win.width / win.height;
        const float wide = 16.0f / 9.0f;
        background->setScale(std::max(a, wide) / std::min(a, wide));
    }
    // The bobbing logo moves by the band's shift, whatever its phase.
    kelp::Node* startButton =
        startMenu && !startMenu->getChildren().empty() ? startMenu->getChildren().front() : nullptr;
    // The cast gives both list entries one type, which the braced list needs. The button is moved
    // and not its menu, which stays at the origin.
    for (kelp::Node* n : {static_cast<kelp::Node*>(logo), startButton}) {
        if (n) n->setPositionY(n->getPositionY() + dy / 2);
    }
    for (kelp::Node* n : {textPanel, textLine}) {
        if (n) n->setPositionY(n->getPositionY() + dy);
    }
}

// The direct call supplies the first shoal without waiting for the timer. The interval of 0 runs
// gameUpdate on every frame. Both timers are stopped by name in endTitleContent, so a timer added
// here needs a line there.
void StartLayer::startDemonstrationFish() {
    createFish(0.0f);
    schedule(&StartLayer::createFish, kShoalInterval);
    schedule(&StartLayer::gameUpdate, 0.0f);
}

void StartLayer::addMoreGameButton() {
    if (!HostBridge::IsHaveMoreGame()) return;
    VoButton* button = VoButton::create("moreGame.png", [this](kelp::Ref* sender) { onMoreGame(sender); });
    if (!button) return;
    button->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
    button->setPosition(kelp::Vec2(154, 41));
    kelp::Menu* menu = kelp::Menu::create(button, nullptr);
    menu->setPosition(kelp::Vec2(0, 0));
    addChild(menu, 1028);
}

void StartLayer::onMoreGame(kelp::Ref*) {
    SoundManager::sharedSoundManager()->playEffect("Sound/ogg/click.ogg", false);
    HostBridge::ShowMoreGame();
}

// The time argument is unused; it is there so that the method can serve as a timer call-back.
void StartLayer::createFish(float) {
    const int pathId = kelp::Random::randomInt(0, 13);
    const int count = kelp::Random::randomInt(2, 4);
    createShoal(kTitleFishKind, pathId, count);
}

// The layer owns the new shoal and its fish through the shoals list, while each fish keeps a plain
// pointer back to its shoal. An unknown kind or path, or a world that is already gone, is logged
// and leaves the list unchanged.
void StartLayer::createShoal(int fishId, int pathId, int count) {
    FishInfo* info = FishInfoCache::sharedFishInfoCache()->getFishInfoById(fishId);
    FishPath* path = FishPathCache::sharedFishPathCache()->getFishPathById(pathId);
    if (!info || !path || !world || !Fish::canCreate(info)) {
        kelp::log("fish %d with path %d not exists", fishId, pathId);
        return;
    }
    // The battle's formation: the first fish in the centre of a 3 x 3 grid,
    // the others in distinct cells around it.
    auto* shoal = new FishShoal();
    for (const kelp::Vec2& offset : BaseFish::shoalOffsets(count, info)) {
        auto* fish = new Fish(this, info, path, offset.x, offset.y);
        fish->addCollider(world);
        fish->setShoalRef(shoal);
        // The fish counts as entering until its body touches the screen outline, when
        // processEnterScreen sets it swimming.
        fish->setFishStatus(FISH_ENTERING);
        shoal->push_back(fish);
    }
    shoals.push_back(shoal);
}

// The step comes first because its contact call-backs only mark the fish that have left. Box2D's
// world is locked during Step and bodies must not be destroyed then, so the marked fish are
// deleted in the loop afterwards.
void StartLayer::gameUpdate(float dt) {
    if (world) world->Step(dt, 7, 7);
    for (auto shoalIt = shoals.begin(); shoalIt != shoals.end();) {
        FishShoal* shoal = *shoalIt;
        for (auto it = shoal->begin(); it != shoal->end();) {
            BaseFish* fish = *it;
            if (fish->needDestory()) {
                // Erasing returns the next position, so the loop goes on without stepping over a
                // fish, and the list no longer holds the pointer when the fish is deleted.
                it = shoal->erase(it);
                delete fish;
            } else {
                fish->gameObjectUpdate(dt);
                ++it;
            }
        }
        // A shoal goes only after its last fish, so no living fish is left pointing at a deleted
        // shoal.
        if (shoal->empty()) {
            shoalIt = shoals.erase(shoalIt);
            delete shoal;
        } else {
            ++shoalIt;
        }
    }
}

// Either fixture may be the outline, so both sides are tried; contacts between two fish match
// neither and are ignored. A fish of several polygons arrives here once for each of them.
void StartLayer::BeginContact(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    if (a->GetBody() == screenBody)
        processEnterScreen(objectOf(b));
    else if (b->GetBody() == screenBody)
        processEnterScreen(objectOf(a));
}

void StartLayer::EndContact(b2Contact* contact) {
    b2Body* a = contact->GetFixtureA()->GetBody();
    b2Body* b = contact->GetFixtureB()->GetBody();
    if (a != screenBody && b != screenBody) return;
    b2Body* other = a == screenBody ? b : a;
    // A fish is several polygons, each with its own contact: it has left the
    // screen only once none of them touches the outline any more.
    for (b2ContactEdge* e = other->GetContactList(); e; e = e->next) {
        // The ending contact has to be left out by hand: when Box2D destroys a contact it makes
        // this call while that contact is still in the list and still reads as touching. For a
        // fish of three polygons the first two calls return here and the third marks it as gone.
        if (e->other == screenBody && e->contact != contact && e->contact->IsTouching()) return;
    }
    processOutOfScreen(reinterpret_cast<BaseGameObject*>(other->GetUserData().pointer));
}

void StartLayer::processEnterScreen(BaseGameObject* object) {
    if (!object || object->getGameObjectType() != OBJECT_FISH) return;
    auto* fish = static_cast<BaseFish*>(object);
    // Fish in a group keep that status; the others become swimming, and doing so again for a
    // further polygon changes nothing.
    if (fish->getFishStatus() != FISH_IN_GROUP) fish->setFishStatus(FISH_SWIMMING);
}

void StartLayer::processOutOfScreen(BaseGameObject* object) {
    if (!object || object->getGameObjectType() != OBJECT_FISH) return;
    auto* fish = static_cast<BaseFish*>(object);
    // Only sets a mark, as this runs inside the world's step; gameUpdate deletes the fish. A
    // caught fish is not marked for leaving the screen.
    if (!fish->isCatched()) fish->setDestory();
}

namespace {

// Deletes the fish, the shoals, the screen body and the world. The contact
// listener goes first: destroying a body ends its contacts, and those calls
// must not reach fish that are being deleted.
void deleteTitleWorld(FishShoalList& shoals, b2World*& world, b2Body*& screenBody) {
    if (world) world->SetContactListener(nullptr);
    // The fish go while the world still exists, because their colliders were created in it.
    for (FishShoal* shoal : shoals) {
        for (BaseFish* fish : *shoal) delete fish;
        delete shoal;
    }
    shoals.clear();
    if (world && screenBody) world->DestroyBody(screenBody);
    // With the list empty and both pointers null a second call finds nothing to do. That happens
    // after every start: endTitleContent cleans up first and the destructor calls this again.
    screenBody = nullptr;
    delete world;
    world = nullptr;
}

} // namespace

void StartLayer::endTitleContent() {
    unschedule(&StartLayer::createFish);
    unschedule(&StartLayer::gameUpdate);
    deleteTitleWorld(shoals, world, screenBody);
}

void StartLayer::releaseTitleContent() {
    kelp::log("StartLayer dealloc begin");
    kelp::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("Images/Game/StartUI.plist");
    SpriteCache::sharedSpriteCache()->removeLayerBatchByTag(static_cast<int>(getID()));
    // Still set when the game ends on the title screen.
    deleteTitleWorld(shoals, world, screenBody);
}
