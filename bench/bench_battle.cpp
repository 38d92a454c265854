// A scripted battle: the real battle layer with ten shoals kept on screen,
// all ten vice cannons built and firing on their timers, and the main cannon
// firing five times a second at the fish nearest to it (taps through the
// same input path as the mouse), for 60 s of game time at 1/60 s a frame.
// The stage flow is stopped and the stage budget made unreachable, so no
// boss or wave changes the load half-way.
//
//   null   the null renderer: game logic per frame (tick plus scene visit),
//          median and p99 in ms, and game seconds per wall second (goal > 300).
//   gl     an offscreen GL context: whole frames (tick, draw, glFinish), then,
//          with the director paused at several moments, the draw alone
//          against a raw GLES2 replay of the very quads that frame submitted
//          (one streamed buffer, one draw per run of equal texture, program
//          and blend), interleaved so a busy machine slows both alike (goal:
//          engine within 1.1x of raw). Also quads per frame, overdraw (drawn
//          area over screen area) and full-screen quads hidden under an
//          opaque full-screen quad drawn later (should be 0).
//
//   bench_battle [--benchmark_filter=null|gl]
//   BENCH_BATTLE_SECONDS=20 shortens the game time of both runs.
//   The content comes from $DEEPSHOT_RESOURCES, else ../Resources beside the program.
#include "host/HostBridge.h"
#include "app/LoadingSteps.h"
#include "battle/BattleHooks.h"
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

/// A fresh save in a temporary folder, the content loaded, a seeded battle.
class BattleScenario {
public:
    explicit BattleScenario(Renderer* renderer) {
        char tmpl[] = "/tmp/deepshot-bench-XXXXXX";
        if (::mkdtemp(tmpl)) dir_ = tmpl;
        store_ = std::make_unique<UserDefault>(dir_ + "/save.sqlite");
        ProgressStore::use(store_.get());
        ProgressStore::releaseAll();
        HostBridge::setBackend(std::make_unique<NoHost>());
        BattleHooks::reset();
        AudioEngine::useSilentBackend();
        Random::seed(1);
        ::srand48(1);

        Director* d = Director::getInstance();
        d->reset();
        d->setRenderer(renderer);
        d->setDesignResolutionSize(kScreenW, kScreenH);
        d->setFrameSize(kScreenW, kScreenH);
        for (int step = 0; step < kLoadingStepCount; ++step) runLoadingStep(step);

        GameData* data = GameData::sharedGameData();
        data->SetGuideId(10); // past the tutorial: no hints, every panel shown
        data->SetStageId(5);
        data->setIsGoodMac(true); // the busier fast-device look: armatures on every shot
        CannonData* cannons = CannonData::getInstance();
        cannons->addMainCannonLevel(40);
        for (int slot = 1; slot <= 10; ++slot) cannons->AddViceCannonLevel(slot, 10);
        GameLayer::firstFrameDone() = true;
        GameLayer::timeAwardPending() = false;

        Scene* scene = Scene::create();
        layer_ = GameLayer::create();
        scene->addChild(layer_);
        d->runWithScene(scene);
        d->drawScene(kDt);
        layer_->stopGameStage();
        GameLayer::stageBudget() = BigNumInfo{1.0f, 200};
    }

    ~BattleScenario() {
        Director::getInstance()->reset();
        ProgressStore::releaseAll();
        ProgressStore::use(nullptr);
        store_.reset();
        HostBridge::useDefaultBackend();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

    /// The scripted input and spawning of one frame, then the engine's frame.
    void frame() {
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

    GameLayer* layer() const { return layer_; }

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

    void shoot() {
        const Vec2 cannon = layer_->getMainCannon()->getSprite()->getPosition();
        bool found = false;
        float best = 0.0f;
        Vec2 target(480, 300);
        for (const GameLayer::Shoal* shoal : layer_->getShoals()) {
            for (const BaseFish* fish : *shoal) {
                const Vec2 p = fish->getPosition();
                if (fish->isCatched() || p.x < 20 || p.x > 940 || p.y < 80 || p.y > 500) continue;
                const float dist = p.distance(cannon);
                if (!found || dist < best) {
                    found = true;
                    best = dist;
                    target = p;
                }
            }
        }
        input_.touchDown(target);
        held_ = true;
        heldAt_ = target;
    }

    std::string dir_;
    std::unique_ptr<UserDefault> store_;
    GameLayer* layer_ = nullptr;
    InputRouter input_;
    long frameNo_ = 0;
    bool held_ = false;
    Vec2 heldAt_;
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
        inner_->drawQuads(cmd);
        if (!armed_ || cmd.quadCount == 0) return;
        Cmd c;
        c.texture = cmd.texture;
        c.program = cmd.program;
        c.blend = cmd.blend;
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
    }
    void endStencil() override { inner_->endStencil(); }
    void endClip() override { inner_->endClip(); }
    bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h) override { return inner_->readPixels(rgba, w, h); }
    void releaseTexture(Texture2D* t) override { inner_->releaseTexture(t); }
    void releaseProgram(GLProgram* p) override { inner_->releaseProgram(p); }

    std::vector<Cmd> cmds;
    int stencils = 0;

private:
    Renderer* inner_;
    bool armed_ = false;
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

struct FrameShape {
    size_t quads = 0;
    size_t triangles = 0;
    double overdraw = 0;      ///< drawn area / screen area
    int hiddenFullScreen = 0; ///< full-screen quads drawn before a later opaque full-screen quad
};

FrameShape shapeOf(const CaptureRenderer& cap) {
    FrameShape s;
    const double screen = static_cast<double>(kScreenW) * kScreenH;
    double drawn = 0;
    int fullScreenSoFar = 0;
    for (const CaptureRenderer::Cmd& c : cap.cmds) {
        s.quads += c.quads;
        for (size_t i = 0; i + 2 < c.indices.size(); i += 3) {
            const Vec3& a = c.vertices[c.indices[i]].vertices;
            const Vec3& b = c.vertices[c.indices[i + 1]].vertices;
            const Vec3& d = c.vertices[c.indices[i + 2]].vertices;
            drawn += clippedArea({Vec2(a.x, a.y), Vec2(b.x, b.y), Vec2(d.x, d.y)});
            ++s.triangles;
        }
        if (c.quads > 0) {
            for (size_t q = 0; q < c.quads; ++q) {
                const V3F_C4B_T2F* v = &c.vertices[q * 4];
                const double area =
                    clippedArea({Vec2(v[0].vertices.x, v[0].vertices.y), Vec2(v[1].vertices.x, v[1].vertices.y),
                                 Vec2(v[3].vertices.x, v[3].vertices.y), Vec2(v[2].vertices.x, v[2].vertices.y)});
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

// ---- the two runs ----------------------------------------------------------------

struct Results {
    double nullMedianMs = 0, nullP99Ms = 0, gameSecondsPerWallSecond = 0, gameSecondsPerCpuSecond = 0, nullQuads = 0;
    double glMedianMs = 0, glP99Ms = 0;
    double drawMs = 0, rawMs = 0, overdraw = 0, quads = 0, draws = 0, rawDraws = 0;
    int hiddenFullScreen = 0, stencils = 0;
    double bodies = 0, contacts = 0;
    bool glRan = false;
} g_results;

void nullRun(benchmark::State& state) {
    for (auto _ : state) {
        BattleScenario scenario(nullptr);
        NullRenderer* null = Director::getInstance()->getNullRenderer();
        const int frames = static_cast<int>(gameSeconds() / kDt + 0.5f);
        std::vector<double> ms;
        ms.reserve(static_cast<size_t>(frames));
        double quads = 0, bodies = 0, contacts = 0;
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const double cpuStart = threadCpuSeconds();
        for (int i = 0; i < frames; ++i) {
            const auto t0 = Clock::now();
            scenario.frame();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            quads += static_cast<double>(null->frameStats().quads);
            bodies += scenario.layer()->getWorld()->GetBodyCount();
            contacts += scenario.layer()->getWorld()->GetContactCount();
        }
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = threadCpuSeconds() - cpuStart;
        g_results.gameSecondsPerCpuSecond = frames * kDt / cpu;
        g_results.nullMedianMs = percentile(ms, 0.5);
        g_results.nullP99Ms = percentile(ms, 0.99);
        g_results.gameSecondsPerWallSecond = frames * kDt / wall;
        g_results.nullQuads = quads / frames;
        state.counters["median_ms"] = g_results.nullMedianMs;
        state.counters["p99_ms"] = g_results.nullP99Ms;
        state.counters["game_s_per_wall_s"] = g_results.gameSecondsPerWallSecond;
        state.counters["game_s_per_cpu_s"] = g_results.gameSecondsPerCpuSecond;
        state.counters["quads_per_frame"] = g_results.nullQuads;
        state.counters["fish_caught"] = GameLayer::runCounts().fishCaught;
        state.counters["bodies"] = bodies / frames;
        state.counters["contacts"] = contacts / frames;
        g_results.bodies = bodies / frames;
        g_results.contacts = contacts / frames;
    }
}

void glRun(benchmark::State& state) {
    if (!g_view) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        GLRenderer* gl = g_view->getRenderer();
        CaptureRenderer capture(gl);
        BattleScenario scenario(&capture);
        Director* d = Director::getInstance();
        const int frames = static_cast<int>(gameSeconds() / kDt + 0.5f);
        const int samples = 4;
        std::vector<double> frameMs, drawMs, rawMs;
        double overdraw = 0, quads = 0, draws = 0, rawDraws = 0;
        int hidden = 0, stencils = 0;
        using Clock = std::chrono::steady_clock;
        double time = 0;
        for (int i = 1; i <= frames; ++i) {
            const auto t0 = Clock::now();
            gl->setTime(time);
            scenario.frame();
            glFinish();
            frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            time += kDt;
            if (i % (frames / samples) != 0) continue;

            // Draw alone: the tick is paused, the same scene drawn again.
            d->pause();
            capture.arm();
            d->drawScene(kDt);
            glFinish();
            capture.disarm();
            const FrameShape shape = shapeOf(capture);
            overdraw += shape.overdraw;
            quads += static_cast<double>(shape.quads);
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
        g_results.glRan = true;
        g_results.glMedianMs = percentile(frameMs, 0.5);
        g_results.glP99Ms = percentile(frameMs, 0.99);
        g_results.drawMs = percentile(drawMs, 0.5);
        g_results.rawMs = percentile(rawMs, 0.5);
        g_results.overdraw = overdraw / samples;
        g_results.quads = quads / samples;
        g_results.draws = draws / samples;
        g_results.rawDraws = rawDraws / samples;
        g_results.hiddenFullScreen = hidden;
        g_results.stencils = stencils;
        state.counters["frame_median_ms"] = g_results.glMedianMs;
        state.counters["frame_p99_ms"] = g_results.glP99Ms;
        state.counters["draw_ms"] = g_results.drawMs;
        state.counters["raw_ms"] = g_results.rawMs;
        state.counters["draw_over_raw"] = g_results.rawMs > 0 ? g_results.drawMs / g_results.rawMs : 0;
        state.counters["quads_per_frame"] = g_results.quads;
        state.counters["overdraw"] = g_results.overdraw;
        Director::getInstance()->setRenderer(nullptr);
    }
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
    benchmark::RegisterBenchmark("battle/gl", glRun)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nScripted battle, %.0f s of game time: 10 shoals, 10 vice cannons, main cannon 5 shots/s\n",
                gameSeconds());
    if (g_results.gameSecondsPerWallSecond > 0) {
        std::printf("  null renderer: logic %.3f ms/frame median, %.3f ms p99, %.0f game s per wall s (goal > 300), "
                    "%.0f per CPU s, %.0f quads/frame, %.0f bodies and %.0f contacts in the world\n",
                    g_results.nullMedianMs, g_results.nullP99Ms, g_results.gameSecondsPerWallSecond,
                    g_results.gameSecondsPerCpuSecond, g_results.nullQuads, g_results.bodies, g_results.contacts);
    }
    if (g_results.glRan) {
        std::printf("  offscreen GL:  frame %.2f ms median, %.2f ms p99\n", g_results.glMedianMs, g_results.glP99Ms);
        std::printf("  draw alone %.2f ms vs raw replay of the same quads %.2f ms: %.2fx (goal within 1.1x); "
                    "%.0f draws vs %.0f raw\n",
                    g_results.drawMs, g_results.rawMs, g_results.rawMs > 0 ? g_results.drawMs / g_results.rawMs : 0.0,
                    g_results.draws, g_results.rawDraws);
        std::printf("  %.0f quads/frame, overdraw %.2fx the screen, %d hidden full-screen quads, %d clip masks\n",
                    g_results.quads, g_results.overdraw, g_results.hiddenFullScreen, g_results.stencils);
    }
    Director::getInstance()->setRenderer(nullptr);
    Director::getInstance()->reset();
    g_view.reset();
    benchmark::Shutdown();
    return 0;
}
