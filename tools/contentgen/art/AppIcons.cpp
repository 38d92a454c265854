// The program's icon for desktop menus: the clownfish of the game's sea on a
// rounded tile of deep water, painted at each size the icon theme asks for
// (drawn, not scaled, so the small sizes stay sharp).
#include "Generators.h"
#include "art/Draw.h"
#include "art/Fish.h"
#include "art/Output.h"
#include <cmath>
#include <cstdio>

namespace contentgen {

namespace {
using namespace art;

constexpr int kIconKind = 5; // the clownfish

Image paintIcon(const FishSpec& kind, int S) {
    Image img(S, S);
    Pen cr(img);
    const double m = S * 0.04, r = S * 0.2;
    roundRect(cr, m, m, S - 2 * m, S - 2 * m, r);
    setLinear(cr, 0, m, 0, S - m, {{0, Rgba::hex("#38c6f4")}, {0.55, Rgba::hex("#1467b8")}, {1, Rgba::hex("#0a2f6b")}});
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#e8fbff", 0.9));
    cairo_set_line_width(cr, std::max(1.0, S * 0.025));
    cairo_stroke(cr);

    // Light from the surface and a few bubbles rising past the fish.
    cairo_save(cr);
    roundRect(cr, m, m, S - 2 * m, S - 2 * m, r);
    cairo_clip(cr);
    setRadial(cr, S * 0.35, 0, 0, S * 0.75, {{0, Rgba::hex("#ffffff", 0.35)}, {1, Rgba::hex("#ffffff", 0)}});
    cairo_paint(cr);
    cairo_restore(cr);
    const double bubbles[][3] = {{0.74, 0.22, 0.05}, {0.82, 0.36, 0.03}, {0.68, 0.12, 0.025}};
    for (const auto& b : bubbles) {
        ellipsePath(cr, S * b[0], S * b[1], S * b[2], S * b[2]);
        setColor(cr, Rgba::hex("#e8fbff", 0.8));
        cairo_set_line_width(cr, std::max(1.0, S * 0.012));
        cairo_stroke(cr);
    }

    // The fish, painted at the icon's resolution, across the middle.
    FishSpec f = kind;
    f.padX = 0;
    f.padY = 0;
    f.density = S * 0.78 / f.width;
    Image fish = paintFish(f, 0, false);
    cairo_set_source_surface(cr, fish.surface(), (S - fish.width()) / 2.0, S * 0.56 - fish.height() / 2.0);
    cairo_paint(cr);
    return img;
}

} // namespace

bool writeAppIcons(const std::string& dir, const std::string& contentDir) {
    auto fish = loadFishBook(contentDir + "/art/fish.txt");
    auto it = fish.find(kIconKind);
    if (it == fish.end()) {
        std::fprintf(stderr, "contentgen: no kind %d for the program icon\n", kIconKind);
        return false;
    }
    for (int size : {32, 48, 64, 128, 256, 512}) {
        const std::string path = dir + "/" + std::to_string(size) + "x" + std::to_string(size) + ".png";
        if (!makeParentDirs(path) || !writePng(path, paintIcon(it->second, size))) {
            std::fprintf(stderr, "contentgen: could not write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

} // namespace contentgen
