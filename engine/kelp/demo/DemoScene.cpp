/*
 * Builds the demo screen: createDemoScene makes a scene and puts one DemoLayer in it, whose init
 * adds the exhibits one helper at a time. The atlas has to load before the helpers run, because
 * they create their sprites by frame name. Once built, the screen moves through repeating actions,
 * while touches and key releases arrive through listeners bound to the layer. A finished touch
 * ends in releaseBubble, which raises the file-wide count that tapCount reports.
 */
#include "kelp/demo/DemoScene.h"

#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/Touch.h"
#include "kelp/scene/ClippingNode.h"
#include "kelp/scene/DrawNode.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/ProgressTimer.h"
#include "kelp/scene/Scene.h"
#include "kelp/scene/Sprite.h"
#include "kelp/scene/SpriteBatchNode.h"
#include "kelp/demo/DemoExtras.h"
#include <cmath>

namespace kelp::demo {

namespace {

// Counts for the whole process: a second demo scene carries on from the first one's total.
int g_taps = 0;

class DemoLayer : public Layer {
public:
    // The layer joins the autorelease pool only after init succeeds; a failed one is deleted here,
    // as nothing else refers to it yet. The caller must add the result to a parent or retain it to
    // keep it.
    static DemoLayer* create() {
        auto* l = new DemoLayer();
        if (l->init()) {
            l->autorelease();
            return l;
        }
        delete l;
        return nullptr;
    }

    bool init() override {
        if (!Layer::init()) return false;
        if (!loadDemoAtlas()) {
            kelp::log("demo: the atlas could not be made");
            return false;
        }
        addBackground();
        addBlock();
        addFishRow();
        addStarRing();
        addDrawNode();
        addProgressTimer();
        addInvertedClip();
        addMaskedClip();
        addExtras(this);
        addInput();
        return true;
    }

private:
    void addBackground() {
        auto* bg = LayerColor::create(kBackground);
        addChild(bg, -10);
        // A translucent band over the bottom third: blending over a layer.
        auto* band = LayerColor::create(Color4B(0, 0, 0, 64), 960, 20);
        // Alpha 64 of 255 is about a quarter black, so the background (16, 48, 96) shows through
        // as roughly (12, 36, 72).
        band->setPosition(0, 260);
        addChild(band, -9);
    }

    void addBlock() {
        auto* block = Sprite::createWithSpriteFrameName("demo_block.png");
        block->setPosition(kBlockRect.getMidX(), kBlockRect.getMidY());
        addChild(block);
    }

    void addFishRow() {
        const char* frames[5] = {"demo_fish.png", "demo_fish.png", "demo_fish.png", "demo_fish.png",
                                 "demo_fish_rot.png"};
        for (int i = 0; i < 5; ++i) {
            auto* fish = Sprite::createWithSpriteFrameName(frames[i]);
            fish->setPosition(kFishX[i], kFishRowY);
            if (i == 1) fish->setFlippedX(true);
            if (i == 2) fish->setFlippedY(true);
            if (i == 3) fish->setRotation(30);
            addChild(fish, 1);
        }
        // One that swims: back and forth along the top, turning at each end.
        auto* swimmer = Sprite::createWithSpriteFrameName("demo_fish.png");
        swimmer->setPosition(300, 500);
        swimmer->setScale(0.6f);
        auto* there = MoveBy::create(3.0f, Vec2(500, 0));
        // Equal and opposite to the first move, so each round ends at x = 300 where it began and
        // the endless repeat does not drift.
        auto* back = MoveBy::create(3.0f, Vec2(-500, 0));
        swimmer->runAction(
            RepeatForever::create(Sequence::create(FlipX::create(true), there, FlipX::create(false), back, nullptr)));
        addChild(swimmer, 2);
    }

    void addStarRing() {
        // A batch draws from a single texture, so it must be given the page that holds the star
        // frame. init has already checked that this page loads.
        auto* page = loadDemoAtlas();
        auto* batch = SpriteBatchNode::createWithTexture(page, 16);
        batch->setPosition(0, 0);
        auto* ring = Node::create();
        ring->setPosition(820, 400);
        for (int i = 0; i < 12; ++i) {
            // Twelve stars stand 30 degrees apart on a circle of radius 80 around the ring's
            // origin; star 3 lands at (0, 80).
            float a = i * 2 * PI / 12;
            auto* star = Sprite::createWithSpriteFrameName("demo_star.png");
            star->setPosition(std::cos(a) * 80, std::sin(a) * 80);
            star->setScale(0.5f + 0.05f * i);
            star->runAction(RepeatForever::create(RotateBy::create(1.0f + 0.1f * i, 360)));
            batch->addChild(star, i);
        }
        ring->addChild(batch);
        ring->runAction(RepeatForever::create(RotateBy::create(12.0f, -360)));
        addChild(ring, 1);

        // A pulsing disc in the middle of the ring.
        auto* heart = Sprite::createWithSpriteFrameName("demo_disc.png");
        heart->setPosition(820, 400);
        heart->setColor(Color3B(255, 120, 120));
        heart->runAction(
            RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 1.2f), ScaleTo::create(0.5f, 0.8f), nullptr)));
        addChild(heart, 1);
    }

    void addDrawNode() {
        auto* d = DrawNode::create();
        // kTriangleInner must stay inside this shape. At the rectangle's top, y = 85, the triangle
        // spans x 70 to 170 and the rectangle only 100 to 140.
        d->drawTriangle(Vec2(40, 40), Vec2(200, 40), Vec2(120, 160), Color4F(kTriangleColor));
        d->drawSegment(Vec2(40, 200), Vec2(220, 240), 4, Color4F(1, 1, 1, 1));
        d->drawDot(Vec2(240, 220), 8, Color4F(1, 0.3f, 0.3f, 1));
        d->drawCircle(Vec2(120, 90), 70, 0, 48, false, Color4F(1, 1, 1, 0.5f));
        addChild(d, 1);
    }

    void addProgressTimer() {
        auto* sprite = Sprite::createWithSpriteFrameName("demo_disc.png");
        auto* timer = ProgressTimer::create(sprite);
        timer->setType(ProgressTimer::Type::RADIAL);
        timer->setPosition(330, 100);
        timer->setScale(2.0f);
        timer->setColor(Color3B(120, 255, 160));
        timer->runAction(RepeatForever::create(ProgressFromTo::create(2.0f, 0, 100)));
        addChild(timer, 1);
    }

    void addInvertedClip() {
        auto* hole = DrawNode::create();
        hole->drawSolidCircle(kHoleCenter, kHoleRadius, 0, 64, Color4F(1, 1, 1, 1));
        auto* clip = ClippingNode::create(hole);
        // Inverted, the clip draws its children outside the circle, which is centred in the panel
        // and so leaves a round hole.
        clip->setInverted(true);
        auto* panel = LayerColor::create(kPanelColor, kPanelRect.size.width, kPanelRect.size.height);
        panel->setPosition(kPanelRect.origin);
        clip->addChild(panel);
        // Something moving behind the hole's edge, clipped with the panel.
        auto* star = Sprite::createWithSpriteFrameName("demo_star.png");
        star->setPosition(kPanelRect.getMinX() + 30, kPanelRect.getMaxY() - 30);
        star->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
        clip->addChild(star, 1);
        addChild(clip, 1);
    }

    void addMaskedClip() {
        auto* mask = Sprite::createWithSpriteFrameName("demo_mask.png");
        mask->setPosition(kMaskCenter);
        mask->setScale(2.0f);
        auto* clip = ClippingNode::create(mask);
        // Makes the mask's alpha, not its whole quad, decide where the fill shows.
        // kMaskVisibleRadius records where that edge falls, so it has to change along with this
        // threshold or the mask's scale.
        clip->setAlphaThreshold(0.5f);
        auto* fill = LayerColor::create(kMaskedColor, 200, 200);
        // Half of the 200 by 200 size each way centres the fill on the mask.
        fill->setPosition(kMaskCenter.x - 100, kMaskCenter.y - 100);
        clip->addChild(fill);
        addChild(clip, 1);
    }

    void addInput() {
        auto* touch = EventListenerTouchOneByOne::create();
        touch->setSwallowTouches(true);
        touch->onTouchBegan = [](Touch*, Event*) { return true; };
        touch->onTouchEnded = [this](Touch* t, Event*) { releaseBubble(t->getLocation()); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);

        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [](KeyCode code, Event*) {
            if (code == KeyCode::KEY_BACK) Director::getInstance()->end();
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    }

    void releaseBubble(const Vec2& at) {
        ++g_taps;
        auto* b = Sprite::createWithSpriteFrameName("demo_bubble.png");
        // The touch location is used without conversion, which holds while the layer stays unmoved
        // and unscaled in its scene.
        b->setPosition(at);
        // Both halves of the spawn last 1.5 seconds; the sprite then removes itself, or every tap
        // would leave an invisible child on the layer.
        b->runAction(Sequence::create(Spawn::create(MoveBy::create(1.5f, Vec2(0, 120)), FadeOut::create(1.5f), nullptr),
                                      RemoveSelf::create(), nullptr));
        addChild(b, 5);
    }
};

} // namespace

int tapCount() { return g_taps; }

Scene* createDemoScene() {
    auto* scene = Scene::create();
    if (!scene) return nullptr;
    auto* layer = DemoLayer::create();
    // Without an atlas there is no layer, and the scene comes back empty rather than null. Code
    // that looks up kDemoLayerTag must allow for that.
    if (layer) scene->addChild(layer, 0, kDemoLayerTag);
    return scene;
}

} // namespace kelp::demo
