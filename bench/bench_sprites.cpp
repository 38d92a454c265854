// Sprite throughput: the same N textured, rotated, alpha-blended 48 x 32
// quads drawn three ways in one run on the same offscreen GL context:
//   raw     a minimal hand-written GLES2 loop (CPU-built vertices, one
//           streamed buffer, a static index buffer, one draw per 16384 quads);
//   sprites plain engine Sprites sharing one texture under a layer (the
//           renderer merges their submissions);
//   batch   the same Sprites under a SpriteBatchNode.
// Every frame turns every quad a little (so every transform is dirty, as in a
// battle), draws, and waits for the GPU (glFinish), so the times are whole
// frames. The table at the end gives engine / raw for each N.
//
//   bench_sprites [--benchmark_min_time=0.5] ...   (SDL_VIDEODRIVER=offscreen by default)
#include "kelp/app/Director.h"
#include "kelp/app/GLView.h"
#include "kelp/base/Ref.h"
#include "kelp/renderer/gl/GLRenderer.h"
#include "kelp/renderer/gl/GLShader.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/Scene.h"
#include "kelp/scene/Sprite.h"
#include "kelp/scene/SpriteBatchNode.h"
#include "kelp/textures/Texture2D.h"
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace kelp;

namespace {

// The texture upload, the raw corners and the engine's texture all take their size from these two,
// so both sides keep drawing quads of the same area.
constexpr int kW = 48, kH = 32;
// Both frame() methods add this same step to every sprite, which keeps the raw and engine
// workloads equal.
constexpr float kTurnPerFrame = 1.5f; // degrees

// Set in main before a scene is built: RawScene issues GL calls straight away and EngineScene
// takes its renderer from here.
std::unique_ptr<GLView> g_view;

// A fish-like blob with a soft edge: premultiplied RGBA, transparent corners.
std::vector<uint8_t> spritePixels() {
    std::vector<uint8_t> px(kW * kH * 4);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Pixel centres map to the open range -1 to 1: x = 0 gives (0.5 - 24) / 24 = -0.979
            // and x = 47 gives 0.979, so the shape is an ellipse that fits the quad.
            float dx = (x + 0.5f - kW / 2.0f) / (kW / 2.0f), dy = (y + 0.5f - kH / 2.0f) / (kH / 2.0f);
            // The factor 8 puts the soft edge in the outer eighth of the radius: distance 0.875 or
            // less is opaque, 0.9375 gives 0.5, and 1 or more clamps to 0.
            float a = std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) * 8.0f, 0.0f, 1.0f);
            uint8_t* p = &px[(y * kW + x) * 4];
            // Scaling the colour by alpha matches the GL_ONE, GL_ONE_MINUS_SRC_ALPHA blend in
            // RawScene::frame(). Half coverage stores 30, 90, 115, 127.
            p[0] = uint8_t(60 * a);
            p[1] = uint8_t(180 * a);
            p[2] = uint8_t(230 * a);
            p[3] = uint8_t(255 * a);
        }
    }
    return px;
}

struct Placement {
    float x, y, rotation;
};

// The fixed seed makes each call with the same n return the same layout, so RawScene and
// EngineScene start from identical positions and angles.
std::vector<Placement> placements(int n) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> px(0, 960), py(0, 540), rot(0, 360);
    std::vector<Placement> out(n);
    // A braced list evaluates left to right, so the three draws from rng happen in a fixed order.
    for (auto& p : out) p = {px(rng), py(rng), rot(rng)};
    return out;
}

// --- The raw loop ------------------------------------------------------------

struct RawVertex {
    // The field order is a byte layout that frame() relies on: position at 0, texture coordinates
    // at 8, colour at 16, with a stride of 20. Moving a field means changing those offsets too.
    float x, y, u, v;
    uint8_t r, g, b, a;
};

class RawScene {
public:
    explicit RawScene(int n) : sprites_(placements(n)) {
        const char* vsh = R"(attribute vec4 a_position; attribute vec2 a_texCoord; attribute vec4 a_color;
uniform mat4 u_MVPMatrix; varying vec4 v_color; varying vec2 v_texCoord;
void main() { gl_Position = u_MVPMatrix * a_position; v_color = a_color; v_texCoord = a_texCoord; })";
        const char* fsh = R"(varying vec4 v_color; varying vec2 v_texCoord; uniform sampler2D u_Texture0;
void main() { gl_FragColor = texture2D(u_Texture0, v_texCoord) * v_color; })";
        std::string log;
        // frame() feeds the attributes through the gl::ATTRIB_ slots without asking the program
        // for locations, so the attribute names in the shader must be the ones buildProgram ties
        // to those slots.
        program_ = gl::buildProgram(vsh, fsh, log);
        if (!program_) std::fprintf(stderr, "raw program: %s\n", log.c_str());
        mvp_ = glGetUniformLocation(program_, "u_MVPMatrix");
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        // 16384 quads use 65536 vertices, the most that 16-bit indices can address: the last quad
        // starts at 65532 and ends at 65535.
        std::vector<uint16_t> idx(16384 * 6);
        for (int q = 0; q < 16384; ++q) {
            const uint16_t v = uint16_t(q * 4);
            // The corners arrive as top left, bottom left, top right, bottom right. The two
            // triangles share the diagonal v + 1 to v + 2 and wind the same way.
            const uint16_t pattern[6] = {
                v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 2), uint16_t(v + 1), uint16_t(v + 3)};
            std::copy(pattern, pattern + 6, &idx[q * 6]);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
        auto px = spritePixels();
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // GLES2 samples a texture whose sides are not powers of two, such as this 48-wide one,
        // only with a filter that needs no mipmaps and with clamped edges. The default filter and
        // wrap modes would leave it incomplete and it would sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        // Sized once here, because frame() writes exactly four vertices per sprite through a plain
        // pointer and never grows the vector.
        vertices_.resize(sprites_.size() * 4);
    }
    // The deletes need the GL context, so a RawScene has to be destroyed before main resets
    // g_view.
    ~RawScene() {
        glDeleteProgram(program_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteTextures(1, &texture_);
    }

    void frame() {
        // Same geometry as a sprite: anchor in the middle, clockwise degrees.
        RawVertex* out = vertices_.data();
        for (Placement& s : sprites_) {
            s.rotation += kTurnPerFrame;
            // The sign is flipped because positive radians turn counterclockwise with y up. At 90
            // degrees c = 0 and sn = -1, so the top left corner (-24, 16) lands at (16, 24), a
            // clockwise turn.
            const float rad = -s.rotation * 3.14159265f / 180.0f;
            const float c = std::cos(rad), sn = std::sin(rad);
            const float hx = kW / 2.0f, hy = kH / 2.0f;
            // Captures out by reference, so each call fills the next vertex and the order of the
            // four calls below must match the index pattern.
            auto corner = [&](float lx, float ly, float u, float v) {
                *out++ = {s.x + lx * c - ly * sn, s.y + lx * sn + ly * c, u, v, 255, 255, 255, 255};
            };
            corner(-hx, hy, 0, 0);
            corner(-hx, -hy, 0, 1);
            corner(hx, hy, 1, 0);
            corner(hx, -hy, 1, 1);
        }
        // State is set again on every frame because pairedMedians runs engine frames on the same
        // context in between, and they leave their own bindings behind.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 960, 540);
        glClearColor(0.05f, 0.2f, 0.4f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUseProgram(program_);
        const Mat4 ortho = Mat4::orthographic(0, 960, 0, 540, -1024, 1024);
        glUniformMatrix4fv(mvp_, 1, GL_FALSE, ortho.m);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // Respecifying the whole store each frame lets the driver hand out new memory instead of
        // waiting for draws that still read the old contents.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(RawVertex)), vertices_.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glEnableVertexAttribArray(gl::ATTRIB_POSITION);
        glEnableVertexAttribArray(gl::ATTRIB_TEXCOORD);
        glEnableVertexAttribArray(gl::ATTRIB_COLOR);
        const size_t quads = sprites_.size();
        // GLES2 has no base vertex for indexed draws, so each pass moves the attribute pointers
        // and reuses the same indices. With 20000 quads the passes draw 16384 and 3616, the second
        // from byte offset 1310720.
        for (size_t first = 0; first < quads; first += 16384) {
            const size_t n = std::min<size_t>(16384, quads - first);
            const char* base = reinterpret_cast<const char*>(first * 4 * sizeof(RawVertex));
            glVertexAttribPointer(gl::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), base);
            glVertexAttribPointer(gl::ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), base + 8);
            glVertexAttribPointer(gl::ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RawVertex), base + 16);
            glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }

private:
    std::vector<Placement> sprites_;
    std::vector<RawVertex> vertices_;
    GLuint program_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
    GLint mvp_ = -1;
};

// --- The engine ----------------------------------------------------------------

class EngineScene {
public:
    EngineScene(int n, bool batched) {
        auto px = spritePixels();
        texture_ = Texture2D::createWithData(px.data(), kW, kH, true);
        Director* d = Director::getInstance();
        d->reset();
        d->setRenderer(g_view->getRenderer());
        d->setFrameSize(960, 540);
        // The frame size and clear colour repeat those of the raw loop, so both sides clear and
        // cover the same pixels.
        d->setClearColor(Color4F(0.05f, 0.2f, 0.4f, 1));
        Scene* scene = Scene::create();
        // The casts give both branches one type, as the conditional operator finds no common type
        // for two sibling pointers.
        Node* parent = batched ? static_cast<Node*>(SpriteBatchNode::createWithTexture(texture_.get(), n))
                               : static_cast<Node*>(Layer::create());
        scene->addChild(parent);
        for (const Placement& p : placements(n)) {
            Sprite* s = Sprite::createWithTexture(texture_.get());
            s->setPosition(p.x, p.y);
            s->setRotation(p.rotation);
            parent->addChild(s);
            sprites_.push_back(s);
        }
        d->runWithScene(scene);
        // Drawing once here keeps the cost of entering the scene out of the timed loop.
        d->drawScene(1.0f / 60); // enters the scene
    }
    // Runs before the members are destroyed, so texture_ still holds its reference while the scene
    // is torn down.
    ~EngineScene() { Director::getInstance()->reset(); }

    void frame() {
        for (Sprite* s : sprites_) s->setRotation(s->getRotation() + kTurnPerFrame);
        Director::getInstance()->drawScene(1.0f / 60);
        glFinish();
    }
    // Covers only the frame drawn last, so the value is already per frame and needs no division by
    // the iterations.
    size_t drawCalls() const { return g_view->getRenderer()->lastFrameStats().drawCalls; }

private:
    RefPtr<Texture2D> texture_;
    std::vector<Sprite*> sprites_; // owned by the scene
};

void rawFrames(benchmark::State& state) {
    // The scene is built before the state loop, so set-up is not timed.
    RawScene scene(int(state.range(0)));
    for (auto _ : state) scene.frame();
    state.counters["sprites"] = double(state.range(0));
}

void engineFrames(benchmark::State& state, bool batched) {
    EngineScene scene(int(state.range(0)), batched);
    for (auto _ : state) scene.frame();
    state.counters["sprites"] = double(state.range(0));
    state.counters["draws"] = double(scene.drawCalls());
}

// Keeps each run's time per frame (the median with --benchmark_repetitions)
// so main can print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the full run name, for example "raw/1000/real_time", which main rebuilds to look up
    // a result.
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // run_name leaves out the aggregate suffix, so a median shares its key with the
            // repetitions it summarises.
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate) {
                // The adjusted time is in the run's own unit, which is ms because main registers
                // every benchmark with kMillisecond. Recording the name in medians_ stops a later
                // plain run from overwriting the median.
                if (r.aggregate_name == "median") medians_[name] = ms[name] = r.GetAdjustedRealTime();
            } else if (r.iterations > 0 && !medians_.count(name)) {
                // The accumulated time is in seconds over all iterations: 0.5 s over 100
                // iterations gives 5 ms.
                ms[name] = r.real_accumulated_time * 1e3 / double(r.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::map<std::string, double> medians_;
};

// Alternates raw and engine frames so that a busy machine slows both alike;
// returns the median frame times in ms.
std::pair<double, double> pairedMedians(int n, bool batched, int rounds) {
    RawScene raw(n);
    EngineScene engine(n, batched);
    std::vector<double> a, b;
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < rounds + 2; ++i) {
        // Both frame() calls end in glFinish, so neither interval includes GPU work left over from
        // the other.
        auto t0 = Clock::now();
        raw.frame();
        auto t1 = Clock::now();
        engine.frame();
        auto t2 = Clock::now();
        if (i < 2) continue; // warm-up
        a.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        b.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    // nth_element places only the middle value and reorders the samples. An even count takes the
    // upper middle: 40 samples give index 20. The vector must not be empty.
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    return {median(a), median(b)};
}

} // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a value already in the environment. This has to precede GLView::create to
    // have an effect.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    g_view = GLView::create("bench_sprites", 960, 540);
    if (!g_view) {
        std::fprintf(stderr, "bench_sprites: no GL context\n");
        return 1;
    }
    const int counts[] = {1000, 5000, 20000};
    // Interleaved per N, so a busy machine hits all three paths alike.
    for (int n : counts) {
        // UseRealTime also appends "/real_time" to the run name, which the lookup in the table
        // below depends on.
        benchmark::RegisterBenchmark("raw", rawFrames)->Arg(n)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("sprites", [](benchmark::State& s) { engineFrames(s, false); })
            ->Arg(n)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("batch", [](benchmark::State& s) { engineFrames(s, true); })
            ->Arg(n)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nFrame times from the runs above (ms):\n%8s %10s %12s %8s %10s %8s\n", "N", "raw", "sprites", "ratio",
                "batch", "ratio");
    for (int n : counts) {
        const std::string suffix = std::string("/").append(std::to_string(n)).append("/real_time");
        auto get = [&](const char* name) {
            // A run left out by a benchmark filter has no entry and reads as 0. A row without a
            // raw time is skipped, which also avoids dividing by zero.
            auto it = reporter.ms.find(name + suffix);
            return it == reporter.ms.end() ? 0.0 : it->second;
        };
        const double raw = get("raw"), sprites = get("sprites"), batch = get("batch");
        if (raw <= 0) continue;
        std::printf("%8d %10.2f %12.2f %7.2fx %10.2f %7.2fx\n", n, raw, sprites, sprites / raw, batch, batch / raw);
    }
    // The steadier comparison: raw and engine frames interleaved, medians.
    const int rounds =
        std::getenv("BENCH_SPRITES_ROUNDS") ? std::max(5, std::atoi(std::getenv("BENCH_SPRITES_ROUNDS"))) : 40;
    // BENCH_SPRITES_ROUNDS is raised to at least 5, so a value of 2, or text that atoi reads as 0,
    // still gives 5 samples.
    std::printf("\nInterleaved, median of %d frames each (ms):\n%8s %10s %12s %8s %10s %12s %8s\n", rounds, "N", "raw",
                "sprites", "ratio", "raw", "batch", "ratio");
    for (int n : counts) {
        // Each engine variant gets its own raw measurement, so a ratio compares only frames taken
        // in the same stretch of time.
        auto [rawS, sprites] = pairedMedians(n, false, rounds);
        auto [rawB, batch] = pairedMedians(n, true, rounds);
        std::printf("%8d %10.2f %12.2f %7.2fx %10.2f %12.2f %7.2fx\n", n, rawS, sprites, sprites / rawS, rawB, batch,
                    batch / rawB);
    }
    // The Director was given the renderer that g_view supplied, so it has to let go before the
    // view is destroyed.
    Director::getInstance()->setRenderer(nullptr);
    g_view.reset();
    benchmark::Shutdown();
    return 0;
}
