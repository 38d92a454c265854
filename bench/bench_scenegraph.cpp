// Headless frame cost of the scene graph with the null renderer: N fish-like
// sprites, each with a looping frame animation in a speed action and a
// Bezier path in a speed action, plus a 0.1 s timer per layer, stepped at
// 1/60 s. Measures the engine's share of a battle frame (actions, scheduler,
// visit, quad building) without any GL work.
//
//   bench_scenegraph [--benchmark_min_time=0.5]
#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "kelp/renderer/NullRenderer.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/Scene.h"
#include "kelp/scene/Sprite.h"
#include "kelp/scene/SpriteBatchNode.h"
#include "kelp/textures/SpriteFrame.h"
#include "kelp/textures/Texture2D.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace kelp;

namespace {

void buildScene(int count, bool batched) {
    Director* d = Director::getInstance();
    d->reset();
    std::vector<uint8_t> px(256 * 64 * 4, 255);
    Texture2D* page = Texture2D::createWithData(px.data(), 256, 64, true);
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 5; ++i) frames.push_back(SpriteFrame::createWithTexture(page, Rect(float(i * 48), 0, 48, 32)));
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    Node* parent = layer;
    if (batched) {
        parent = SpriteBatchNode::createWithTexture(page, count);
        layer->addChild(parent);
    }
    int ticks = 0;
    layer->schedule([&ticks](float) { ++ticks; }, 0.1f, "groups");
    for (int i = 0; i < count; ++i) {
        Sprite* s = Sprite::createWithSpriteFrame(frames[0]);
        s->setPosition(float(i % 30) * 32, float(i / 30) * 50);
        parent->addChild(s, i % 4);
        auto* anim = Animate::create(Animation::createWithSpriteFrames(frames, 0.1f));
        s->runAction(Speed::create(RepeatForever::create(anim), 0.9f))->setTag(2);
        BezierConfig c{Vec2(900, 100), Vec2(300, 500), Vec2(600, -200)};
        auto* path = Sequence::create(BezierBy::create(8.0f, c), BezierBy::create(8.0f, c)->reverse(), nullptr);
        s->runAction(Speed::create(RepeatForever::create(path), 1.0f))->setTag(1);
    }
    d->runWithScene(scene);
    d->drawScene(0);
}

void BM_Frame(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool batched = state.range(1) != 0;
    buildScene(count, batched);
    Director* d = Director::getInstance();
    for (auto _ : state) d->drawScene(1.0f / 60.0f);
    state.counters["quads/frame"] = double(d->getNullRenderer()->frameStats().quads);
    state.counters["submissions/frame"] = double(d->getNullRenderer()->frameStats().submissions);
    state.SetItemsProcessed(state.iterations() * count);
    d->reset();
}

} // namespace

BENCHMARK(BM_Frame)->ArgsProduct({{100, 300, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
