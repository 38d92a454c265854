// Set-up, the frame loop, the screen rules, tear-down and the Back key of the
// battle layer.
#include "battle/GameLayer.h"

#include "base/Log.h"

namespace {
GameLayer* s_instance = nullptr;
}

GameLayer* GameLayer::create() {
    auto* layer = new GameLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

GameLayer* GameLayer::getInstance() { return s_instance; }

BigNumInfo& GameLayer::stageDamage() {
    static BigNumInfo v;
    return v;
}

BigNumInfo& GameLayer::stageBudget() {
    static BigNumInfo v;
    return v;
}

bool& GameLayer::firstFrameDone() {
    static bool v = false;
    return v;
}

bool& GameLayer::timeAwardPending() {
    static bool v = true;
    return v;
}

int& GameLayer::lastSpawnKind() {
    static int v = -1;
    return v;
}

int& GameLayer::lastCreditPath() {
    static int v = -1;
    return v;
}

GameLayer::~GameLayer() = default;

bool GameLayer::init() {
    kelp::log("game init");
    if (!BaseLayer::init()) return false;
    s_instance = this;
    kelp::log("all init finish,start game");
    return true;
}
