// A scripted battle: the real battle layer with ten shoals kept on screen,
// all ten vice cannons built and firing on their timers, and the main cannon
// firing five times a second at the fish nearest to it (taps through the
// same input path as the mouse; no shot while no fish is in reach, as a
// player would not shoot into empty water), for 60 s of game time at 1/60 s
// a frame. The stage flow is stopped and the stage budget made unreachable,
// so no boss or wave changes the load half-way.
//
//   null   the null renderer: game logic per frame (tick plus scene visit),
//          median and p99 in ms, game seconds per wall second, and the Box2D
//          bodies and contacts per frame (flat over the run when nothing leaks).
//   gl     an offscreen GL context: whole frames (tick, draw, glFinish), then,
//          with the director paused at several moments, the draw alone
//          against a raw GLES2 replay of the very quads that frame submitted
//          (one streamed buffer, one draw per run of equal texture, program
//          and blend), interleaved so a busy machine slows both alike (goal:
//          engine within 1.1x of raw, whole frame within 8.35 ms, half a
//          60 fps frame). Also quads per frame, overdraw (drawn area over
//          screen area) and full-screen quads hidden under an opaque
//          full-screen quad drawn later (should be 0).
//   upgrade the same battle with the upgrade screen open over it (a dimmed
//          battle, panels, scrolled lists), measured like gl.
//   title  the title screen (its water, logo and demonstration fish) on GL,
//          measured like gl.
//
//   bench_battle [--benchmark_filter=null|battle/gl|upgrade|title]
//   BENCH_BATTLE_SECONDS=20 shortens the game time of the runs.
//   BENCH_BATTLE_SHOTS=DIR writes each frame drawn alone as a PNG into DIR.
//   BENCH_BATTLE_FILL=20 prints where the fill goes: the 20 pictures covering the most pixels.
//   The content comes from $DEEPSHOT_RESOURCES, else ../Resources beside the program.
#include "app/Autoplay.h"
#include "app/GameScene.h"
#include "host/HostBridge.h"
#include "app/LoadingSteps.h"
#include "app/StartLayer.h"
#include "battle/GameLayer.h"
#include "battle/objects/BaseFish.h"
#include "battle/objects/Cannon.h"
#include "media/SoundManager.h"
#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/ProgressStore.h"

#include "kelp/app/Director.h"
#include "kelp/app/GLView.h"
#include "kelp/app/InputRouter.h"
#include "kelp/app/PngWriter.h"
#include "kelp/audio/AudioEngine.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "kelp/base/UserDefault.h"
#include "kelp/renderer/GLProgram.h"
#include "kelp/renderer/NullRenderer.h"
#include "kelp/renderer/Renderer.h"
#include "kelp/renderer/gl/GLRenderer.h"
#include "kelp/renderer/gl/GLShader.h"
#include "kelp/scene/Scene.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/Texture2D.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kelp;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kShoals = 10;
constexpr int kShotEveryFrames = 12; // five shots a second
constexpr float kScreenW = 960.0f, kScreenH = 540.0f;

std::unique_ptr<GLView> g_view;

float gameSeconds() {
    const char* s = std::getenv("BENCH_BATTLE_SECONDS");
    return s ? std::max(1.0f, static_cast<float>(std::atof(s))) : 60.0f;
}

/// CPU seconds of this thread: steadier than wall time on a shared machine.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// ---- the scenario ------------------------------------------------------------------

/// A fresh save in a temporary folder, the content loaded, seeded random.
class Scenario {
public:
    explicit Scenario(Renderer* renderer) {
        char tmpl[] = "/tmp/deepshot-bench-XXXXXX";
        if (::mkdtemp(tmpl)) dir_ = tmpl;
        store_ = std::make_unique<UserDefault>(dir_ + "/save.sqlite");
        ProgressStore::use(store_.get());
        ProgressStore::releaseAll();
        HostBridge::setBackend(std::make_unique<NoHost>());
        AudioEngine::useSilentBackend();
        Random::seed(1);
        ::srand48(1);

        Director* d = Director::getInstance();
        d->reset();
        d->setRenderer(renderer);
        d->setDesignResolutionSize(kScreenW, kScreenH);
        d->setFrameSize(kScreenW, kScreenH);
        for (int step = 0; step < kLoadingStepCount; ++step) runLoadingStep(step);
    }

    virtual ~Scenario() {
        Director::getInstance()->reset();
        ProgressStore::releaseAll();
        ProgressStore::use(nullptr);
        store_.reset();
        HostBridge::useDefaultBackend();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    /// The scripted input of one frame, then the engine's frame.
    virtual void frame() = 0;
    /// The physics world whose bodies are counted (null: none).
    virtual b2World* world() const = 0;

private:
    std::string dir_;
    std::unique_ptr<UserDefault> store_;
};

/// The battle of the top of this file.
class BattleScenario : public Scenario {
public:
    /// `upgradeScreen`: the upgrade screen opened first (its tab at the left
    /// edge) and left open over the battle, which goes on underneath.
    explicit BattleScenario(Renderer* renderer, bool upgradeScreen = false) : Scenario(renderer) {
        GameData* data = GameData::sharedGameData();
        data->SetGuideId(10); // past the tutorial: no hints, every panel shown
        data->SetStageId(5);
        data->setIsGoodMac(true); // the busier fast-device look: armatures on every shot
        CannonData* cannons = CannonData::getInstance();
        cannons->addMainCannonLevel(40);
        for (int slot = 1; slot <= 10; ++slot) cannons->AddViceCannonLevel(slot, 10);
        GameLayer::firstFrameDone() = true;
        GameLayer::timeAwardPending() = false;

        Director* d = Director::getInstance();
        Scene* scene = Scene::create();
        layer_ = GameLayer::create();
        scene->addChild(layer_);
        d->runWithScene(scene);
        d->drawScene(kDt);
        layer_->stopGameStage();
        GameLayer::stageBudget() = BigNumInfo{1.0f, 200};
        if (upgradeScreen) {
            const Vec2 tab(25, 260);
            input_.touchDown(tab);
            d->drawScene(kDt);
            input_.touchUp(tab);
            for (int i = 0; i < 60; ++i) d->drawScene(kDt); // the screen slides in
        }
    }

    void frame() override {
        keepShoals();
        if (held_) {
            input_.touchUp(heldAt_);
            held_ = false;
        } else if (frameNo_ % kShotEveryFrames == 0) {
            shoot();
        }
        ++frameNo_;
        Director::getInstance()->drawScene(kDt);
    }

    b2World* world() const override { return layer_->getWorld(); }
    long shots() const { return shots_; }

private:
    void keepShoals() {
        static constexpr int kKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15};
        int guard = 0;
        while (static_cast<int>(layer_->getShoals().size()) < kShoals && guard++ < kShoals) {
            const int kind = kKinds[Random::randomInt(0, 13)];
            const bool small = kind <= 5 || kind == 14;
            layer_->createShoal(kind, Random::randomInt(1, 41), small ? Random::randomInt(3, 4) : 1);
        }
    }

    /// A tap on the fish nearest the cannon, if one is in reach.
    void shoot() {
        const Vec2 cannon = layer_->getMainCannon()->getSprite()->getPosition();
        bool found = false;
        float best = 0.0f;
        Vec2 target;
        for (const GameLayer::Shoal* shoal : layer_->getShoals()) {
            for (const BaseFish* fish : *shoal) {
                const Vec2 p = fish->getPosition();
                // As a player would: only fish in open water, never a tap on a control
                // (the upgrade screen's tab lies over the water at the left edge).
                if (fish->isCatched() || !Autoplay::isOnWater(p, Size(kScreenW, kScreenH)) ||
                    Autoplay::isOverControl(layer_, p))
                    continue;
                const float dist = p.distance(cannon);
                if (!found || dist < best) {
                    found = true;
                    best = dist;
                    target = p;
                }
            }
        }
        if (!found) return;
        input_.touchDown(target);
        held_ = true;
        heldAt_ = target;
        ++shots_;
    }

    GameLayer* layer_ = nullptr;
    InputRouter input_;
    long frameNo_ = 0;
    long shots_ = 0;
    bool held_ = false;
    Vec2 heldAt_;
};

class UpgradeScenario : public BattleScenario {
public:
    explicit UpgradeScenario(Renderer* renderer) : BattleScenario(renderer, true) {}
};

/// The title screen as a player first sees it: water, logo, start button
/// and the demonstration shoals, nobody touching anything.
class TitleScenario : public Scenario {
public:
    explicit TitleScenario(Renderer* renderer) : Scenario(renderer) {
        Director::getInstance()->runWithScene(GameScene::scene());
        Director::getInstance()->drawScene(kDt);
    }
    void frame() override { Director::getInstance()->drawScene(kDt); }
    b2World* world() const override {
        Scene* scene = Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (Node* child : scene->getChildren())
            if (auto* title = dynamic_cast<StartLayer*>(child)) return title->getWorld();
        return nullptr;
    }
};

// ---- capturing what a frame submits ------------------------------------------------

/// Forwards every call to the real backend and, while armed, keeps a copy
/// of the geometry so the same frame can be replayed raw.
class CaptureRenderer : public Renderer {
public:
    struct Cmd {
        Texture2D* texture = nullptr;
        GLProgram* program = nullptr;
        BlendFunc blend;
        std::vector<V3F_C4B_T2F> vertices;
        std::vector<uint16_t> indices; ///< into `vertices`
        size_t quads = 0;
        size_t unblendedQuads = 0; ///< of which the GL renderer drew without blending
        bool mask = false;         ///< shapes a clip mask (no colour written)
        bool scissor = false;      ///< a mask the GL renderer turned into a scissor box: nothing drawn
    };

    explicit CaptureRenderer(Renderer* inner) : inner_(inner) {}
    void arm() {
        armed_ = true;
        cmds.clear();
        stencils = 0;
    }
    void disarm() { armed_ = false; }

    void beginFrame(const Color4F& c, const Mat4& p, const Size& s) override { inner_->beginFrame(c, p, s); }
    void endFrame() override { inner_->endFrame(); }
    void drawQuads(const QuadCommand& cmd) override {
        const size_t unblendedBefore = gl_ ? gl_->frameStats().unblendedQuads : 0;
        inner_->drawQuads(cmd);
        if (!armed_ || cmd.quadCount == 0) return;
        Cmd c;
        if (gl_) c.unblendedQuads = gl_->frameStats().unblendedQuads - unblendedBefore;
        c.texture = cmd.texture;
        c.program = cmd.program;
        c.blend = cmd.blend;
        c.mask = inMask_;
        c.quads = cmd.quadCount;
        for (size_t q = 0; q < cmd.quadCount; ++q) {
            const V3F_C4B_T2F_Quad& quad = cmd.quads[q];
            const auto base = static_cast<uint16_t>(c.vertices.size());
            c.vertices.insert(c.vertices.end(), {quad.tl, quad.bl, quad.tr, quad.br});
            for (uint16_t i : {0, 1, 2, 2, 1, 3}) c.indices.push_back(static_cast<uint16_t>(base + i));
        }
        cmds.push_back(std::move(c));
    }
    void drawTriangles(const TrianglesCommand& cmd) override {
        inner_->drawTriangles(cmd);
        if (!armed_ || cmd.vertexCount == 0) return;
        Cmd c;
        c.texture = cmd.texture;
        c.program = cmd.program;
        c.blend = cmd.blend;
        c.mask = inMask_;
        c.vertices.assign(cmd.vertices, cmd.vertices + cmd.vertexCount);
        if (cmd.indices) {
            c.indices.assign(cmd.indices, cmd.indices + cmd.indexCount);
        } else {
            for (size_t i = 0; i < cmd.vertexCount; ++i) c.indices.push_back(static_cast<uint16_t>(i));
        }
        cmds.push_back(std::move(c));
    }
    void beginStencil(bool inverted, float alpha) override {
        inner_->beginStencil(inverted, alpha);
        ++stencils;
        inMask_ = true;
        maskStart_ = cmds.size();
    }
    void endStencil() override {
        const size_t scissorsBefore = gl_ ? gl_->frameStats().scissorLayers : 0;
        inner_->endStencil();
        endMask(scissorsBefore);
    }
    void endClip() override {
        const size_t scissorsBefore = gl_ ? gl_->frameStats().scissorLayers : 0;
        inner_->endClip();
        endMask(scissorsBefore);
    }
    bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h) override { return inner_->readPixels(rgba, w, h); }
    void releaseTexture(Texture2D* t) override { inner_->releaseTexture(t); }
    void releaseProgram(GLProgram* p) override { inner_->releaseProgram(p); }

    std::vector<Cmd> cmds;
    int stencils = 0;

private:
    // A mask the renderer clipped by scissor drew nothing: its commands are no fill.
    void endMask(size_t scissorsBefore) {
        if (inMask_ && gl_ && gl_->frameStats().scissorLayers > scissorsBefore) {
            for (size_t i = maskStart_; i < cmds.size(); ++i) cmds[i].scissor = true;
        }
        inMask_ = false;
    }

    Renderer* inner_;
    GLRenderer* gl_ = dynamic_cast<GLRenderer*>(inner_);
    bool armed_ = false;
    bool inMask_ = false;
    size_t maskStart_ = 0;
};

/// Area of a convex polygon clipped to the screen (Sutherland-Hodgman).
double clippedArea(std::vector<Vec2> poly) {
    auto clip = [&](auto inside, auto cross) {
        std::vector<Vec2> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cross(a, b));
        }
        poly = std::move(out);
    };
    auto lerpX = [](float x) {
        return [x](const Vec2& a, const Vec2& b) {
            const float t = (x - a.x) / (b.x - a.x);
            return Vec2(x, a.y + (b.y - a.y) * t);
        };
    };
    auto lerpY = [](float y) {
        return [y](const Vec2& a, const Vec2& b) {
            const float t = (y - a.y) / (b.y - a.y);
            return Vec2(a.x + (b.x - a.x) * t, y);
        };
    };
    clip([](const Vec2& p) { return p.x >= 0; }, lerpX(0));
    clip([](const Vec2& p) { return p.x <= kScreenW; }, lerpX(kScreenW));
    clip([](const Vec2& p) { return p.y >= 0; }, lerpY(0));
    clip([](const Vec2& p) { return p.y <= kScreenH; }, lerpY(kScreenH));
    double a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return std::abs(a) / 2;
}

/// Where a frame's fill goes: drawn area by picture (texture and texel
/// rectangle), with the share of that area whose texels are fully clear
/// (fill spent on nothing) and the share drawn with blending although every
/// texel is opaque.
struct FillEntry {
    std::string what;
    double area = 0;       ///< in screens, summed over the sampled frames
    double clearArea = 0;  ///< of which texels with alpha 0
    double opaqueArea = 0; ///< of which texels with alpha 255
    double quads = 0;
    bool blended = false, mask = false;
};

struct FrameShape {
    size_t quads = 0;
    size_t triangles = 0;
    double overdraw = 0;      ///< drawn area / screen area
    int hiddenFullScreen = 0; ///< full-screen quads drawn before a later opaque full-screen quad
};

/// Shares of clear and opaque texels in a texel rectangle (sampled on a grid).
struct Coverage {
    double clear = 0, opaque = 0;
};

Coverage coverageOf(const Texture2D* t, float u0, float v0, float u1, float v1) {
    Coverage c;
    if (!t) {
        c.opaque = 1;
        return c;
    }
    const std::vector<uint8_t>& px = t->getPixels();
    const int w = t->getPixelsWide(), h = t->getPixelsHigh();
    if (px.size() < static_cast<size_t>(w) * h * 4 || w <= 0 || h <= 0) return c;
    constexpr int kGrid = 48;
    int clear = 0, opaque = 0;
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            const float u = u0 + (u1 - u0) * (static_cast<float>(i) + 0.5f) / kGrid;
            const float v = v0 + (v1 - v0) * (static_cast<float>(j) + 0.5f) / kGrid;
            const int x = std::clamp(static_cast<int>(u * static_cast<float>(w)), 0, w - 1);
            const int y = std::clamp(static_cast<int>(v * static_cast<float>(h)), 0, h - 1);
            const uint8_t a = px[(static_cast<size_t>(y) * w + x) * 4 + 3];
            clear += a == 0;
            opaque += a == 255;
        }
    }
    c.clear = static_cast<double>(clear) / (kGrid * kGrid);
    c.opaque = static_cast<double>(opaque) / (kGrid * kGrid);
    return c;
}

std::string nameOf(const Texture2D* t) {
    if (!t) return "(colour)";
    const std::string& p = t->getPath();
    if (p.empty())
        return "(generated " + std::to_string(t->getPixelsWide()) + "x" + std::to_string(t->getPixelsHigh()) + ")";
    return std::filesystem::path(p).filename().string();
}

FrameShape shapeOf(const CaptureRenderer& cap, std::map<std::string, FillEntry>* fill = nullptr) {
    FrameShape s;
    const double screen = static_cast<double>(kScreenW) * kScreenH;
    double drawn = 0;
    int fullScreenSoFar = 0;
    for (const CaptureRenderer::Cmd& c : cap.cmds) {
        s.quads += c.quads;
        if (c.scissor) continue; // clipped by a scissor box: the mask was never drawn
        double cmdArea = 0;
        for (size_t i = 0; i + 2 < c.indices.size(); i += 3) {
            const Vec3& a = c.vertices[c.indices[i]].vertices;
            const Vec3& b = c.vertices[c.indices[i + 1]].vertices;
            const Vec3& d = c.vertices[c.indices[i + 2]].vertices;
            cmdArea += clippedArea({Vec2(a.x, a.y), Vec2(b.x, b.y), Vec2(d.x, d.y)});
            ++s.triangles;
        }
        drawn += cmdArea;
        const bool blended = !c.blend.isOpaque();
        if (fill && c.quads == 0 && cmdArea > 0) {
            // Triangle lists (grids, progress bars) are counted whole, by texture.
            float u0 = 1, v0 = 1, u1 = 0, v1 = 0;
            for (const V3F_C4B_T2F& v : c.vertices) {
                u0 = std::min(u0, v.texCoords.u), u1 = std::max(u1, v.texCoords.u);
                v0 = std::min(v0, v.texCoords.v), v1 = std::max(v1, v.texCoords.v);
            }
            const Coverage cov = coverageOf(c.texture, u0, v0, u1, v1);
            FillEntry& e =
                (*fill)[nameOf(c.texture) + " triangles" + (c.mask ? " mask" : "") + (blended ? "" : " opaque")];
            e.what = nameOf(c.texture) + " (" + std::to_string(c.indices.size() / 3) + " triangles)";
            e.area += cmdArea / screen;
            e.clearArea += cov.clear * cmdArea / screen;
            e.opaqueArea += cov.opaque * cmdArea / screen;
            e.blended = blended;
            e.mask = c.mask;
        }
        // A run of quads that tiles one texel rectangle (a grid) counts as one picture.
        bool grid = false;
        float gu0 = 1, gv0 = 1, gu1 = 0, gv1 = 0;
        if (c.quads > 1) {
            double sum = 0;
            for (const V3F_C4B_T2F& v : c.vertices) {
                gu0 = std::min(gu0, v.texCoords.u), gu1 = std::max(gu1, v.texCoords.u);
                gv0 = std::min(gv0, v.texCoords.v), gv1 = std::max(gv1, v.texCoords.v);
            }
            for (size_t q = 0; q < c.quads; ++q) {
                const V3F_C4B_T2F* v = &c.vertices[q * 4];
                sum += std::abs((v[3].texCoords.u - v[0].texCoords.u) * (v[3].texCoords.v - v[0].texCoords.v));
            }
            const double whole = static_cast<double>(gu1 - gu0) * (gv1 - gv0);
            grid = whole > 0 && std::abs(sum - whole) < 0.01 * whole;
        }
        if (c.quads > 0) {
            for (size_t q = 0; q < c.quads; ++q) {
                const V3F_C4B_T2F* v = &c.vertices[q * 4];
                const double area =
                    clippedArea({Vec2(v[0].vertices.x, v[0].vertices.y), Vec2(v[1].vertices.x, v[1].vertices.y),
                                 Vec2(v[3].vertices.x, v[3].vertices.y), Vec2(v[2].vertices.x, v[2].vertices.y)});
                if (fill && area > 0) {
                    float u0 = 1, v0 = 1, u1 = 0, v1 = 0;
                    bool solid = true;
                    for (int k = 0; k < 4; ++k) {
                        u0 = std::min(u0, v[k].texCoords.u), u1 = std::max(u1, v[k].texCoords.u);
                        v0 = std::min(v0, v[k].texCoords.v), v1 = std::max(v1, v[k].texCoords.v);
                        solid = solid && v[k].colors.a == 255;
                    }
                    Coverage cov = coverageOf(c.texture, u0, v0, u1, v1);
                    if (!solid) cov.opaque = 0;
                    // What the renderer did with it: a whole command drawn unblended,
                    // or in a mixed one, the quads it finds opaque (large, every texel opaque).
                    const bool unblended = !blended || c.unblendedQuads == c.quads ||
                                           (c.unblendedQuads > 0 && solid && cov.opaque >= 1.0 && area >= 64.0 * 64.0);
                    if (grid) u0 = gu0, v0 = gv0, u1 = gu1, v1 = gv1;
                    std::string what = nameOf(c.texture);
                    if (c.texture) {
                        const float tw = static_cast<float>(c.texture->getPixelsWide());
                        const float th = static_cast<float>(c.texture->getPixelsHigh());
                        char rect[80];
                        std::snprintf(rect, sizeof rect, " [%.0f,%.0f %.0fx%.0f]%s", u0 * tw, v0 * th, (u1 - u0) * tw,
                                      (v1 - v0) * th, grid ? " grid" : "");
                        what += rect;
                    } else {
                        char size[64];
                        std::snprintf(size, sizeof size, " %.0fx%.0f alpha %d",
                                      std::abs(v[3].vertices.x - v[0].vertices.x),
                                      std::abs(v[3].vertices.y - v[0].vertices.y), v[0].colors.a);
                        what += size;
                    }
                    FillEntry& e = (*fill)[what + (c.mask ? " mask" : "") + (unblended ? " opaque" : "")];
                    e.what = what;
                    e.area += area / screen;
                    e.clearArea += cov.clear * area / screen;
                    e.opaqueArea += cov.opaque * area / screen;
                    e.quads += 1;
                    e.blended = !unblended;
                    e.mask = c.mask;
                }
                if (area < 0.95 * screen) continue;
                // An opaque full-screen quad covers every full-screen quad before it.
                if (c.blend.isOpaque() && v[0].colors.a == 255) {
                    s.hiddenFullScreen += fullScreenSoFar;
                    fullScreenSoFar = 0;
                }
                ++fullScreenSoFar;
            }
        }
    }
    s.overdraw = drawn / screen;
    return s;
}

// ---- the raw replay ------------------------------------------------------------------

/// The captured frame drawn by a minimal GLES2 loop: one vertex and one index
/// buffer streamed per frame, one draw per run of equal texture, program and blend.
class RawReplay {
public:
    RawReplay(const CaptureRenderer& cap, GLRenderer& gl) {
        struct Key {
            GLuint texture, program;
            BlendFunc blend;
        };
        Key last{0, 0, BlendFunc::DISABLE};
        const GLuint white = whiteTexture();
        for (const CaptureRenderer::Cmd& c : cap.cmds) {
            const GLuint texture = c.texture ? gl.textureObjectFor(c.texture) : white;
            GLuint program = c.program ? gl.programObjectFor(c.program) : 0;
            if (!program) program = defaultProgram();
            const auto base = static_cast<uint32_t>(vertices_.size());
            if (base + c.vertices.size() > 65536 || batches_.empty() || texture != last.texture ||
                program != last.program || c.blend != last.blend) {
                if (base + c.vertices.size() > 65536) continue; // a frame this size does not occur here
                batches_.push_back({texture, program, c.blend, indices_.size(), 0});
                last = {texture, program, c.blend};
            }
            vertices_.insert(vertices_.end(), c.vertices.begin(), c.vertices.end());
            for (uint16_t i : c.indices) indices_.push_back(static_cast<uint16_t>(base + i));
            batches_.back().count += c.indices.size();
        }
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
    }
    ~RawReplay() {
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
    }

    size_t draws() const { return batches_.size(); }

    void frame(double time) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, static_cast<GLsizei>(kScreenW), static_cast<GLsizei>(kScreenH));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_DEPTH_TEST);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(V3F_C4B_T2F)), vertices_.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * 2), indices_.data(),
                     GL_STREAM_DRAW);
        glEnableVertexAttribArray(gl::ATTRIB_POSITION);
        glEnableVertexAttribArray(gl::ATTRIB_TEXCOORD);
        glEnableVertexAttribArray(gl::ATTRIB_COLOR);
        const GLsizei stride = sizeof(V3F_C4B_T2F);
        glVertexAttribPointer(gl::ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glVertexAttribPointer(gl::ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
        glVertexAttribPointer(gl::ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
        const Mat4 ortho = Mat4::orthographic(0, kScreenW, 0, kScreenH, -1024, 1024);
        glActiveTexture(GL_TEXTURE0);
        GLuint program = 0;
        for (const Batch& b : batches_) {
            if (b.program != program) {
                program = b.program;
                glUseProgram(program);
                glUniformMatrix4fv(glGetUniformLocation(program, "u_MVPMatrix"), 1, GL_FALSE, ortho.m);
                const GLint t = glGetUniformLocation(program, "u_Time");
                const float ft = static_cast<float>(time);
                if (t >= 0) glUniform4f(t, ft / 10, ft, ft * 2, ft * 4);
                const GLint s = glGetUniformLocation(program, "u_Texture0");
                if (s >= 0) glUniform1i(s, 0);
            }
            glBindTexture(GL_TEXTURE_2D, b.texture);
            if (b.blend.isOpaque()) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                glBlendFunc(b.blend.src, b.blend.dst);
            }
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(b.first * 2));
        }
        glFinish();
    }

private:
    struct Batch {
        GLuint texture, program;
        BlendFunc blend;
        size_t first, count;
    };

    static GLuint whiteTexture() {
        static GLuint t = 0;
        if (!t) {
            const uint8_t px[4] = {255, 255, 255, 255};
            glGenTextures(1, &t);
            glBindTexture(GL_TEXTURE_2D, t);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        }
        return t;
    }
    static GLuint defaultProgram() {
        static GLuint p = 0;
        if (!p) {
            const char* vsh = R"(attribute vec4 a_position; attribute vec2 a_texCoord; attribute vec4 a_color;
uniform mat4 u_MVPMatrix; varying vec4 v_color; varying vec2 v_texCoord;
void main() { gl_Position = u_MVPMatrix * a_position; v_color = a_color; v_texCoord = a_texCoord; })";
            const char* fsh = R"(varying vec4 v_color; varying vec2 v_texCoord; uniform sampler2D u_Texture0;
void main() { gl_FragColor = texture2D(u_Texture0, v_texCoord) * v_color; })";
            std::string log;
            p = gl::buildProgram(vsh, fsh, log);
            if (!p) std::fprintf(stderr, "raw program: %s\n", log.c_str());
        }
        return p;
    }

    std::vector<V3F_C4B_T2F> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<Batch> batches_;
    GLuint vbo_ = 0, ibo_ = 0;
};

// ---- the runs ----------------------------------------------------------------

struct NullResults {
    double medianMs = 0, p99Ms = 0, gameSecondsPerWallSecond = 0, gameSecondsPerCpuSecond = 0;
    double bodies = 0, bodiesLastSecond = 0, contacts = 0;
    long fishCaught = 0, shots = 0;
    bool ran = false;
} g_null;

struct GlResults {
    double medianMs = 0, p99Ms = 0;
    double drawMs = 0, rawMs = 0, overdraw = 0, quads = 0, triangles = 0, draws = 0, rawDraws = 0;
    double bodies = 0;
    int hiddenFullScreen = 0, stencils = 0;
    std::map<std::string, FillEntry> fill; ///< summed over `samples` frames
    int samples = 0;
    bool ran = false;
    const char* name = "";
};

GlResults named(const char* name) {
    GlResults r;
    r.name = name;
    return r;
}
GlResults g_battle = named("battle"), g_upgrade = named("upgrade"), g_title = named("title");

int framesToRun() { return static_cast<int>(gameSeconds() / kDt + 0.5f); }

double bodiesIn(const Scenario& s) {
    const b2World* w = s.world();
    return w ? static_cast<double>(w->GetBodyCount()) : 0.0;
}

void nullRun(benchmark::State& state) {
    for (auto _ : state) {
        BattleScenario scenario(nullptr);
        const int frames = framesToRun();
        std::vector<double> ms;
        ms.reserve(static_cast<size_t>(frames));
        double bodies = 0, bodiesLast = 0, contacts = 0;
        const int lastSecond = std::max(0, frames - static_cast<int>(1.0f / kDt + 0.5f));
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const double cpuStart = threadCpuSeconds();
        for (int i = 0; i < frames; ++i) {
            const auto t0 = Clock::now();
            scenario.frame();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            const double b = bodiesIn(scenario);
            bodies += b;
            if (i >= lastSecond) bodiesLast += b;
            contacts += scenario.world()->GetContactCount();
        }
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = threadCpuSeconds() - cpuStart;
        g_null.ran = true;
        g_null.gameSecondsPerCpuSecond = frames * kDt / cpu;
        g_null.gameSecondsPerWallSecond = frames * kDt / wall;
        g_null.medianMs = percentile(ms, 0.5);
        g_null.p99Ms = percentile(ms, 0.99);
        g_null.bodies = bodies / frames;
        g_null.bodiesLastSecond = bodiesLast / std::max(1, frames - lastSecond);
        g_null.contacts = contacts / frames;
        g_null.fishCaught = GameLayer::runCounts().fishCaught;
        g_null.shots = scenario.shots();
        state.counters["median_ms"] = g_null.medianMs;
        state.counters["p99_ms"] = g_null.p99Ms;
        state.counters["game_s_per_wall_s"] = g_null.gameSecondsPerWallSecond;
        state.counters["game_s_per_cpu_s"] = g_null.gameSecondsPerCpuSecond;
        state.counters["fish_caught"] = static_cast<double>(g_null.fishCaught);
        state.counters["bodies"] = g_null.bodies;
        state.counters["contacts"] = g_null.contacts;
    }
}

/// Whole frames of `scenario` on GL, then at a few moments the draw alone
/// against its raw replay.
void measureGl(benchmark::State& state, Scenario& scenario, CaptureRenderer& capture, GlResults& out) {
    GLRenderer* gl = g_view->getRenderer();
    Director* d = Director::getInstance();
    const int frames = framesToRun();
    const int samples = 4;
    std::vector<double> frameMs, drawMs, rawMs;
    double overdraw = 0, quads = 0, triangles = 0, draws = 0, rawDraws = 0, bodies = 0;
    int hidden = 0, stencils = 0;
    using Clock = std::chrono::steady_clock;
    double time = 0;
    for (int i = 1; i <= frames; ++i) {
        const auto t0 = Clock::now();
        gl->setTime(time);
        scenario.frame();
        glFinish();
        frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        bodies += bodiesIn(scenario);
        time += kDt;
        if (i % (frames / samples) != 0) continue;

        // Draw alone: the tick is paused, the same scene drawn again.
        d->pause();
        capture.arm();
        d->drawScene(kDt);
        glFinish();
        capture.disarm();
        if (const char* dir = std::getenv("BENCH_BATTLE_SHOTS")) {
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            if (gl->readPixels(rgba, w, h))
                writePng(std::string(dir) + "/" + out.name + "-" + std::to_string(i) + ".png", w, h, rgba);
        }
        const FrameShape shape = shapeOf(capture, &out.fill);
        overdraw += shape.overdraw;
        quads += static_cast<double>(shape.quads);
        triangles += static_cast<double>(shape.triangles);
        hidden += shape.hiddenFullScreen;
        stencils += capture.stencils;
        draws += static_cast<double>(gl->lastFrameStats().drawCalls);
        RawReplay raw(capture, *gl);
        rawDraws += static_cast<double>(raw.draws());
        for (int round = 0; round < 22; ++round) {
            const auto a = Clock::now();
            raw.frame(time);
            const auto b = Clock::now();
            gl->resetStateCache();
            d->drawScene(kDt);
            glFinish();
            const auto c = Clock::now();
            if (round < 2) continue; // warm-up
            rawMs.push_back(std::chrono::duration<double, std::milli>(b - a).count());
            drawMs.push_back(std::chrono::duration<double, std::milli>(c - b).count());
        }
        gl->resetStateCache();
        d->resume();
    }
    out.ran = true;
    out.samples = samples;
    out.medianMs = percentile(frameMs, 0.5);
    out.p99Ms = percentile(frameMs, 0.99);
    out.drawMs = percentile(drawMs, 0.5);
    out.rawMs = percentile(rawMs, 0.5);
    out.overdraw = overdraw / samples;
    out.quads = quads / samples;
    out.triangles = triangles / samples;
    out.draws = draws / samples;
    out.rawDraws = rawDraws / samples;
    out.bodies = bodies / frames;
    out.hiddenFullScreen = hidden;
    out.stencils = stencils;
    state.counters["frame_median_ms"] = out.medianMs;
    state.counters["frame_p99_ms"] = out.p99Ms;
    state.counters["draw_ms"] = out.drawMs;
    state.counters["raw_ms"] = out.rawMs;
    state.counters["draw_over_raw"] = out.rawMs > 0 ? out.drawMs / out.rawMs : 0;
    state.counters["quads_per_frame"] = out.quads;
    state.counters["overdraw"] = out.overdraw;
    state.counters["bodies"] = out.bodies;
}

template <class S>
void glRun(benchmark::State& state, GlResults& out) {
    if (!g_view) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        CaptureRenderer capture(g_view->getRenderer());
        {
            S scenario(&capture);
            measureGl(state, scenario, capture, out);
        }
        Director::getInstance()->setRenderer(nullptr);
    }
}

void printGl(const char* what, const GlResults& r) {
    if (!r.ran) return;
    std::printf("  %s, offscreen GL: frame %.2f ms median, %.2f ms p99 (goal <= 8.35 ms), %.0f bodies\n", what,
                r.medianMs, r.p99Ms, r.bodies);
    std::printf("    draw alone %.2f ms vs raw replay of the same quads %.2f ms: %.2fx (goal within 1.1x); "
                "%.0f draws vs %.0f raw\n",
                r.drawMs, r.rawMs, r.rawMs > 0 ? r.drawMs / r.rawMs : 0.0, r.draws, r.rawDraws);
    std::printf("    %.0f quads (%.0f triangles)/frame, overdraw %.2fx the screen, %d hidden full-screen quads, "
                "%d clip masks\n",
                r.quads, r.triangles, r.overdraw, r.hiddenFullScreen, r.stencils);
    if (!std::getenv("BENCH_BATTLE_FILL") || r.samples == 0) return;
    // Where the fill goes, largest first, per frame in screens.
    std::vector<const FillEntry*> order;
    double clear = 0, opaqueBlended = 0, total = 0;
    for (const auto& [key, e] : r.fill) {
        order.push_back(&e);
        total += e.area;
        clear += e.clearArea;
        if (e.blended) opaqueBlended += e.opaqueArea;
    }
    std::sort(order.begin(), order.end(), [](const FillEntry* a, const FillEntry* b) { return a->area > b->area; });
    const double n = r.samples;
    std::printf("    fill by picture (screens/frame; clear: texels with alpha 0, opaque: alpha 255):\n");
    const int top = std::getenv("BENCH_BATTLE_FILL") ? std::max(1, std::atoi(std::getenv("BENCH_BATTLE_FILL"))) : 20;
    for (size_t i = 0; i < order.size() && static_cast<int>(i) < top; ++i) {
        const FillEntry& e = *order[i];
        std::printf("      %5.2f  clear %3.0f%%  opaque %3.0f%%  %-8s %5.1f quads  %s\n", e.area / n,
                    e.area > 0 ? 100 * e.clearArea / e.area : 0.0, e.area > 0 ? 100 * e.opaqueArea / e.area : 0.0,
                    e.mask      ? "mask"
                    : e.blended ? "blended"
                                : "unblend",
                    e.quads / n, e.what.c_str());
    }
    std::printf("    total %.2f screens: %.2f on clear texels, %.2f blended over opaque texels\n", total / n, clear / n,
                opaqueBlended / n);
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto& fu = FileUtils::getInstance();
    const char* res = std::getenv("DEEPSHOT_RESOURCES");
    std::string root = res && *res ? res : "";
    if (root.empty()) {
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            self[n] = 0;
            root = (std::filesystem::path(self).parent_path().parent_path() / "Resources").string();
        }
    }
    // A relative root found the tables but not the pictures (placeholders, no fill to measure).
    if (!root.empty()) root = std::filesystem::absolute(root).lexically_normal().string();
    if (!std::filesystem::exists(root + "/Images/Game/BattleObject1.plist")) {
        std::fprintf(stderr, "bench_battle: no generated content at '%s' (set DEEPSHOT_RESOURCES)\n", root.c_str());
        return 1;
    }
    fu.setResourceRoot(root);
    fu.addSearchPath("Images/Font");
    setLogToStderr(false);

    benchmark::Initialize(&argc, argv);
    g_view = GLView::create("bench_battle", 960, 540);
    benchmark::RegisterBenchmark("battle/null", nullRun)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("battle/gl", [](benchmark::State& st) { glRun<BattleScenario>(st, g_battle); })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("upgrade/gl", [](benchmark::State& st) { glRun<UpgradeScenario>(st, g_upgrade); })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("title/gl", [](benchmark::State& st) { glRun<TitleScenario>(st, g_title); })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nScripted battle, %.0f s of game time: 10 shoals, 10 vice cannons, main cannon up to 5 shots/s "
                "at fish in reach\n",
                gameSeconds());
    if (g_null.ran) {
        std::printf("  null renderer: logic %.3f ms/frame median, %.3f ms p99, %.0f game s per wall s, %.0f per CPU s; "
                    "%.0f bodies per frame (%.0f in the last second), %.0f contacts; %ld shots, %ld fish caught\n",
                    g_null.medianMs, g_null.p99Ms, g_null.gameSecondsPerWallSecond, g_null.gameSecondsPerCpuSecond,
                    g_null.bodies, g_null.bodiesLastSecond, g_null.contacts, g_null.shots, g_null.fishCaught);
    }
    printGl("battle", g_battle);
    printGl("battle under the upgrade screen", g_upgrade);
    printGl("title", g_title);
    Director::getInstance()->setRenderer(nullptr);
    Director::getInstance()->reset();
    g_view.reset();
    benchmark::Shutdown();
    return 0;
}
