#pragma once
// A real GLES2 context for rendering tests: SDL's offscreen driver (EGL on
// Mesa) unless the environment chose another. Suites skip with a message
// when no context can be made, so the tests still pass on machines without GL.
#include "kelp/app/GLView.h"
#include "kelp/base/Log.h"
#include "kelp/math/MathUtil.h"
#include "kelp/renderer/Renderer.h"
#include "kelp/renderer/gl/GLRenderer.h"
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace gltest {

/// The shared 960 x 540 window; created on first use, closed after the
/// last test (GLTestSupport.cpp). Tests that resize it put it back.
kelp::GLView* sharedView();

#define GLTEST_REQUIRE_CONTEXT()                                                                                       \
    do {                                                                                                               \
        if (!::gltest::sharedView())                                                                                   \
            GTEST_SKIP() << "no GLES2 context could be created (SDL: " << SDL_GetError() << ")";                       \
    } while (0)

/// A read-back frame with design-space lookups (1 pixel = 1 unit at 960 wide).
struct Frame {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;

    /// Colour at design point (x, y), origin bottom left.
    kelp::Color4B at(int x, int y) const {
        int row = height - 1 - y;
        const uint8_t* p = &rgba[(static_cast<size_t>(row) * width + x) * 4];
        return kelp::Color4B(p[0], p[1], p[2], p[3]);
    }
    /// Fraction of pixels in the design rectangle within `tolerance` of `c` (alpha ignored).
    double fraction(const kelp::Rect& r, const kelp::Color4B& c, int tolerance = 8) const {
        int n = 0, hit = 0;
        for (int y = int(r.getMinY()); y < int(r.getMaxY()); ++y) {
            for (int x = int(r.getMinX()); x < int(r.getMaxX()); ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                kelp::Color4B p = at(x, y);
                ++n;
                if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
                    std::abs(p.b - c.b) <= tolerance)
                    ++hit;
            }
        }
        return n ? double(hit) / n : 0.0;
    }
};

inline bool near(const kelp::Color4B& a, const kelp::Color4B& b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string str(const kelp::Color4B& c) {
    std::string s = "(";
    for (int v : {c.r, c.g, c.b, c.a}) s.append(s.size() > 1 ? "," : "").append(std::to_string(v));
    return s + ")";
}

inline Frame readFrame(kelp::Renderer& r) {
    Frame f;
    r.readPixels(f.rgba, f.width, f.height);
    return f;
}

/// An axis-aligned quad over design rectangle (x, y, w, h), full texture.
inline kelp::V3F_C4B_T2F_Quad quad(float x, float y, float w, float h, kelp::Color4B c = kelp::Color4B::WHITE) {
    kelp::V3F_C4B_T2F_Quad q;
    q.tl = {kelp::Vec3(x, y + h, 0), c, kelp::Tex2F{0, 0}};
    q.bl = {kelp::Vec3(x, y, 0), c, kelp::Tex2F{0, 1}};
    q.tr = {kelp::Vec3(x + w, y + h, 0), c, kelp::Tex2F{1, 0}};
    q.br = {kelp::Vec3(x + w, y, 0), c, kelp::Tex2F{1, 1}};
    return q;
}

inline kelp::Mat4 projection960() { return kelp::Mat4::orthographic(0, 960, 0, 540, -1024, 1024); }

/// Collects log lines while alive.
class LogCapture {
public:
    LogCapture() {
        previous_ = kelp::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { kelp::setLogSink(previous_); }
    bool contains(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    kelp::LogSink previous_;
};

} // namespace gltest
