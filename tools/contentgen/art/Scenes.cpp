// Stand-alone pictures: the five battle backgrounds and the title's water
// (960 x 540, the design area the game scales to cover the window), the
// gift dialog cards and the twelve frames of the busy indicator.
#include "art/Catalog.h"
#include "art/UiKit.h"
#include <cmath>
#include <cstdio>

namespace contentgen::art {

using namespace ui;

namespace {

// The look of one water scene: hex colours for the water at three depths, the sand, the weed and
// the coral. The seed starts the random generator and also shifts the waves of the ridge and the
// sand, so changing it moves the whole layout.
struct SeaLook {
    const char* top;
    const char* mid;
    const char* deep;
    const char* sand;
    const char* weed;
    const char* coral;
    uint32_t seed;
};

// Rows follow the field order of SeaLook. Their position matters: addScenes takes rows 0 to 4 for
// BG_1 to BG_5 and row 5 for the title, so a new row in the middle would shift the pictures.
const SeaLook kSeas[6] = {
    {"#5fd0ff", "#1f8fd6", "#0b3e78", "#e9d39a", "#2f9e5a", "#ff7f6a", 11}, // sunny reef
    {"#62e6d8", "#159c9a", "#07485a", "#d8c88f", "#3cae4a", "#ffb14a", 23}, // lagoon
    {"#8fb8ff", "#4a5fc8", "#1a1d5c", "#b9a7c9", "#3d7f8c", "#e46bd8", 37}, // dusk
    {"#9de07a", "#2f8f6a", "#0c3d33", "#c9b77a", "#4f8f2a", "#ffd25a", 41}, // kelp forest
    {"#3a7fd0", "#123f86", "#040f30", "#6f7fa0", "#2a6f8a", "#4fe0ff", 53}, // the deep
    {"#7ad8ff", "#2c9be0", "#0c4a8a", "#f0dca0", "#39a86a", "#ff8ab0", 67}, // title water
};

void lightRays(cairo_t* cr, int W, int H, Rng& rng) {
    for (int i = 0; i < 7; ++i) {
        // All scenery of a picture draws from one generator, so adding or removing a single draw
        // here changes everything painted afterwards.
        double x = rng.uniform(-100, W), w = rng.uniform(30, 90), lean = rng.uniform(80, 220);
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + w, 0);
        // Each ray widens from w at the surface to 2w at its foot: x = 100, w = 50 and lean = 100
        // run from 100..150 down to 200..300. The fill fades to clear at the same depth, which
        // hides the foot.
        cairo_line_to(cr, x + w + lean + w, H * 0.85);
        cairo_line_to(cr, x + lean, H * 0.85);
        cairo_close_path(cr);
        setLinear(cr, 0, 0, 0, H * 0.85, {{0, Rgba{1, 1, 1, 0.16}}, {1, Rgba{1, 1, 1, 0}}});
        cairo_fill(cr);
    }
}

void seaweed(cairo_t* cr, double x, double base, double h, double w, const Rgba& c, Rng& rng) {
    double sway = rng.uniform(-30, 30);
    std::vector<std::pair<double, double>> l, r;
    for (int i = 0; i <= 16; ++i) {
        double t = i / 16.0;
        // Sway grows with the square of the height, so the tip bends far more than the root, and
        // the sine takes x as its phase so that neighbouring stems curl differently.
        double cx = x + sway * t * t + 8 * std::sin(t * 7 + x);
        // Half width shrinks evenly towards the tip; w = 8 gives 9 at the root, 5 halfway and 1 at
        // the top.
        double half = w * (1 - t) + 1;
        l.push_back({cx - half, base - h * t});
        r.push_back({cx + half, base - h * t});
    }
    cairo_move_to(cr, l[0].first, l[0].second);
    for (auto& p : l) cairo_line_to(cr, p.first, p.second);
    // Up the left edge, then back down the right one in reverse, so that the outline closes
    // without crossing itself.
    for (auto it = r.rbegin(); it != r.rend(); ++it) cairo_line_to(cr, it->first, it->second);
    cairo_close_path(cr);
    setLinear(cr, x - w, 0, x + w, 0, {{0, c.darker(0.25)}, {0.5, c.lighter(0.15)}, {1, c.darker(0.3)}});
    cairo_fill(cr);
}

// Draws one limb and calls itself for two thinner, shorter ones from its end. A start depth of 3
// gives 1 + 2 + 4 + 8 = 15 limbs with round tips on the last 8. Depth must not start below 0,
// since the recursion stops at exactly 0. The caller sets the colour beforehand.
void coralBranch(cairo_t* cr, double x, double y, double len, double ang, double w, int depth, Rng& rng) {
    double ex = x + std::cos(ang) * len, ey = y + std::sin(ang) * len;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, ex, ey);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
    if (depth == 0) {
        cairo_arc(cr, ex, ey, w * 0.7, 0, 2 * kPi);
        cairo_fill(cr);
        return;
    }
    for (int k = 0; k < 2; ++k)
        coralBranch(cr, ex, ey, len * rng.uniform(0.6, 0.8), ang + (k ? 1 : -1) * rng.uniform(0.25, 0.6), w * 0.75,
                    depth - 1, rng);
}

// Paints back to front, so the order of the blocks decides what covers what: water, rays, flecks,
// ridge, far weed and coral, sand, rocks, near weed, bubbles.
Image paintSea(const SeaLook& look) {
    const int W = 960, H = 540;
    Image img(W, H);
    Pen cr(img);
    Rng rng(look.seed);
    setLinear(cr, 0, 0, 0, H, {{0, Rgba::hex(look.top)}, {0.45, Rgba::hex(look.mid)}, {1, Rgba::hex(look.deep)}});
    cairo_paint(cr);
    lightRays(cr, W, H, rng);
    // Caustic flecks near the surface.
    for (int i = 0; i < 60; ++i) {
        double x = rng.uniform(0, W), y = rng.uniform(0, H * 0.35);
        ellipsePath(cr, x, y, rng.uniform(8, 26), rng.uniform(3, 8));
        setColor(cr, Rgba{1, 1, 1, rng.uniform(0.03, 0.08)});
        cairo_fill(cr);
    }
    // Far ridge, in the water's own colour.
    Rgba deep = Rgba::hex(look.deep);
    cairo_move_to(cr, 0, H);
    // The step divides W evenly, so the last point lands on the right edge. The ridge line stays
    // between y = 355 and y = 460.
    for (int x = 0; x <= W; x += 40)
        cairo_line_to(cr, x, H - 120 - 40 * std::sin(x * 0.006 + look.seed) - rng.uniform(0, 25));
    cairo_line_to(cr, W, H);
    cairo_close_path(cr);
    setColor(cr, deep.lighter(0.12).alpha(0.55));
    cairo_fill(cr);
    // Weed and coral behind the sand line.
    for (int i = 0; i < 16; ++i) {
        double x = rng.uniform(0, W);
        if (x > W * 0.3 && x < W * 0.7 && rng.uniform() < 0.6) continue; // keep the middle open
        // Roots sit at y = 510. The sand painted later has its top between 486 and 510, so it
        // covers them.
        seaweed(cr, x, H - 30, rng.uniform(70, 170), rng.uniform(5, 10), Rgba::hex(look.weed).darker(0.25), rng);
    }
    Rgba coral = Rgba::hex(look.coral);
    for (int i = 0; i < 5; ++i) {
        // Two corals on the left, two on the right and one near the middle.
        double x = i < 2 ? rng.uniform(20, 240) : (i < 4 ? rng.uniform(720, 940) : rng.uniform(300, 660));
        // coralBranch strokes with the current colour, so it has to be set before the call. The
        // angle -kPi / 2 points up because y grows downwards.
        setColor(cr, coral.darker(rng.uniform(0, 0.3)));
        coralBranch(cr, x, H - 34, rng.uniform(28, 44), -kPi / 2 + rng.uniform(-0.2, 0.2), 9, 3, rng);
    }
    // Sand with ripples.
    cairo_move_to(cr, 0, H);
    for (int x = 0; x <= W; x += 20)
        cairo_line_to(cr, x, H - 42 + 8 * std::sin(x * 0.01 + look.seed) + 4 * std::sin(x * 0.05));
    cairo_line_to(cr, W, H);
    cairo_close_path(cr);
    Rgba sand = Rgba::hex(look.sand);
    setLinear(cr, 0, H - 50, 0, H, {{0, sand.mix(deep, 0.25)}, {1, sand.mix(deep, 0.55)}});
    cairo_fill(cr);
    setColor(cr, sand.lighter(0.2).alpha(0.25));
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < 18; ++i) {
        double x = rng.uniform(0, W), y = H - rng.uniform(5, 30);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + 10, y - 4, x + 20, y - 4, x + 30, y);
        cairo_stroke(cr);
    }
    // Rocks and near weed.
    for (int i = 0; i < 6; ++i) {
        double x = rng.uniform(0, W), r = rng.uniform(16, 40);
        ellipsePath(cr, x, H - 22, r * 1.4, r * 0.8);
        // The highlight's centre is shifted up and to the left by 0.4 r, which makes the rock look
        // lit from that side.
        setRadial(cr, x - r * 0.4, H - 22 - r * 0.4, r * 0.1, r * 1.5,
                  {{0, deep.lighter(0.45)}, {1, deep.lighter(0.05)}});
        cairo_fill(cr);
    }
    for (int i = 0; i < 10; ++i) {
        double x = rng.uniform(0, W);
        if (x > W * 0.25 && x < W * 0.75) continue;
        // Rooted 5 pixels below the picture, so the stems rise from outside the frame. Unlike the
        // far weed, this row leaves the middle half, x = 240 to 720, quite empty.
        seaweed(cr, x, H + 5, rng.uniform(90, 210), rng.uniform(7, 12), Rgba::hex(look.weed), rng);
    }
    for (int i = 0; i < 26; ++i) bubble(cr, rng.uniform(0, W), rng.uniform(40, H - 60), rng.uniform(2, 7), 0.7);
    return img;
}

Image paintGiftCard(int kind) {
    const int W = 480, H = 340;
    Image img(W, H);
    Pen cr(img);
    roundRect(cr, 4, 8, W - 8, H - 10, 30);
    setColor(cr, {0, 0, 0, 0.35});
    cairo_fill(cr);
    Image back = panel(W - 8, H - 12, 28, kPanel, 6);
    // The panel covers y = 2 to 330 and the shadow y = 8 to 338, so the shadow shows as a strip
    // below the card.
    cairo_set_source_surface(cr, back.surface(), 4, 2);
    cairo_paint(cr);
    // Rays behind the prize.
    Image r = rays(300, kind == 1000 ? Rgba::hex("#9fd8ff") : Rgba::hex("#fff0a0"), 16);
    cairo_set_source_surface(cr, r.surface(), W / 2.0 - 150, 150 - 150);
    cairo_paint_with_alpha(cr, 0.8);
    const char* titles[] = {"FREE COINS!", "FREE CRYSTAL!", "CATCH THEM ALL!", "LEAVE THE SEA?"};
    // Kinds 12, 13 and 15 have cards of their own and any other number gets the last one. The blue
    // rays, however, are tied to 1000 exactly.
    int t = kind == 12 ? 0 : kind == 13 ? 1 : kind == 15 ? 2 : 3;
    TextStyle st = label(40, Rgba::hex("#7a3300"));
    st.face = Face::Display;
    st.fill = Rgba::hex("#fff7c2");
    st.fill2 = Rgba::hex("#ffb300");
    st.outlineWidth = 4;
    st.shadow = true;
    // Kept clear of the dialog's close button at the top right.
    drawText(cr, titles[t], W / 2.0 - 20, 48, fitText(titles[t], st, W - 170));
    double cx = W / 2.0, cy = 165;
    if (t == 0) {
        // Stacks five coins in the lower row and four in the upper, shifted 17 right and 30 up:
        // coin 0 lands at (170, 205) and coin 5 at (187, 175). The larger coin comes last and sits
        // on top.
        for (int i = 0; i < 9; ++i)
            coin(cr, cx - 70 + (i % 5) * 35 + (i >= 5 ? 17 : 0), cy + 40 - (i >= 5 ? 30 : 0), 26, 1.0);
        coin(cr, cx, cy - 30, 34, 1.0);
    } else if (t == 1) {
        crystal(cr, cx, cy, 70, Rgba::hex("#4fd2ff"));
        starPath(cr, cx + 60, cy - 55, 14, 4, 4);
        setColor(cr, {1, 1, 1, 0.95});
        cairo_fill(cr);
    } else if (t == 2) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        drawLightning(cr, 70, Rgba::hex("#ffe14d"));
        cairo_restore(cr);
        Image net = paintFish(FishSpec{}, 0, false);
        (void)net;
        for (int i = 0; i < 6; ++i) bubble(cr, cx - 110 + i * 44, cy + 70 - (i % 2) * 20, 9);
    } else {
        // A sad little fish.
        FishSpec f;
        f.width = 150;
        f.height = 100;
        f.colTop = Rgba::hex("#5aa0ff");
        f.colBelly = Rgba::hex("#dbeeff");
        f.colFin = Rgba::hex("#7fb8ff");
        f.colOutline = Rgba::hex("#12305a");
        f.eyeSize = 0.22;
        f.eyeAt = 0.16;
        Image fish = paintFish(f, 1, false);
        // The offsets are half of the 150 by 100 size set above, which centres the fish; change
        // them together.
        cairo_set_source_surface(cr, fish.surface(), cx - 75, cy - 50);
        cairo_paint(cr);
        ellipsePath(cr, cx - 40, cy + 2, 4, 7);
        setColor(cr, Rgba::hex("#9fe2ff"));
        cairo_fill(cr);
    }
    return img;
}

Image paintWaiting(int frame) {
    const int S = 110;
    Image img(S, S);
    Pen cr(img);
    double c = S / 2.0;
    for (int i = 0; i < 12; ++i) {
        // Adding 12 keeps the value from going negative before the remainder: frame 0 with i = 11
        // gives 1. The dots shrink and weaken with age, so in frame 3 dot 3 has radius 10 and dot
        // 4, the oldest, 3.95.
        int age = (frame - i + 12) % 12; // 0 is the newest
        double a = -kPi / 2 + i * kPi / 6;
        double r = 10 - age * 0.55;
        bubble(cr, c + 38 * std::cos(a), c + 38 * std::sin(a), std::max(2.5, r), 1.0 - age * 0.06);
    }
    // A small fish chasing round the ring.
    FishSpec f;
    f.width = 40;
    f.height = 26;
    f.colTop = Rgba::hex("#ffb21a");
    f.colBelly = Rgba::hex("#fff0b0");
    f.colFin = Rgba::hex("#ffd460");
    f.colOutline = Rgba::hex("#6e3b00");
    Image fish = paintFish(f, frame % 8, false);
    cairo_translate(cr, c, c);
    // The two quarter turns cancel out, leaving 30 degrees a frame. The fish is placed with its
    // centre on the origin, so it turns on the spot in the middle of the ring.
    cairo_rotate(cr, frame * kPi / 6 - kPi / 2 + kPi / 2);
    cairo_set_source_surface(cr, fish.surface(), -20, -13);
    cairo_paint(cr);
    return img;
}

} // namespace

Image scenesSheet() {
    // Half size: the six waters, then the four gift cards and three busy frames.
    Image img(960, 270 * 3 + 190);
    Pen cr(img);
    setColor(cr, Rgba::hex("#203040"));
    cairo_paint(cr);
    for (int i = 0; i < 6; ++i) {
        Image sea = paintSea(kSeas[i]);
        cairo_save(cr);
        // Translate before scale, so the offsets count in sheet pixels: two columns of 480 and
        // three rows of 270, ending at y = 810 where the cards begin.
        cairo_translate(cr, (i % 2) * 480, (i / 2) * 270);
        cairo_scale(cr, 0.5, 0.5);
        cairo_set_source_surface(cr, sea.surface(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    const int kinds[4] = {12, 13, 15, 1000};
    for (int i = 0; i < 4; ++i) {
        Image card = paintGiftCard(kinds[i]);
        cairo_save(cr);
        cairo_translate(cr, i * 200, 810);
        cairo_scale(cr, 0.4, 0.4);
        cairo_set_source_surface(cr, card.surface(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    for (int i = 0; i < 2; ++i) {
        Image w = paintWaiting(i * 3);
        cairo_set_source_surface(cr, w.surface(), 800 + i * 80, 830);
        cairo_paint(cr);
    }
    return img;
}

void addScenes(Catalog& c) {
    for (int i = 1; i <= 5; ++i) {
        char n[64];
        std::snprintf(n, sizeof n, "Images/Common/BackGround/BG_%d.jpg", i);
        c.picture(n, [i] { return paintSea(kSeas[i - 1]); });
    }
    c.picture("Images/Scene/GameLayer/startBg.jpg", [] { return paintSea(kSeas[5]); });
    // The cards leave their rounded corners clear and so need PNG's alpha channel; the waters fill
    // the whole canvas and can be JPEG.
    c.picture("Images/Scene/GameLayer/freecoin.png", [] { return paintGiftCard(12); });
    c.picture("Images/Scene/GameLayer/freediamond.png", [] { return paintGiftCard(13); });
    c.picture("Images/Scene/GameLayer/seckill_free.png", [] { return paintGiftCard(15); });
    c.picture("Images/Scene/GameLayer/exit.png", [] { return paintGiftCard(1000); });
    for (int i = 1; i <= 12; ++i) {
        char n[64];
        // File names count from 01 to 12 while paintWaiting counts from 0, so Loading_01.png is
        // frame 0.
        std::snprintf(n, sizeof n, "Images/Waiting/Loading_%02d.png", i);
        c.picture(n, [i] { return paintWaiting(i - 1); });
    }
}

} // namespace contentgen::art
