/*
 * Draws the generator's shapes and text with cairo and reads finished pixels back. A Pen opened on
 * an Image supplies the context. The set functions choose the colour or gradient, the path helpers
 * only append an outline for the caller to fill or stroke, and the picture helpers and drawText do
 * both. Text goes through one process-wide table of font faces, filled on first use. Once drawing
 * is done, rgba, rgb and alphaAt flush the surface and decode its 32-bit pixels.
 */
#include "art/Draw.h"
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace contentgen::art {

// Only the low 24 bits count, so "#a86a00" gives 168, 106 and 0 over 255, about 0.66, 0.42 and 0.
// Opacity comes from the argument, not the string, and text that does not parse as hex gives
// black.
Rgba Rgba::hex(const char* s, double a) {
    if (*s == '#') ++s;
    unsigned v = unsigned(std::strtoul(s, nullptr, 16));
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, a};
}

// Alpha is blended along with the colour, which is why darker and lighter pass their own alpha in
// the target. t is not clamped: 0 returns this colour, 1 returns o, and values outside that range
// extrapolate.
Rgba Rgba::mix(const Rgba& o, double t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

Image::Image(int w, int h) : w_(w), h_(h) { s_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h); }

Image::~Image() {
    if (s_) cairo_surface_destroy(s_);
}

// The move constructor also lands here and relies on the members' default initialisers, so that s_
// is null and nothing is destroyed.
Image& Image::operator=(Image&& o) noexcept {
    if (this != &o) {
        if (s_) cairo_surface_destroy(s_);
        s_ = o.s_;
        w_ = o.w_;
        h_ = o.h_;
        // The source gives up its surface, otherwise both destructors would release the same one.
        o.s_ = nullptr;
        o.w_ = o.h_ = 0;
    }
    return *this;
}

std::vector<uint8_t> Image::rgba() const {
    std::vector<uint8_t> out(size_t(w_) * h_ * 4);
    // Cairo may hold drawing back, so a flush must come before the pixels are read directly.
    cairo_surface_flush(s_);
    const uint8_t* data = cairo_image_surface_get_data(s_);
    // Rows are stepped by the stride cairo reports, since it may be longer than width times 4.
    int stride = cairo_image_surface_get_stride(s_);
    for (int y = 0; y < h_; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        uint8_t* o = &out[size_t(y) * w_ * 4];
        for (int x = 0; x < w_; ++x) {
            // Reading whole 32-bit words keeps alpha in the top byte whatever the machine's byte
            // order.
            uint32_t p = row[x];
            unsigned a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            // Undoes the premultiplication, rounding to nearest: a stored 64 at alpha 128 becomes
            // (64 * 255 + 64) / 128 = 128. Alpha 0 would divide by zero and alpha 255 needs no
            // change, so both skip this.
            if (a != 0 && a != 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            o[x * 4 + 0] = uint8_t(r);
            o[x * 4 + 1] = uint8_t(g);
            o[x * 4 + 2] = uint8_t(b);
            o[x * 4 + 3] = uint8_t(a);
        }
    }
    return out;
}

// Drops alpha without dividing by it, so half-transparent white comes out as mid grey. The values
// equal the straight colour only where the picture is opaque.
std::vector<uint8_t> Image::rgb() const {
    std::vector<uint8_t> out(size_t(w_) * h_ * 3);
    cairo_surface_flush(s_);
    const uint8_t* data = cairo_image_surface_get_data(s_);
    int stride = cairo_image_surface_get_stride(s_);
    for (int y = 0; y < h_; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w_; ++x) {
            uint32_t p = row[x]; // premultiplied over black
            uint8_t* o = &out[(size_t(y) * w_ + x) * 3];
            o[0] = uint8_t((p >> 16) & 255);
            o[1] = uint8_t((p >> 8) & 255);
            o[2] = uint8_t(p & 255);
        }
    }
    return out;
}

int Image::alphaAt(int x, int y) const {
    // An empty image has zero size, so this also returns before its null surface is touched.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
    cairo_surface_flush(s_);
    const uint8_t* data = cairo_image_surface_get_data(s_);
    int stride = cairo_image_surface_get_stride(s_);
    return int(reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x] >> 24);
}

Pen::Pen(Image& img) : cr_(cairo_create(img.surface())) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
    // Round joins keep thick outlines from growing spikes at sharp corners such as star tips and
    // letters.
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Pen::~Pen() { cairo_destroy(cr_); }

void setColor(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

static void addStops(cairo_pattern_t* p, const Stops& stops) {
    for (auto& [o, c] : stops) cairo_pattern_add_color_stop_rgba(p, o, c.r, c.g, c.b, c.a);
}

void setLinear(cairo_t* cr, double x0, double y0, double x1, double y1, const Stops& stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    addStops(p, stops);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so this releases only the local one.
    cairo_pattern_destroy(p);
}

void setRadial(cairo_t* cr, double cx, double cy, double r0, double r1, const Stops& stops) {
    // Both circles share a centre. Inside r0 the first stop's colour continues, and beyond r1 the
    // last one does.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
    addStops(p, stops);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Caps the radius at half the shorter side so that opposite corners cannot overlap: a 10 by 6
    // box asked for radius 5 gets 3.
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path, the first arc would be joined by a line to whatever point was
    // current. The arcs then run clockwise from the top right, and cairo adds the straight sides
    // between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A zero scale would put the context into an error state, so a flat ellipse keeps a tiny
    // radius.
    cairo_scale(cr, std::max(rx, 1e-3), std::max(ry, 1e-3));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // The path survives the restore but the scale does not, so a later stroke has even width all
    // round.
    cairo_restore(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double r1, double r2, int points, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Corners alternate between r1 and r2 every kPi / points radians; five points give ten
        // corners 36 degrees apart. Since y grows downwards, subtracting kPi / 2 puts the first
        // tip at the top, and a positive rot turns it clockwise.
        double a = rot - kPi / 2 + i * kPi / points;
        double r = (i % 2 == 0) ? r1 : r2;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void smoothClosed(cairo_t* cr, const std::vector<std::pair<double, double>>& p) {
    size_t n = p.size();
    // With fewer than three points the path is left as it was.
    if (n < 3) return;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, p[0].first, p[0].second);
    for (size_t i = 0; i < n; ++i) {
        // Indices wrap round to close the curve, and adding n before subtracting 1 keeps the
        // unsigned index from underflowing at i = 0.
        auto& p0 = p[(i + n - 1) % n];
        auto& p1 = p[i];
        auto& p2 = p[(i + 1) % n];
        auto& p3 = p[(i + 2) % n];
        // Each span is a Bezier from p1 to p2 whose handles are a sixth of the distance between
        // the neighbours on either side. With p0 (0,0), p1 (6,0) and p2 (12,6), the first handle
        // is (8,1). Neighbouring spans share that direction, so the curve has no kink at a point.
        cairo_curve_to(cr, p1.first + (p2.first - p0.first) / 6, p1.second + (p2.second - p0.second) / 6,
                       p2.first - (p3.first - p1.first) / 6, p2.second - (p3.second - p1.second) / 6, p2.first,
                       p2.second);
    }
    cairo_close_path(cr);
}

void glossyPlate(cairo_t* cr, double x, double y, double w, double h, double r, const Rgba& top, const Rgba& bottom,
                 const Rgba& rim, double rimWidth) {
    // A stroke straddles its path, so insetting by half the rim keeps the outer edge on the given
    // box: a rim of 4 runs from 0 to 4 inside it.
    double i = rimWidth / 2;
    roundRect(cr, x + i, y + i, w - 2 * i, h - 2 * i, r);
    setLinear(cr, 0, y, 0, y + h, {{0, top}, {1, bottom}});
    cairo_fill_preserve(cr);
    if (rimWidth > 0) {
        setColor(cr, rim);
        cairo_set_line_width(cr, rimWidth);
        cairo_stroke(cr);
    } else {
        // The preserving fill left the path in place; it must go, or the sheen's fill would
        // include the whole plate.
        cairo_new_path(cr);
    }
    // The top sheen: a soft white band over the upper half.
    double s = rimWidth + 1.5;
    // The sheen starts 1.5 units inside the rim. For a height of 40 and a rim of 2, s is 3.5 and
    // the band is 33 * 0.48 = 15.84 high.
    roundRect(cr, x + s, y + s, w - 2 * s, (h - 2 * s) * 0.48, std::max(1.0, r - s));
    setLinear(cr, 0, y + s, 0, y + s + (h - 2 * s) * 0.48, {{0, {1, 1, 1, 0.45}}, {1, {1, 1, 1, 0.05}}});
    cairo_fill(cr);
}

void bubble(cairo_t* cr, double cx, double cy, double r, double alpha) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    // The colour is nearly clear in the middle and densest at the edge, which makes the rim. Every
    // stop scales with alpha, so the bubble fades as a whole.
    setRadial(cr, cx, cy, r * 0.2, r,
              {{0, {0.8, 0.95, 1, 0.05 * alpha}}, {0.8, {0.7, 0.9, 1, 0.25 * alpha}}, {1, {0.9, 1, 1, 0.75 * alpha}}});
    cairo_fill(cr);
    // The highlight sits up and to the left, reaching about 0.8 r from the centre, so it stays
    // within the bubble.
    cairo_arc(cr, cx - r * 0.35, cy - r * 0.38, r * 0.28, 0, 2 * kPi);
    setColor(cr, {1, 1, 1, 0.85 * alpha});
    cairo_fill(cr);
}

void coin(cairo_t* cr, double cx, double cy, double r, double squash) {
    // The sign of squash is ignored, and an edge-on coin keeps 12% of its width instead of
    // vanishing. At r = 50 and squash 0.5, rx is 25 and the rim below shifts right by 3; face on,
    // it does not shift.
    double rx = std::max(r * std::fabs(squash), r * 0.12);
    // The rim shows on the right as the coin turns.
    ellipsePath(cr, cx + (r - rx) * 0.12, cy, rx, r);
    setColor(cr, Rgba::hex("#a86a00"));
    cairo_fill(cr);
    ellipsePath(cr, cx, cy, rx * 0.98, r * 0.98);
    setRadial(cr, cx - rx * 0.3, cy - r * 0.35, r * 0.05, r * 1.1,
              {{0, Rgba::hex("#fff6b0")}, {0.45, Rgba::hex("#ffd23a")}, {1, Rgba::hex("#d78b00")}});
    cairo_fill(cr);
    ellipsePath(cr, cx, cy, rx * 0.72, r * 0.72);
    setColor(cr, Rgba::hex("#e29a06"));
    cairo_set_line_width(cr, std::max(1.0, r * 0.1));
    cairo_stroke(cr);
    // On a narrow coin the star would be an unreadable sliver, so it is left out.
    if (std::fabs(squash) > 0.35) {
        // A star stamped in the middle of the face.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // The star is stroked while the scale is in force, so its outline narrows with the coin.
        cairo_scale(cr, std::fabs(squash), 1);
        starPath(cr, 0, 0, r * 0.42, r * 0.18, 5);
        setColor(cr, Rgba::hex("#fff1a0"));
        cairo_fill_preserve(cr);
        setColor(cr, Rgba::hex("#c07a00"));
        cairo_set_line_width(cr, std::max(0.8, r * 0.05));
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    // The dark outline goes last so that it covers the edge of the face.
    ellipsePath(cr, cx, cy, rx * 0.98, r * 0.98);
    setColor(cr, Rgba::hex("#7a4a00"));
    cairo_set_line_width(cr, std::max(1.0, r * 0.08));
    cairo_stroke(cr);
}

void crystal(cairo_t* cr, double cx, double cy, double r, const Rgba& base) {
    // The outline has a flat top, is widest at mid and ends in a point. With r = 100 about the
    // origin, the top is at -100, mid at -35 and the tip at 100, with half-widths of 42 at the top
    // and 85 at mid.
    const double top = cy - r, mid = cy - r * 0.35, bot = cy + r;
    const double w = r * 0.85, wi = r * 0.42;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - wi, top);
    cairo_line_to(cr, cx + wi, top);
    cairo_line_to(cr, cx + w, mid);
    cairo_line_to(cr, cx, bot);
    cairo_line_to(cr, cx - w, mid);
    cairo_close_path(cr);
    // The gradient runs diagonally, so the light seems to come from the upper left.
    setLinear(cr, cx - w, top, cx + w, bot, {{0, base.lighter(0.6)}, {0.5, base}, {1, base.darker(0.35)}});
    cairo_fill_preserve(cr);
    setColor(cr, base.darker(0.55));
    cairo_set_line_width(cr, std::max(1.0, r * 0.09));
    cairo_stroke(cr);
    // Facets.
    cairo_set_line_width(cr, std::max(0.7, r * 0.05));
    setColor(cr, base.lighter(0.7).alpha(0.8));
    cairo_move_to(cr, cx - w, mid);
    cairo_line_to(cr, cx + w, mid);
    // Each stroke clears the path, so the next facet starts afresh with the line width and colour
    // already set.
    cairo_stroke(cr);
    cairo_move_to(cr, cx - wi, top);
    cairo_line_to(cr, cx - wi * 0.4, mid);
    cairo_line_to(cr, cx, bot);
    cairo_stroke(cr);
    cairo_move_to(cr, cx + wi, top);
    cairo_line_to(cr, cx + wi * 0.4, mid);
    cairo_line_to(cr, cx, bot);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - wi * 0.7, top + r * 0.12);
    cairo_line_to(cr, cx - wi * 0.2, top + r * 0.12);
    setColor(cr, {1, 1, 1, 0.9});
    cairo_set_line_width(cr, std::max(1.0, r * 0.1));
    cairo_stroke(cr);
}

// ---- text ---------------------------------------------------------------

std::string fontFile(Face face) {
    switch (face) {
    case Face::Regular: return "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
    case Face::Bold: return "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
    case Face::Display: return "/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf";
    }
    return {};
}

namespace {
// cairo locks a FreeType face around each use, so one face per font serves
// every worker thread. They live until the process ends.
cairo_font_face_t* faceFor(Face face) {
    // Threads that arrive during loading wait for it to finish. A failed load is not tried again:
    // its slot stays null and selectFace copes with that.
    static std::once_flag once;
    static FT_Library lib = nullptr;
    static cairo_font_face_t* faces[3] = {};
    std::call_once(once, [] {
        if (FT_Init_FreeType(&lib) != 0) {
            std::fprintf(stderr, "contentgen: FreeType did not start\n");
            return;
        }
        for (int i = 0; i < 3; ++i) {
            FT_Face ft = nullptr;
            // Face values double as indices here and in the return, so a new face needs a larger
            // table and loop bound as well as a path in fontFile.
            std::string path = fontFile(Face(i));
            if (FT_New_Face(lib, path.c_str(), 0, &ft) != 0) {
                std::fprintf(stderr, "contentgen: cannot open font %s\n", path.c_str());
                continue;
            }
            faces[i] = cairo_ft_font_face_create_for_ft_face(ft, 0);
        }
    });
    return faces[int(face)];
}
} // namespace

void selectFace(cairo_t* cr, Face face, double size) {
    // If the font could not be loaded, the context keeps the face it had and only the size and
    // options change.
    if (cairo_font_face_t* f = faceFor(face)) cairo_set_font_face(cr, f);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    // With hinting off, glyph advances grow in proportion to size, which fitText depends on when
    // it scales by a ratio.
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);
}

double textWidth(const std::string& text, const TextStyle& st) {
    // Measuring needs a context but draws nothing, so a tiny scratch image will do.
    Image tmp(4, 4);
    Pen cr(tmp);
    selectFace(cr, st.face, st.size);
    cairo_text_extents_t ex;
    cairo_text_extents(cr, text.c_str(), &ex);
    // Includes the outline allowance, unlike the plain advance that drawText returns.
    return ex.x_advance + st.outlineWidth;
}

TextStyle fitText(const std::string& text, TextStyle st, double maxWidth) {
    double w = textWidth(text, st);
    // Scales the size by the overshoot: without an outline, size 20 measuring 200 against a limit
    // of 150 becomes 15. The floor of 6 takes priority over maxWidth, so very long text can remain
    // wider.
    if (w > maxWidth && w > 0) st.size = std::max(6.0, st.size * maxWidth / w);
    return st;
}

double drawText(cairo_t* cr, const std::string& text, double cx, double cy, const TextStyle& st) {
    cairo_save(cr);
    selectFace(cr, st.face, st.size);
    cairo_text_extents_t ex;
    cairo_text_extents(cr, text.c_str(), &ex);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    double x = cx - ex.x_advance / 2;
    // Centres by the font's ascent and descent, not by the letters' own ink, so strings of one
    // size share a baseline. With ascent 18 and descent 4, the baseline falls 7 - 0.72 = 6.28
    // below cy.
    double y = cy + (fe.ascent - fe.descent) / 2 - fe.ascent * 0.04;
    if (st.shadow) {
        cairo_move_to(cr, x + st.size * 0.05, y + st.size * 0.08);
        cairo_text_path(cr, text.c_str());
        setColor(cr, {0, 0, 0, 0.35});
        // Stroking the shadow as well gives it the same silhouette as the outlined letters.
        if (st.outlineWidth > 0) {
            cairo_set_line_width(cr, st.outlineWidth * 2);
            cairo_stroke_preserve(cr);
        }
        cairo_fill(cr);
    }
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (st.outlineWidth > 0 && st.outline.a > 0) {
        setColor(cr, st.outline);
        // Half of the stroke falls inside the letters and is covered by the fill, so doubling the
        // width leaves outlineWidth visible outside. The fill must therefore come after it.
        cairo_set_line_width(cr, st.outlineWidth * 2);
        cairo_stroke_preserve(cr);
    }
    if (st.fill2.a > 0)
        setLinear(cr, 0, y - fe.ascent * 0.8, 0, y, {{0, st.fill}, {1, st.fill2}});
    else
        setColor(cr, st.fill);
    cairo_fill(cr);
    cairo_restore(cr);
    return ex.x_advance;
}

} // namespace contentgen::art
