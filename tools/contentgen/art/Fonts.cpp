// Lettering: the TrueType files behind the game's font names, the bitmap
// fonts ("Images/Font/num*.fnt" with their pages) and the fixed-cell
// character maps ("Images/Font/num*.png"). Bitmap fonts and maps cover every
// printable ASCII character, so a number with any unit (K, aa, aaaa), a
// "lv.%d" and a stage caption all show.
#include "art/Catalog.h"
#include "art/Output.h"
#include "art/UiKit.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

namespace contentgen::art {

namespace {

constexpr int kFirst = 32, kLast = 126;

struct GlyphLook {
    Face face;
    double size;
    Rgba top, bottom, outline;
    double outlineWidth;
};

// One glyph at its natural size with room for the outline.
struct Glyph {
    int code;
    Image img;
    double xoff, yoff, advance;
};

void paintGlyphPath(cairo_t* cr, const std::string& s, double x, double y, const GlyphLook& g, double asc) {
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, s.c_str());
    setColor(cr, g.outline);
    cairo_set_line_width(cr, g.outlineWidth * 2);
    cairo_stroke_preserve(cr);
    setLinear(cr, 0, y - asc * 0.75, 0, y, {{0, g.top}, {1, g.bottom}});
    cairo_fill(cr);
}

std::string bitmapFont(const std::string& name, const GlyphLook& g, Image& pageOut, int& pageW, int& pageH) {
    Image probe(8, 8);
    Pen pcr(probe);
    selectFace(pcr, g.face, g.size);
    cairo_font_extents_t fe;
    cairo_font_extents(pcr, &fe);
    const double pad = std::ceil(g.outlineWidth) + 1;
    std::vector<Glyph> glyphs;
    for (int c = kFirst; c <= kLast; ++c) {
        std::string s(1, char(c));
        cairo_text_extents_t ex;
        cairo_text_extents(pcr, s.c_str(), &ex);
        int w = std::max(1, int(std::ceil(ex.width + 2 * pad)));
        int h = std::max(1, int(std::ceil(ex.height + 2 * pad)));
        if (c == ' ') {
            w = 1;
            h = 1;
        }
        Glyph gl{c, Image(w, h), ex.x_bearing - pad, fe.ascent + ex.y_bearing - pad, ex.x_advance + g.outlineWidth};
        if (c != ' ') {
            Pen cr(gl.img);
            selectFace(cr, g.face, g.size);
            paintGlyphPath(cr, s, -ex.x_bearing + pad, -ex.y_bearing + pad, g, -ex.y_bearing);
        }
        glyphs.push_back(std::move(gl));
    }
    // Rows across a fixed-width page.
    pageW = 512;
    int x = 0, y = 0, rowH = 0;
    std::vector<std::pair<int, int>> pos;
    for (auto& gl : glyphs) {
        if (x + gl.img.width() + 2 > pageW) {
            x = 0;
            y += rowH + 2;
            rowH = 0;
        }
        pos.push_back({x, y});
        x += gl.img.width() + 2;
        rowH = std::max(rowH, gl.img.height());
    }
    pageH = 32;
    while (pageH < y + rowH + 2) pageH *= 2;
    pageOut = Image(pageW, pageH);
    Pen cr(pageOut);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        cairo_set_source_surface(cr, glyphs[i].img.surface(), pos[i].first, pos[i].second);
        cairo_paint(cr);
    }
    std::string page = name + "_0.png";
    char b[256];
    std::string o;
    std::snprintf(b, sizeof b,
                  "info face=\"%s\" size=%d bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                  "padding=0,0,0,0 spacing=2,2\n",
                  name.c_str(), int(g.size));
    o += b;
    std::snprintf(b, sizeof b, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n",
                  int(std::ceil(fe.ascent + fe.descent)), int(std::round(fe.ascent)), pageW, pageH);
    o += b;
    o += "page id=0 file=\"" + page + "\"\n";
    o += "chars count=" + std::to_string(glyphs.size()) + "\n";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        auto& gl = glyphs[i];
        std::snprintf(b, sizeof b,
                      "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n",
                      gl.code, pos[i].first, pos[i].second, gl.img.width(), gl.img.height(), int(std::lround(gl.xoff)),
                      int(std::lround(gl.yoff)), int(std::lround(gl.advance)));
        o += b;
    }
    return o;
}

// A character map: cells of w x h, 16 to a row, from the blank to '~'.
Image charMap(int cw, int ch, const GlyphLook& g) {
    const int perRow = 16, count = kLast - kFirst + 1;
    Image img(cw * perRow, ch * ((count + perRow - 1) / perRow));
    Pen cr(img);
    selectFace(cr, g.face, g.size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    for (int i = 0; i < count; ++i) {
        int c = kFirst + i;
        if (c == ' ') continue;
        std::string s(1, char(c));
        cairo_text_extents_t ex;
        cairo_text_extents(cr, s.c_str(), &ex);
        // Scale down wide glyphs (M, W, %) to fit the cell.
        double room = cw - 2 * g.outlineWidth - 1;
        double k = ex.width > room ? room / ex.width : 1.0;
        double cx = (i % perRow) * cw + cw / 2.0, cy = (i / perRow) * ch;
        cairo_save(cr);
        cairo_rectangle(cr, (i % perRow) * cw, cy, cw, ch);
        cairo_clip(cr);
        cairo_translate(cr, cx, cy + ch / 2.0);
        cairo_scale(cr, k, 1);
        // Digits and capitals centred on the cell's middle.
        double baseline = (fe.ascent * 0.72) / 2;
        paintGlyphPath(cr, s, -(ex.x_bearing + ex.width / 2), baseline, g, fe.ascent * 0.72);
        cairo_restore(cr);
    }
    return img;
}

const GlyphLook kGold{Face::Bold, 30, Rgba::hex("#fff6c0"), Rgba::hex("#ffb300"), Rgba::hex("#5a2a00"), 2.5};
const GlyphLook kRedDigits{Face::Bold, 34, Rgba::hex("#ffffff"), Rgba::hex("#ffb0a0"), Rgba::hex("#9a0e12"), 3};
const GlyphLook kLevel{Face::Bold, 22, Rgba::hex("#ffffff"), Rgba::hex("#bfe9ff"), Rgba::hex("#0b3d73"), 2};
const GlyphLook kCreditMap{Face::Bold, 32, Rgba::hex("#ffffff"), Rgba::hex("#ffc8ec"), Rgba::hex("#6a1050"), 2.5};
const GlyphLook kCoinMap{Face::Bold, 28, Rgba::hex("#fffbe0"), Rgba::hex("#ffc400"), Rgba::hex("#6e3b00"), 2.5};
const GlyphLook kHudMap{Face::Bold, 31, Rgba::hex("#ffffff"), Rgba::hex("#ffe27a"), Rgba::hex("#3a2000"), 2.5};

void addBitmapFont(Catalog& c, const std::string& name, const GlyphLook& look) {
    // One painter builds the page and the description; both files come from it.
    struct Built {
        std::string fnt;
        Image page;
        int w = 0, h = 0;
    };
    auto built = std::make_shared<Built>();
    auto once = std::make_shared<std::once_flag>();
    auto build = [built, once, name, look] {
        std::call_once(*once, [&] { built->fnt = bitmapFont(name, look, built->page, built->w, built->h); });
    };
    c.file("Images/Font/" + name + ".fnt", [build, built](const std::string& full) {
        build();
        return writeText(full, built->fnt);
    });
    c.file("Images/Font/" + name + "_0.png", [build, built](const std::string& full) {
        build();
        return writePng(full, built->page);
    });
}

} // namespace

void addFonts(Catalog& c) {
    const std::string lib = "/usr/share/fonts/truetype/liberation/";
    c.file("fonts/Arial.ttf", [lib](const std::string& f) { return copyFile(lib + "LiberationSans-Regular.ttf", f); });
    // The round, friendly caption face of the buttons: the bold cut.
    c.file("fonts/MarkerFelt.ttf",
           [lib](const std::string& f) { return copyFile(lib + "LiberationSans-Bold.ttf", f); });
    c.file("fonts/DroidSansFallback.ttf", [](const std::string& f) {
        return copyFile("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", f);
    });

    addBitmapFont(c, "num1", kGold);
    addBitmapFont(c, "num3", kRedDigits);
    addBitmapFont(c, "num4", kLevel);

    // The game names the maps bare ("num3.png"); docs/formats.md keeps them
    // under Images/Font/. Both places hold the same picture.
    for (const char* dir : {"", "Images/Font/"}) {
        std::string d = dir;
        c.picture(d + "num1.png", [] { return charMap(28, 33, kHudMap); });
        c.picture(d + "num3.png", [] { return charMap(33, 35, kCreditMap); });
        c.picture(d + "num6.png", [] { return charMap(24, 31, kCoinMap); });
    }
}

} // namespace contentgen::art
