#pragma once
// Drawing helpers shared by every picture the generator makes: an owned
// cairo image, colours, gradients, rounded shapes, outlined text.
//
// Every image is drawn at the size it is shown in design units; nothing is
// trimmed afterwards, so a frame's centre is always its sprite's anchor.
#include <cairo.h>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace contentgen::art {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    static Rgba hex(const char* s, double a = 1.0);
    Rgba mix(const Rgba& o, double t) const;
    Rgba darker(double f) const { return mix({0, 0, 0, a}, f); }
    Rgba lighter(double f) const { return mix({1, 1, 1, a}, f); }
    Rgba alpha(double na) const { return {r, g, b, na}; }
};

/// An owned ARGB32 (premultiplied) cairo image.
class Image {
public:
    Image() = default;
    Image(int w, int h);
    ~Image();
    Image(Image&& o) noexcept { *this = std::move(o); }
    Image& operator=(Image&& o) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return s_ == nullptr; }
    cairo_surface_t* surface() const { return s_; }
    /// Straight (not premultiplied) RGBA bytes, top row first.
    std::vector<uint8_t> rgba() const;
    /// Straight RGB bytes over an opaque backdrop (for JPEG).
    std::vector<uint8_t> rgb() const;
    /// Alpha of one pixel, 0..255 (0 outside the image).
    int alphaAt(int x, int y) const;

private:
    int w_ = 0, h_ = 0;
    cairo_surface_t* s_ = nullptr;
};

/// A cairo context on an image, destroyed with the object.
class Pen {
public:
    explicit Pen(Image& img);
    ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;
    cairo_t* operator*() const { return cr_; }
    operator cairo_t*() const { return cr_; }

private:
    cairo_t* cr_;
};

using Stops = std::vector<std::pair<double, Rgba>>;

void setColor(cairo_t* cr, const Rgba& c);
/// Linear gradient source from (x0,y0) to (x1,y1).
void setLinear(cairo_t* cr, double x0, double y0, double x1, double y1, const Stops& stops);
/// Radial gradient source centred at (cx,cy) from r0 to r1.
void setRadial(cairo_t* cr, double cx, double cy, double r0, double r1, const Stops& stops);

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void starPath(cairo_t* cr, double cx, double cy, double r1, double r2, int points, double rot = 0);
/// A smooth closed curve through the points (Catmull-Rom).
void smoothClosed(cairo_t* cr, const std::vector<std::pair<double, double>>& pts);

/// A glossy plate: rounded rectangle, vertical gradient, rim, top highlight.
void glossyPlate(cairo_t* cr, double x, double y, double w, double h, double r, const Rgba& top, const Rgba& bottom,
                 const Rgba& rim, double rimWidth);
/// A round bubble with a soft rim and highlight.
void bubble(cairo_t* cr, double cx, double cy, double r, double alpha = 1.0);
/// A gold coin seen at an angle: squash 1 = face on, 0 = edge on.
void coin(cairo_t* cr, double cx, double cy, double r, double squash = 1.0);
/// A cut crystal.
void crystal(cairo_t* cr, double cx, double cy, double r, const Rgba& base);

enum class Face { Regular, Bold, Display };

struct TextStyle {
    Face face = Face::Bold;
    double size = 20;
    Rgba fill{1, 1, 1, 1};
    Rgba fill2{1, 1, 1, 0}; ///< when its alpha is not 0, a vertical gradient to this colour
    Rgba outline{0, 0, 0, 0};
    double outlineWidth = 0;
    bool shadow = false;
};

/// Draws text centred on (cx, cy); returns its advance width.
double drawText(cairo_t* cr, const std::string& text, double cx, double cy, const TextStyle& st);
/// Width of text in the style's font.
double textWidth(const std::string& text, const TextStyle& st);
/// Picks the font size at which the text fits maxWidth (never above st.size).
TextStyle fitText(const std::string& text, TextStyle st, double maxWidth);

/// Selects the font face for raw cairo text calls (glyph maps).
void selectFace(cairo_t* cr, Face face, double size);

/// Path of the TrueType file behind a face.
std::string fontFile(Face face);

/// A deterministic pseudo-random sequence (each picture seeds its own).
class Rng {
public:
    explicit Rng(uint32_t seed) : s_(seed * 2654435761u + 12345u) {}
    uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    double uniform(double lo = 0, double hi = 1) { return lo + (hi - lo) * (next() % 100000) / 100000.0; }
    int range(int lo, int hi) { return lo + int(next() % uint32_t(hi - lo + 1)); }

private:
    uint32_t s_;
};

constexpr double kPi = 3.14159265358979323846;

} // namespace contentgen::art
