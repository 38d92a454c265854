// What flies and flashes over the fish, in three batches of the battle layer:
// BattleObject3 (z 10: hit-point bars and the laser beam, over the fish),
// BattleObject2 (z 1000: bullets and nets, over the fish, under the cannons)
// and BattleObject1 (z 1058: coins and the upgrade flash, over everything
// of the battle including the cannons and the top bar the coins fly to).
#include "art/Catalog.h"
#include "art/UiKit.h"
#include <cmath>
#include <cstdio>

namespace contentgen::art {

// A const at namespace scope has internal linkage by default, so extern is needed to share these
// radii between source files. paintNet sizes its picture from them.
extern const double kMainNetRadius, kViceNetRadius;

namespace {

// The colour of each cannon's shots: 0 the player's gold, then one per vice cannon.
Rgba shotColour(int id) {
    // Eleven colours for ids 0 to 10; id 11 would wrap round to the gold of id 0. The id must not
    // be negative, as the remainder would then index before the table.
    static const char* c[] = {"#ffd23a", "#4fc3ff", "#7be05a", "#ff8a3d", "#c77dff", "#ff5c8a",
                              "#3de0c8", "#ffe14d", "#ff4d4d", "#8fa8ff", "#ffffff"};
    return Rgba::hex(c[id % 11]);
}

// Shapes are set as fractions of w and h, so the 24x44 main shot and the 16x32 others share one
// drawing. The layers go from back to front: glow, shell, fins, flame.
Image paintBullet(int id) {
    bool main = id == 0;
    int w = main ? 24 : 16, h = main ? 44 : 32;
    Image img(w, h);
    Pen cr(img);
    Rgba c = shotColour(id);
    double cx = w / 2.0;
    // Glow trail below, the shell pointing up.
    ellipsePath(cr, cx, h * 0.62, w * 0.45, h * 0.36);
    setRadial(cr, cx, h * 0.62, 0, h * 0.4, {{0, c.alpha(0.7)}, {1, c.alpha(0)}});
    cairo_fill(cr);
    cairo_move_to(cr, cx, 1);
    cairo_curve_to(cr, cx + w * 0.42, h * 0.2, cx + w * 0.32, h * 0.55, cx + w * 0.25, h * 0.72);
    cairo_line_to(cr, cx - w * 0.25, h * 0.72);
    cairo_curve_to(cr, cx - w * 0.32, h * 0.55, cx - w * 0.42, h * 0.2, cx, 1);
    cairo_close_path(cr);
    setLinear(cr, cx - w / 2.0, 0, cx + w / 2.0, 0, {{0, c.darker(0.3)}, {0.4, c.lighter(0.7)}, {1, c.darker(0.35)}});
    // Filling with preserve keeps the path, so the stroke below can edge the same shell.
    cairo_fill_preserve(cr);
    setColor(cr, c.darker(0.65));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Fins.
    for (int s = -1; s <= 1; s += 2) {
        // s mirrors the fin about the centre line. Both triangles collect in one path, which the
        // single fill after the loop paints.
        cairo_move_to(cr, cx + s * w * 0.22, h * 0.55);
        cairo_line_to(cr, cx + s * w * 0.48, h * 0.82);
        cairo_line_to(cr, cx + s * w * 0.2, h * 0.75);
        cairo_close_path(cr);
    }
    setColor(cr, c.darker(0.25));
    cairo_fill(cr);
    // Flame.
    cairo_move_to(cr, cx - w * 0.18, h * 0.74);
    cairo_curve_to(cr, cx - w * 0.1, h * 0.9, cx, h * 0.98, cx, h - 1);
    cairo_curve_to(cr, cx, h * 0.98, cx + w * 0.1, h * 0.9, cx + w * 0.18, h * 0.74);
    cairo_close_path(cr);
    setLinear(cr, 0, h * 0.74, 0, h, {{0, Rgba::hex("#ffffff")}, {1, Rgba::hex("#ff9a00", 0.2)}});
    cairo_fill(cr);
    return img;
}

// Net frame k (0..3): thrown, opening, fully open, fading.
Image paintNet(int id, int k) {
    bool main = id == 0;
    double R = main ? kMainNetRadius : kViceNetRadius;
    // The canvas must hold the widest frame with its rim and floats. For R = 50 it is 120 wide,
    // and the largest radius is 50 * 1.08 * 1.05 = 56.7, which leaves 3.3 pixels on each side.
    int S = int(R * 2.4);
    Image img(S, S);
    Pen cr(img);
    Rgba c = shotColour(id);
    static const double scale[4] = {0.55, 0.82, 1.0, 1.05};
    static const double alpha[4] = {1.0, 1.0, 0.95, 0.6};
    double r = R * 1.08 * scale[k], a = alpha[k];
    double cx = S / 2.0;
    cairo_arc(cr, cx, cx, r, 0, 2 * kPi);
    setRadial(cr, cx, cx, r * 0.3, r, {{0, c.alpha(0.05 * a)}, {0.8, c.alpha(0.2 * a)}, {1, c.alpha(0.45 * a)}});
    cairo_fill(cr);
    // The mesh: a diamond grid clipped to the disc, bulging towards the rim.
    cairo_save(cr);
    cairo_arc(cr, cx, cx, r, 0, 2 * kPi);
    cairo_clip(cr);
    cairo_translate(cr, cx, cx);
    // The small turn per frame makes the net spin slightly while it opens.
    cairo_rotate(cr, kPi / 4 + k * 0.08);
    // Ten lines run each way, from -1.5r to about 1.31r. They overshoot the disc on purpose of the
    // loop bounds, and the clip cuts them at the rim.
    double step = r / 3.2;
    setColor(cr, Rgba{1, 1, 1, 0.85 * a});
    cairo_set_line_width(cr, main ? 1.6 : 1.3);
    for (double t = -r * 1.5; t <= r * 1.5; t += step) {
        for (int i = 0; i <= 24; ++i) {
            double s = -r * 1.5 + r * 3 * i / 24.0;
            // Scales a point by its distance from the centre: 1.12 in the middle, exactly 1 on the
            // rim. The lines therefore curve, which is why each is drawn as 24 short pieces.
            double bulge = 1 + 0.12 * (1 - (s * s + t * t) / (r * r));
            (i ? cairo_line_to : cairo_move_to)(cr, t * bulge, s * bulge);
        }
        for (int i = 0; i <= 24; ++i) {
            double s = -r * 1.5 + r * 3 * i / 24.0;
            double bulge = 1 + 0.12 * (1 - (s * s + t * t) / (r * r));
            (i ? cairo_line_to : cairo_move_to)(cr, s * bulge, t * bulge);
        }
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    // Rim rope with floats.
    cairo_arc(cr, cx, cx, r, 0, 2 * kPi);
    setColor(cr, c.lighter(0.3).alpha(a));
    cairo_set_line_width(cr, main ? 3.5 : 2.8);
    cairo_stroke(cr);
    for (int i = 0; i < 8; ++i) {
        // Eight floats stand 45 degrees apart and move on by 0.1 radians per frame, a little
        // faster than the mesh turns.
        double an = i * kPi / 4 + k * 0.1;
        cairo_arc(cr, cx + r * std::cos(an), cx + r * std::sin(an), main ? 4 : 3, 0, 2 * kPi);
        setColor(cr, Rgba::hex("#ffffff", a));
        cairo_fill_preserve(cr);
        setColor(cr, c.darker(0.5).alpha(a));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    if (k == 0) {
        // The splash of the hit.
        for (int i = 0; i < 10; ++i) {
            // Ten rays, 36 degrees apart, run from half the radius to 1.3 times it. They fit
            // because frame 0 has the smallest disc: 1.3 * 0.594R is about 0.77R, against a half
            // canvas of 1.2R.
            double an = i * kPi / 5;
            cairo_move_to(cr, cx + r * 0.5 * std::cos(an), cx + r * 0.5 * std::sin(an));
            cairo_line_to(cr, cx + r * 1.3 * std::cos(an), cx + r * 1.3 * std::sin(an));
        }
        setColor(cr, Rgba{1, 1, 1, 0.8});
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    return img;
}

Image paintCoinFrame(int i) {
    Image img(40, 40);
    Pen cr(img);
    // Five frames cover half a turn: the factor goes 1, 0.81, 0.31, -0.31, -0.81, and i = 5 would
    // reach -1. coin therefore has to accept negative factors.
    double squash = std::cos(kPi * i / 5);
    coin(cr, 20, 20, 17, squash);
    if (i == 0) {
        starPath(cr, 30, 9, 6, 1.6, 4);
        setColor(cr, {1, 1, 1, 0.95});
        cairo_fill(cr);
    }
    return img;
}

Image paintUpgradeFlash(int i) {
    const int S = 150;
    Image img(S, S);
    Pen cr(img);
    // t runs from 0 to 1 over the seven frames. The ring grows from radius 20 to 70 while its
    // opacity a drops from 1 to 0.15.
    double c = S / 2.0, t = i / 6.0;
    double r = 20 + 50 * t, a = 1 - t * 0.85;
    cairo_arc(cr, c, c, r, 0, 2 * kPi);
    setRadial(cr, c, c, r * 0.6, r,
              {{0, Rgba::hex("#fff6a0", 0)}, {0.8, Rgba::hex("#ffe04a", 0.8 * a)}, {1, Rgba::hex("#ffb300", 0)}});
    cairo_fill(cr);
    setRadial(cr, c, c, 0, 40, {{0, Rgba{1, 1, 1, 0.9 * a}}, {1, Rgba{1, 1, 1, 0}}});
    cairo_arc(cr, c, c, 40, 0, 2 * kPi);
    cairo_fill(cr);
    // The fixed seed restarts the sequence in each frame, so a star keeps its angle and its share
    // of the radius. It drifts outward with r instead of jumping about.
    Rng rng(99);
    for (int k = 0; k < 12; ++k) {
        double an = rng.uniform(0, 2 * kPi), d = r * rng.uniform(0.7, 1.2);
        starPath(cr, c + d * std::cos(an), c + d * std::sin(an) - t * 20, 6 * a + 2, 1.5, 4, an);
        setColor(cr, Rgba::hex("#fffbe0", a));
        cairo_fill(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, c, c - t * 30);
    // The arrow fades later than the rest: it ends at opacity 0.35, where the ring ends at 0.15.
    ui::drawArrow(cr, 18, -kPi / 2, Rgba::hex("#7be05a", std::min(1.0, a + 0.2)));
    cairo_restore(cr);
    return img;
}

Image paintHpBar(bool back) {
    // The 52x6 filling leaves 3 pixels at the sides and 2 above and below when centred on the
    // 58x10 back.
    Image img(back ? 58 : 52, back ? 10 : 6);
    Pen cr(img);
    if (back) {
        // The half-pixel inset centres the 1-pixel stroke on whole pixels, which keeps the border
        // sharp.
        roundRect(cr, 0.5, 0.5, 57, 9, 4);
        setColor(cr, Rgba::hex("#0b1c30", 0.85));
        cairo_fill_preserve(cr);
        setColor(cr, Rgba::hex("#ffffff", 0.8));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    } else {
        cairo_rectangle(cr, 0, 0, 52, 6);
        setLinear(cr, 0, 0, 0, 6, {{0, Rgba::hex("#b6ff7a")}, {0.5, Rgba::hex("#3fd43f")}, {1, Rgba::hex("#1f8a1f")}});
        cairo_fill(cr);
    }
    return img;
}

// The laser beam, pointing up from its base; the four frames shimmer.
Image paintBeam(int k) {
    const int W = 96, H = 500;
    Image img(W, H);
    Pen cr(img);
    double cx = W / 2.0;
    // Takes the values 0, 1, 0, -1 over the four frames, so the white core is 18, 22, 18 and 14
    // pixels wide.
    double wob = std::sin(k * kPi / 2);
    cairo_rectangle(cr, 0, 0, W, H);
    setLinear(cr, 0, 0, W, 0,
              {{0, Rgba::hex("#3ab0ff", 0)},
               {0.25, Rgba::hex("#3ab0ff", 0.35)},
               {0.5, Rgba::hex("#bff3ff", 0.9)},
               {0.75, Rgba::hex("#3ab0ff", 0.35)},
               {1, Rgba::hex("#3ab0ff", 0)}});
    cairo_fill(cr);
    cairo_rectangle(cr, cx - 9 - 2 * wob, 0, 18 + 4 * wob, H);
    setLinear(cr, cx - 11, 0, cx + 11, 0, {{0, Rgba{1, 1, 1, 0}}, {0.5, Rgba{1, 1, 1, 1}}, {1, Rgba{1, 1, 1, 0}}});
    cairo_fill(cr);
    // Energy rings running up the beam.
    for (int i = 0; i < 10; ++i) {
        // Rings are 52 apart and climb 13 per frame, so after four steps a ring reaches the start
        // height of the next, except the last one, which wraps. For i = 9 and k = 3, 507 becomes
        // 7.
        double y = std::fmod(i * 52.0 + k * 13.0, H);
        ellipsePath(cr, cx, H - y, 30 + 4 * std::sin(i + k), 6);
        setColor(cr, Rgba::hex("#d8fbff", 0.6));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // Fade out at the far end.
    cairo_rectangle(cr, 0, 0, W, 40);
    // DEST_OUT takes away what is already painted in proportion to the source alpha: all of it at
    // the top row, nothing at y 40. It has to come last, or later layers would not fade.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    setLinear(cr, 0, 0, 0, 40, {{0, Rgba{0, 0, 0, 1}}, {1, Rgba{0, 0, 0, 0}}});
    cairo_fill(cr);
    return img;
}

// Net 0 stands for the shot itself: id 3 gives "Bullet_03.png", id 3 with net 2 gives
// "Bullet_032.png", and id 10 with net 4 gives "Bullet_104.png".
std::string bulletName(int id, int net) {
    char b[32];
    if (net == 0)
        std::snprintf(b, sizeof b, "Bullet_%02d.png", id);
    else
        std::snprintf(b, sizeof b, "Bullet_%02d%d.png", id, net);
    return b;
}

} // namespace

// Only registers painters; they run later on worker threads, so the lambdas capture their numbers
// by value. Finish with one atlas reference before asking for the next, since c.atlas may move the
// vector it points into. Names count from 1, painters from 0.
void addBattleObjects(Catalog& c) {
    AtlasDef& top = c.atlas("Images/Game/BattleObject1");
    for (int i = 1; i <= 5; ++i) {
        char n[32];
        std::snprintf(n, sizeof n, "gold_coin_%02d.png", i);
        top.add(n, [i] { return paintCoinFrame(i - 1); });
    }
    for (int i = 1; i <= 7; ++i)
        top.add("upgrade_" + std::to_string(i) + ".png", [i] { return paintUpgradeFlash(i - 1); });

    AtlasDef& shots = c.atlas("Images/Game/BattleObject2");
    for (int id = 0; id <= 10; ++id) {
        shots.add(bulletName(id, 0), [id] { return paintBullet(id); });
        for (int k = 1; k <= 4; ++k) shots.add(bulletName(id, k), [id, k] { return paintNet(id, k - 1); });
    }

    AtlasDef& low = c.atlas("Images/Game/BattleObject3");
    low.add("xy_hp.png", [] { return paintHpBar(false); });
    low.add("xy_hpd.png", [] { return paintHpBar(true); });
    for (int k = 1; k <= 4; ++k) low.add("caster1" + std::to_string(k) + ".png", [k] { return paintBeam(k - 1); });
    // The same picture as caster11.png under a second name.
    low.add("caster16.png", [] { return paintBeam(0); });
}

} // namespace contentgen::art
