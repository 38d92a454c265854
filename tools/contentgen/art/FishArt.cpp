// The fish atlases of the battle and the title, and the two tables that
// belong to the fish pictures: the fish table and the physics shapes.
//
// Which atlas holds a kind decides its draw order: the battle layer puts
// each atlas batch at a fixed z-order (Fish01 at 0 up to Fish04 at 3), so
// big fish sit in the lowest batch and small ones swim over them, and the
// bosses, in the top batch, over everything that swims. The game's fish-kind
// table says which atlas a kind goes to.
#include "art/Catalog.h"
#include "art/Output.h"
#include "defs/FishKinds.h"
#include <algorithm>
#include <memory>
#include <tuple>
#include <cmath>
#include <cstdio>

namespace contentgen::art {

namespace {

constexpr int kFishAtlases = 4;

std::string frameName(int kind, const char* infix, int i) {
    char b[48];
    std::snprintf(b, sizeof b, "%d%s%02d.png", kind, infix, i);
    return b;
}

// A kind seen from the side (17) is turned upright by its own flip rule;
// the top views are symmetric. Every other kind is drawn belly up.
bool bellyUpFor(int kind) { return !fishkinds::get(kind).sideOn; }

Image paintGoldRing() {
    const int S = 176;
    Image img(S, S);
    Pen cr(img);
    double c = S / 2.0;
    cairo_arc(cr, c, c, 78, 0, 2 * kPi);
    cairo_arc_negative(cr, c, c, 62, 2 * kPi, 0);
    setRadial(cr, c, c, 60, 80,
              {{0, Rgba::hex("#ffd84a", 0)}, {0.5, Rgba::hex("#ffe67a", 0.75)}, {1, Rgba::hex("#ffb300", 0)}});
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, c, c, 70, 0, 2 * kPi);
    setColor(cr, Rgba::hex("#fff3b0", 0.9));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Coins and sparkles riding the ring.
    for (int i = 0; i < 8; ++i) {
        double a = i * kPi / 4;
        double x = c + 70 * std::cos(a), y = c + 70 * std::sin(a);
        if (i % 2 == 0) {
            coin(cr, x, y, 9, 0.85);
        } else {
            starPath(cr, x, y, 8, 2.5, 4, a);
            setColor(cr, Rgba::hex("#fffbe0"));
            cairo_fill(cr);
        }
    }
    return img;
}

// How far past its frame a kind's pictures reach, on each side, in design
// units: every swim and cry frame is painted on a canvas twice the frame's
// size and the ink's extent from the centre is measured.
std::pair<int, int> overhang(const FishSpec& spec) {
    FishSpec wide = spec;
    wide.padX = spec.width / 2;
    wide.padY = spec.height / 2;
    wide.density = 1;
    double cx = wide.padX + spec.width / 2.0, cy = wide.padY + spec.height / 2.0, reachX = 0, reachY = 0;
    auto measure = [&](const Image& img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.alphaAt(x, y) > 0) {
                    reachX = std::max({reachX, cx - x, x + 1 - cx});
                    reachY = std::max({reachY, cy - y, y + 1 - cy});
                }
    };
    for (int i = 0; i < spec.frames; ++i) measure(paintFish(wide, i, bellyUpFor(spec.kind)));
    for (int i = 0; i < spec.cryFrames; ++i) measure(paintCry(wide, i));
    // Two units of clear margin, so neither the edge nor filtering cuts a limb.
    auto pad = [](double reach, int size) { return std::max(0, int(std::ceil(reach - size / 2.0)) + 2); };
    return {pad(reachX, spec.width), pad(reachY, spec.height)};
}

// Bosses are drawn at the size the game shows them (their scale, up to
// 2.25) and with room for every limb, so they are neither soft nor cut.
void addKinds(Catalog& c, AtlasDef& atlas, int number) {
    for (const FishKind& row : fishkinds::all()) {
        if (row.atlas != number) continue;
        const int k = row.id;
        auto it = c.fish.find(k);
        if (it == c.fish.end()) {
            std::fprintf(stderr, "contentgen: fish kind %d missing from fish.txt\n", k);
            continue;
        }
        auto spec = std::make_shared<FishSpec>(it->second);
        if (row.isBoss()) {
            std::tie(spec->padX, spec->padY) = overhang(*spec);
            spec->density = spec->scale;
        }
        for (int i = 0; i < spec->frames; ++i)
            atlas.add(
                frameName(k, "_N_S_", i + 1), [spec, i] { return paintFish(*spec, i, bellyUpFor(spec->kind)); },
                spec->density);
        for (int i = 0; i < spec->cryFrames; ++i)
            atlas.add(
                frameName(k, "_W_N_S_", i + 1), [spec, i] { return paintCry(*spec, i); }, spec->density);
    }
}

} // namespace

void addFishArt(Catalog& c) {
    for (int n = 1; n <= kFishAtlases; ++n) {
        // Drawn at up to 2.25 pixels a unit, the bosses need a larger page.
        AtlasDef& atlas = c.atlas("Images/Game/Fish0" + std::to_string(n), n == kFishAtlases ? 4096 : 2048);
        addKinds(c, atlas, n);
        // The gold-coin ring draws under every fish.
        if (n == 1) atlas.add("jinbifish.png", paintGoldRing);
    }

    // The title's demonstration fish: kind 1 in three frames of its own.
    AtlasDef& start = c.atlas("Images/Game/StartFish");
    if (auto it = c.fish.find(1); it != c.fish.end()) {
        FishSpec title = it->second;
        title.frames = 3;
        title.swim *= 1.2;
        for (int i = 0; i < 3; ++i)
            start.add(frameName(1, "_S_N_S_", i + 1), [title, i] { return paintFish(title, i, true); });
    }
}

// ---- tables ------------------------------------------------------------------------

namespace {

// Filter bits of the shape table. The laser's fixture (made in code) is
// category 1 with mask 0xFFFF and group -2, so everything that it should
// burn keeps bit 1 in its mask and nothing else does.
constexpr int kLaser = 0x0001, kFish = 0x0002, kBullet = 0x0004, kNet = 0x0008, kScreen = 0x0010, kEdge = 0x0020;

std::string pt(double x, double y) { return "{ " + num(x) + ", " + num(y) + " }"; }

PValue fixture(int category, int mask, const std::string& type) {
    PValue f = PValue::dict();
    f.set("density", PValue::str("1"));
    f.set("filter_categoryBits", PValue::str(std::to_string(category)));
    f.set("filter_groupIndex", PValue::str("0"));
    f.set("filter_maskBits", PValue::str(std::to_string(mask)));
    f.set("fixture_type", PValue::str(type));
    f.set("friction", PValue::str("0.2"));
    // Every body follows its sprite; sensors report overlaps without pushing.
    f.set("isSensor", PValue::str("1"));
    f.set("restitution", PValue::str("0"));
    f.set("userdataCbValue", PValue::str("0"));
    return f;
}

// The convex hull, counter-clockwise, of the points as they are written
// (rounded to a tenth), so rounding can never leave a dent Box2D would reject.
std::vector<std::pair<double, double>> writtenHull(const std::vector<std::pair<double, double>>& in) {
    std::vector<std::pair<double, double>> p;
    for (auto& [x, y] : in) p.push_back({std::round(x * 10) / 10, std::round(y * 10) / 10});
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return p;
    auto cross = [](auto& o, auto& a, auto& b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    std::vector<std::pair<double, double>> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 1e-9) --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 1e-9) --k;
        h[k++] = p[i];
    }
    h.resize(k - 1);
    return h;
}

PValue polygons(const std::vector<std::vector<std::pair<double, double>>>& polys) {
    PValue arr = PValue::array();
    for (auto& p : polys) {
        PValue one = PValue::array();
        for (auto& [x, y] : writtenHull(p)) one.push(PValue::str(pt(x, y)));
        arr.push(std::move(one));
    }
    return arr;
}

PValue body(PValue fix) {
    PValue b = PValue::dict();
    b.set("anchorpoint", PValue::str(pt(0.5, 0.5)));
    PValue fixtures = PValue::array();
    fixtures.push(std::move(fix));
    b.set("fixtures", std::move(fixtures));
    return b;
}

PValue polyBody(int category, int mask, const std::vector<std::vector<std::pair<double, double>>>& polys) {
    PValue f = fixture(category, mask, "POLYGON");
    f.set("polygons", polygons(polys));
    return body(std::move(f));
}

PValue circleBody(int category, int mask, double r) {
    PValue f = fixture(category, mask, "CIRCLE");
    PValue circle = PValue::dict();
    circle.set("position", PValue::str(pt(0, 0)));
    circle.set("radius", PValue::str(num(r)));
    f.set("circle", std::move(circle));
    return body(std::move(f));
}

std::vector<std::vector<std::pair<double, double>>> box(double x0, double y0, double x1, double y1) {
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

std::vector<std::vector<std::pair<double, double>>> ellipse8(double rx, double ry) {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < 8; ++i) {
        double a = i * kPi / 4 + kPi / 8;
        // Circumscribe the ellipse so the octagon covers it.
        double k = 1 / std::cos(kPi / 8);
        p.push_back({rx * k * std::cos(a), ry * k * std::sin(a)});
    }
    return {p};
}

} // namespace

// Net sizes the frames and the bodies share.
extern const double kMainNetRadius = 50, kViceNetRadius = 36;
// The bullet body: a hexagon along the bullet's flight (y up).
extern const double kBulletHalfWidth = 7, kBulletHalfLength = 16;
// The design screen the outline and edges are laid around.
static constexpr double kScreenW = 960, kScreenH = 540, kMargin = 60, kEdgeDepth = 4;

void addFishTables(Catalog& c) {
    const std::map<int, FishSpec>* fish = &c.fish;
    c.text("SPSprite/FishInfo.plist", [fish] {
        PValue root = PValue::dict();
        for (auto& [k, f] : *fish) {
            PValue e = PValue::dict();
            PValue anim = PValue::array();
            PValue a = PValue::dict();
            // A back-and-forth swim plays frames 1 to 3 only.
            a.set("count", PValue::integer(fishkinds::get(f.kind).backAndForthSwim ? 3 : f.frames));
            a.set("delay", PValue::real(f.delay));
            anim.push(std::move(a));
            e.set("animation", std::move(anim));
            e.set("offsetx", PValue::real(f.offsetX));
            e.set("offsety", PValue::real(f.offsetY));
            e.set("speed", PValue::real(f.speed));
            root.set(std::to_string(k), std::move(e));
        }
        return root.xml();
    });
    c.text("SPSprite/Physics.plist", [fish] {
        PValue bodies = PValue::dict();
        const int fishMask = kLaser | kBullet | kNet | kScreen;
        for (auto& [k, f] : *fish) {
            // Bosses use body 13, and so does fish kind 13: the id is shared.
            if (fishkinds::get(k).body() == fishkinds::kBossBody) continue;
            bodies.set(std::to_string(k), polyBody(kFish, fishMask, fishShape(f)));
        }
        // Body 13 serves the great shark (kind 13, drawn about 270 x 110) and
        // every boss (about 330 x 200 on screen after the game's scale): an
        // oval that covers the shark and the core of a boss. It carries the
        // fish filter, so a kind-13 fish enters and leaves the screen like any
        // other; the boss ignores the screen sensor.
        bodies.set(std::to_string(fishkinds::kBossBody), polyBody(kFish, fishMask, ellipse8(140, 62)));
        std::vector<std::pair<double, double>> hex = {{0, -kBulletHalfLength},
                                                      {kBulletHalfWidth, -kBulletHalfLength * 0.6},
                                                      {kBulletHalfWidth, kBulletHalfLength * 0.6},
                                                      {0, kBulletHalfLength},
                                                      {-kBulletHalfWidth, kBulletHalfLength * 0.6},
                                                      {-kBulletHalfWidth, -kBulletHalfLength * 0.6}};
        bodies.set("131", polyBody(kBullet, kFish | kScreen | kEdge, {hex}));
        bodies.set("10001", circleBody(kNet, kFish, kMainNetRadius));
        bodies.set("10002", circleBody(kNet, kFish, kViceNetRadius));
        // The screen outline reaches past the window so that a bullet is still
        // inside it when it has crossed an edge completely and turns.
        const double m = kMargin;
        bodies.set("100", polyBody(kScreen, kFish | kBullet, box(-m, -m, kScreenW + m, kScreenH + m)));
        // Edges: 0 bottom, 1 right, 2 top, 3 left; thin strips just outside the window.
        bodies.set("1000", polyBody(kEdge, kBullet, box(-m, -kEdgeDepth, kScreenW + m, 0)));
        bodies.set("1001", polyBody(kEdge, kBullet, box(kScreenW, -m, kScreenW + kEdgeDepth, kScreenH + m)));
        bodies.set("1002", polyBody(kEdge, kBullet, box(-m, kScreenH, kScreenW + m, kScreenH + kEdgeDepth)));
        bodies.set("1003", polyBody(kEdge, kBullet, box(-kEdgeDepth, -m, 0, kScreenH + m)));
        PValue meta = PValue::dict();
        meta.set("format", PValue::integer(1));
        // Points per Box2D metre. Box2D is tuned for bodies of 0.1 to 10 m:
        // its fat boxes reach 0.1 m past a shape, so at one point per metre
        // every body that moved a pixel left its box and was re-inserted in
        // the broad phase each frame. At 32 a fish (30 to 300 points) is 1 to
        // 10 m, the margin is 3.2 points (more than a fish moves in a frame)
        // and the polygon skin, 0.01 m, is 0.32 points. Written points stay
        // in screen points; the game divides by the ratio.
        meta.set("ptm_ratio", PValue::real(32));
        PValue root = PValue::dict();
        root.set("bodies", std::move(bodies));
        root.set("metadata", std::move(meta));
        return root.xml();
    });
}

} // namespace contentgen::art
