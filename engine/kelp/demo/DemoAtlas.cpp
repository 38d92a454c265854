// The demo's atlas, painted into one page and registered through the same
// dictionary path as a packed atlas file (including a rotated frame).
#include "kelp/app/Director.h"
#include "kelp/base/Value.h"
#include "kelp/demo/DemoScene.h"
#include "kelp/textures/Image.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/textures/TextureCache.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kelp::demo {

namespace {

constexpr int kPageW = 320, kPageH = 128;
constexpr const char* kAtlasKey = "kelp-demo-atlas.png";

struct Page {
    std::vector<uint8_t> px = std::vector<uint8_t>(kPageW * kPageH * 4, 0);
    // Straight colour in, premultiplied out; coverage 0..1 scales alpha.
    void put(int x, int y, Color4B c, float coverage = 1.0f) {
        if (x < 0 || y < 0 || x >= kPageW || y >= kPageH || coverage <= 0.0f) return;
        float a = (c.a / 255.0f) * std::min(1.0f, coverage);
        uint8_t* p = &px[(static_cast<size_t>(y) * kPageW + x) * 4];
        p[0] = static_cast<uint8_t>(std::lround(c.r * a));
        p[1] = static_cast<uint8_t>(std::lround(c.g * a));
        p[2] = static_cast<uint8_t>(std::lround(c.b * a));
        p[3] = static_cast<uint8_t>(std::lround(255 * a));
    }
};

// Paints an upright w x h image through `shade(x, y) -> (colour, coverage)`
// at (ox, oy), or turned 90 degrees clockwise when `rotated`.
void paint(Page& page, int ox, int oy, int w, int h, bool rotated,
           const std::function<std::pair<Color4B, float>(float, float)>& shade) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto [c, cov] = shade(x + 0.5f, y + 0.5f);
            if (rotated)
                page.put(ox + (h - 1 - y), oy + x, c, cov);
            else
                page.put(ox + x, oy + y, c, cov);
        }
    }
}

float edge(float distanceInside) { return std::clamp(distanceInside + 0.5f, 0.0f, 1.0f); }

std::pair<Color4B, float> fish(float x, float y) {
    // Facing left: head at x ~ 16, tail fin at the right.
    float bx = (x - 50.0f) / 36.0f, by = (y - 24.0f) / 17.0f;
    float body = 1.0f - std::sqrt(bx * bx + by * by);
    float tail = 0.0f;
    if (x > 78 && x < 95) {
        float half = (x - 78) * 1.1f;
        tail = edge(half - std::fabs(y - 24.0f));
    }
    float cov = std::max(edge(body * 17.0f), tail);
    float t = y / 48.0f;
    Color4B c(static_cast<uint8_t>(40 + 60 * t), static_cast<uint8_t>(200 - 80 * t), 230, 255);
    float ex = x - 28, ey = y - 19;
    if (ex * ex + ey * ey < 16) c = Color4B(10, 10, 30, 255);
    return {c, cov};
}

std::pair<Color4B, float> star(float x, float y) {
    // Five points: inside when the radius is under the star's outline at that angle.
    float dx = x - 24, dy = y - 24;
    float r = std::sqrt(dx * dx + dy * dy);
    float a = std::fmod(std::atan2(dy, dx) + PI / 2 + 4 * PI, 2 * PI);
    float k = std::fmod(a * 5.0f / (2 * PI), 1.0f);
    float outline = 10.0f + 13.0f * std::fabs(1.0f - 2.0f * k);
    return {Color4B(255, 230, 60, 255), edge(outline - r)};
}

std::pair<Color4B, float> disc(float x, float y) {
    float r = std::hypot(x - 24, y - 24);
    return {Color4B(250, 250, 255, 255), edge(22.0f - r)};
}

std::pair<Color4B, float> bubble(float x, float y) {
    float r = std::hypot(x - 16, y - 16);
    float ring = edge(14.0f - r) * edge(r - 11.0f);
    float fill = edge(14.0f - r) * 0.25f;
    return {Color4B(190, 230, 255, 255), std::max(ring, fill)};
}

std::pair<Color4B, float> mask(float x, float y) {
    // Alpha falls from 1 in the middle to 0 at radius 32.
    float r = std::hypot(x - 32, y - 32);
    return {Color4B(255, 255, 255, 255), std::clamp(1.0f - r / 32.0f, 0.0f, 1.0f)};
}

std::string rectText(int x, int y, int w, int h) {
    char b[64];
    std::snprintf(b, sizeof b, "{{%d,%d},{%d,%d}}", x, y, w, h);
    return b;
}

std::string sizeText(int w, int h) {
    char b[32];
    std::snprintf(b, sizeof b, "{%d,%d}", w, h);
    return b;
}

} // namespace

Texture2D* loadDemoAtlas() {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache->getTextureForKey(kAtlasKey);
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    if (texture && frames->getSpriteFrameByName("demo_block.png")) return texture;

    struct Entry {
        const char* name;
        int x, y, w, h; // upright size
        bool rotated;
        std::pair<Color4B, float> (*shade)(float, float);
    };
    static std::pair<Color4B, float> (*const block)(float, float) = [](float, float) {
        return std::pair<Color4B, float>(kBlockColor, 1.0f);
    };
    const Entry entries[] = {
        // Frames keep a transparent gap of 3 pixels, so filtering at a
        // rotated sprite's edge never picks up a neighbour.
        {"demo_block.png", 1, 1, 64, 64, false, block},    {"demo_fish.png", 68, 1, 96, 48, false, fish},
        {"demo_fish_rot.png", 167, 1, 96, 48, true, fish}, // covers 48 x 96 on the page
        {"demo_mask.png", 218, 1, 64, 64, false, mask},    {"demo_star.png", 1, 68, 48, 48, false, star},
        {"demo_disc.png", 52, 68, 48, 48, false, disc},    {"demo_bubble.png", 103, 68, 32, 32, false, bubble},
    };

    if (!texture) {
        Page page;
        for (const Entry& e : entries) paint(page, e.x, e.y, e.w, e.h, e.rotated, e.shade);
        auto* image = new Image();
        image->initWithRawData(page.px.data(), kPageW, kPageH, true);
        texture = cache->addImage(image, kAtlasKey);
        image->release();
        if (!texture) return nullptr;
    }

    ValueMap frameDict;
    for (const Entry& e : entries) {
        ValueMap f;
        f["frame"] = Value(rectText(e.x, e.y, e.w, e.h));
        f["offset"] = Value("{0,0}");
        f["rotated"] = Value(e.rotated);
        f["sourceColorRect"] = Value(rectText(0, 0, e.w, e.h));
        f["sourceSize"] = Value(sizeText(e.w, e.h));
        frameDict[e.name] = Value(std::move(f));
    }
    ValueMap meta;
    meta["format"] = Value(2);
    meta["textureFileName"] = Value(kAtlasKey);
    meta["size"] = Value(sizeText(kPageW, kPageH));
    ValueMap dict;
    dict["frames"] = Value(std::move(frameDict));
    dict["metadata"] = Value(std::move(meta));
    frames->addSpriteFramesWithDictionary(dict, texture, "kelp-demo-atlas.plist");
    return texture;
}

} // namespace kelp::demo
