// Contact sheets for people: every atlas page over a water-coloured checker
// with its frame boxes, and every fish kind swimming in the four directions
// exactly as the game flips and turns it, with its physics outline drawn
// where the body lies.
#include "art/Catalog.h"
#include "art/Output.h"
#include "defs/FishKinds.h"
#include <cmath>
#include <cstdio>

namespace contentgen::art {

namespace {

void checker(cairo_t* cr, int w, int h) {
    for (int y = 0; y < h; y += 16)
        for (int x = 0; x < w; x += 16) {
            bool odd = ((x / 16) + (y / 16)) % 2;
            setColor(cr, odd ? Rgba::hex("#244a6e") : Rgba::hex("#1d3d5c"));
            cairo_rectangle(cr, x, y, 16, 16);
            cairo_fill(cr);
        }
}

Image atlasSheet(const Atlas& a) {
    const int label = 28;
    Image img(a.width, a.height + label);
    Pen cr(img);
    checker(cr, a.width, a.height + label);
    TextStyle st;
    st.size = 16;
    std::string title = a.plist + "  " + std::to_string(a.width) + "x" + std::to_string(a.height) + "  " +
                        std::to_string(a.frames.size()) + " frames";
    drawText(cr, title, a.width / 2.0, label / 2.0, fitText(title, st, a.width - 8));
    cairo_set_source_surface(cr, a.image.surface(), 0, label);
    cairo_paint(cr);
    setColor(cr, Rgba::hex("#ffffff", 0.25));
    cairo_set_line_width(cr, 1);
    for (auto& f : a.frames) {
        cairo_rectangle(cr, f.x + 0.5, f.y + label + 0.5, f.w - 1, f.h - 1);
        cairo_stroke(cr);
    }
    return img;
}

struct Dir {
    const char* name;
    double heading;
    bool right, vertical;
};

// Whether the game flips the sprite of this kind at this heading.
bool flipped(int kind, const Dir& d) {
    const FishKind& row = fishkinds::get(kind);
    // A side-on boss flips exactly while moving right (up/down keep the last
    // flip); the other bosses never flip.
    if (row.isBoss()) return row.sideOn && d.right;
    int r = int(d.heading) % 360;
    return r >= -90 && r <= 90;
}

Image fishSheet(const std::vector<const FishSpec*>& fish) {
    const Dir dirs[4] = {
        {"left", 0, false, false}, {"right", 180, true, false}, {"up", 90, false, true}, {"down", -90, false, true}};
    const int cell = 360, rowH = 0;
    std::vector<std::pair<const FishSpec*, int>> rows;
    int total = 0;
    for (const FishSpec* fp : fish) {
        const FishSpec& f = *fp;
        int h = int(std::max(f.width, f.height) * f.scale) + 40;
        h = std::min(std::max(h, 90), cell + 40);
        rows.push_back({&f, h});
        total += h;
    }
    (void)rowH;
    const int W = 170 + cell * 4;
    Image img(W, total + 10);
    Pen cr(img);
    setLinear(cr, 0, 0, 0, total, {{0, Rgba::hex("#2f8fc4")}, {1, Rgba::hex("#0d3a66")}});
    cairo_paint(cr);
    int y = 0;
    for (auto& [f, h] : rows) {
        TextStyle st;
        st.size = 15;
        drawText(cr, "kind " + std::to_string(f->kind), 80, y + h / 2.0 - 10, st);
        st.face = Face::Regular;
        st.size = 12;
        drawText(cr, f->name, 80, y + h / 2.0 + 10, fitText(f->name, st, 160));
        const FishKind& row = fishkinds::get(f->kind);
        Image frame = paintFish(*f, 0, !row.sideOn);
        auto shape = row.isBoss() ? std::vector<std::vector<std::pair<double, double>>>{} : fishShape(*f);
        if (!row.isBoss() && row.body() == fishkinds::kBossBody) {
            // Body 13 is the oval shared with the bosses (FishArt.cpp).
            std::vector<std::pair<double, double>> oval;
            for (int k = 0; k < 8; ++k) {
                double a = k * kPi / 4 + kPi / 8, c = 1 / std::cos(kPi / 8);
                oval.push_back({140 * c * std::cos(a), 62 * c * std::sin(a)});
            }
            shape = {oval};
        }
        for (int i = 0; i < 4; ++i) {
            const Dir& d = dirs[i];
            // The phone-credit kind never turns: heading 0 in every direction.
            const bool still = row.role == FishRole::PhoneCredit;
            double heading = still ? 0 : d.heading;
            bool flip = still ? true : flipped(f->kind, d);
            double cx = 170 + cell * i + cell / 2.0, cy = y + h / 2.0;
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, heading * kPi / 180);
            cairo_scale(cr, f->scale, flip ? -f->scale : f->scale);
            cairo_set_source_surface(cr, frame.surface(), -frame.width() / 2.0, -frame.height() / 2.0);
            cairo_paint(cr);
            cairo_restore(cr);
            // The body: angle -heading in Box2D, that is a clockwise turn by heading on screen.
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, heading * kPi / 180);
            setColor(cr, Rgba::hex("#ff3b3b", 0.9));
            cairo_set_line_width(cr, 1.2);
            for (auto& poly : shape) {
                for (size_t k = 0; k < poly.size(); ++k)
                    (k ? cairo_line_to : cairo_move_to)(cr, poly[k].first, -poly[k].second);
                cairo_close_path(cr);
                cairo_stroke(cr);
            }
            cairo_restore(cr);
            if (y == 0 || f == rows.front().first) {
                TextStyle ds;
                ds.size = 13;
                drawText(cr, d.name, cx, y + 10, ds);
            }
        }
        y += h;
    }
    return img;
}

} // namespace

void writeSheets(const std::string& dir, const std::vector<Atlas>& atlases, const std::map<int, FishSpec>& fish,
                 int threads) {
    // The kinds on pages of about a thousand pixels, so a viewer shows them at full size.
    std::vector<std::vector<const FishSpec*>> pages(1);
    int used = 0;
    for (auto& [k, f] : fish) {
        int h = std::min(std::max(int(std::max(f.width, f.height) * f.scale) + 40, 90), 400);
        if (used + h > 1000 && !pages.back().empty()) {
            pages.emplace_back();
            used = 0;
        }
        pages.back().push_back(&f);
        used += h;
    }
    parallelFor(threads, atlases.size() + pages.size() + 1, [&](size_t i) {
        if (i == atlases.size() + pages.size()) {
            writePng(dir + "/scenes.png", scenesSheet());
            return;
        }
        if (i >= atlases.size()) {
            size_t p = i - atlases.size();
            writePng(dir + "/fish-directions-" + std::to_string(p + 1) + ".png", fishSheet(pages[p]));
            return;
        }
        const Atlas& a = atlases[i];
        std::string base = a.plist.substr(0, a.plist.size() - 6);
        for (char& ch : base)
            if (ch == '/') ch = '_';
        writePng(dir + "/atlas-" + base + ".png", atlasSheet(a));
    });
}

} // namespace contentgen::art
