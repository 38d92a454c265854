// The title screen's frames (StartUI), the battle furniture (commonHigh) and
// the cannons, skills and notices of the battle (BattleUI).
#include "art/Catalog.h"
#include "art/UiKit.h"
#include <cmath>

namespace contentgen::art {

using namespace ui;

// Everything is painted back to front on one surface: plate, lettering, fish, then bubbles. Moving
// a step changes what covers what, since each later shape lands on top of the earlier ones.
Image paintTitleLogo() {
    const int W = 500, H = 190;
    Image img(W, H);
    Pen cr(img);
    // A wave-shaped plate behind the word.
    cairo_move_to(cr, 30, 70);
    // The top edge is 21 points, 22 pixels apart, so x runs from 30 to 30 + 20 * 22 = 470 while y
    // swings 8 pixels either side of 62. A change to the step or count must also move the 470 in
    // the line to the lower right corner.
    for (int i = 0; i <= 20; ++i) cairo_line_to(cr, 30 + i * 22, 62 + 8 * std::sin(i * 0.9));
    cairo_line_to(cr, 470, 150);
    // The bottom edge is walked from right to left so that the outline stays one loop. Counting
    // upwards would make the sides cross. The + 1 shifts the phase, so the lower wave does not
    // mirror the upper one.
    for (int i = 20; i >= 0; --i) cairo_line_to(cr, 30 + i * 22, 148 + 6 * std::sin(i * 0.9 + 1));
    cairo_close_path(cr);
    setLinear(cr, 0, 60, 0, 150, {{0, Rgba::hex("#3fc1ff", 0.9)}, {1, Rgba::hex("#0b4f9a", 0.9)}});
    // The preserving fill keeps the path for the gold rim. A plain cairo_fill would clear it and
    // leave the stroke nothing to draw. The same pairing is used for the outlined shapes further
    // down.
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#f5c542"));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    TextStyle st = label(84, Rgba::hex("#06305e"));
    st.face = Face::Display;
    st.fill = Rgba::hex("#fff7c2");
    st.fill2 = Rgba::hex("#ffb300");
    st.outlineWidth = 7;
    st.shadow = true;
    // The limit of 430 handed to fitText is a little less than the plate's width of 440 (x from 30
    // to 470).
    drawText(cr, "DEEPSHOT", W / 2.0, 104, fitText("DEEPSHOT", st, 430));
    TextStyle sub = label(22, Rgba::hex("#06305e"));
    drawText(cr, "~ catch the whole sea ~", W / 2.0, 168, sub);
    // A little fish and bubbles over the letters.
    FishSpec f;
    f.width = 70;
    f.height = 44;
    f.frames = 8;
    f.top = 0.28;
    f.bottom = 0.26;
    f.tail = "fork";
    f.tailLength = 0.3;
    f.tailSpread = 0.3;
    f.dorsal = {0.3, 0.6, 0.14, "tri"};
    f.colTop = Rgba::hex("#ff7a1a");
    f.colBelly = Rgba::hex("#ffd08a");
    f.colFin = Rgba::hex("#ffa64d");
    f.colOutline = Rgba::hex("#5a2400");
    f.pattern = "bands";
    f.patternCount = 2;
    f.colAccent = {1, 1, 1, 1};
    Image fish = paintFish(f, 2, false);
    cairo_set_source_surface(cr, fish.surface(), 6, 4);
    cairo_paint(cr);
    bubble(cr, 462, 40, 12);
    bubble(cr, 480, 16, 7);
    bubble(cr, 444, 22, 5);
    return img;
}

namespace {

// Draws one cannon, pointing up, for the player's gun and the numbered ones alike. Nearly every
// measure is a fraction of W or H, so the two canvas sizes share the code. The id must not be
// negative, because it indexes the colour table through a remainder.
Image paintCannonBarrel(int id, bool grey) {
    // id 0 is the player's big cannon; 1..10 the vice cannons, each a little different.
    bool main = id == 0;
    int W = main ? 84 : 56, H = main ? 128 : 84;
    Image img(W, H);
    Pen cr(img);
    static const char* colours[] = {"#f5b82e", "#3fa9f5", "#4cd964", "#ff9500", "#af52de", "#ff2d55",
                                    "#30d5c8", "#ffd60a", "#ff3b30", "#5e7bff", "#e0e6ee"};
    // Ids 0 to 10 each get their own colour out of the eleven; an id of 11 would wrap round to the
    // first.
    Rgba body = Rgba::hex(colours[id % 11]);
    // Grey has to replace the body colour before dark is derived from it, so that outlines, dome
    // and number lose their colour too. The star of id 0 has a fixed colour and stays as it is.
    if (grey) body = Rgba::hex("#8e99a4");
    Rgba dark = body.darker(0.55), metal = grey ? Rgba::hex("#9aa4ae") : Rgba::hex("#cfd8e3");
    // The pivot lies 64% of the way down the image: y = 81.92 for the big cannon and 53.76 for the
    // others. Barrels end there and the dome is centred on it.
    double cx = W / 2.0, pivot = H * (1 - 0.36);
    // The barrel count cycles with the id: 1, 4, 7 and 10 have one barrel, 2, 5 and 8 have two, 3,
    // 6 and 9 have three.
    int barrels = main ? 1 : 1 + (id - 1) % 3;
    // Barrels get thinner as their number grows so that the row fits. Three barrels on the 56 wide
    // canvas are 11.2 wide each and, rings included, span about 38.5 pixels.
    double bw = main ? W * 0.4 : W * (barrels == 1 ? 0.38 : barrels == 2 ? 0.26 : 0.2);
    // The length must stay below the pivot's 0.64 of H or the muzzle is cut off at the top. The
    // longest small barrel is 0.625 * 84 = 52.5, which puts its muzzle at y = 1.26 and the ring's
    // edge at 0.26.
    double len = main ? H * 0.63 : H * (0.58 + 0.015 * (id % 4));
    for (int b = 0; b < barrels; ++b) {
        // Spreads the barrels evenly about the centre line, 1.1 barrel widths apart. Two barrels
        // sit at -0.55 and +0.55 widths, three at -1.1, 0 and +1.1, and a single one at 0.
        double off = (b - (barrels - 1) / 2.0) * bw * 1.1;
        double x = cx + off - bw / 2, y = pivot - len;
        // A barrel that widens a little towards its root.
        cairo_move_to(cr, x + bw * 0.08, y);
        cairo_line_to(cr, x + bw * 0.92, y);
        cairo_line_to(cr, x + bw * 1.08, y + len);
        cairo_line_to(cr, x - bw * 0.08, y + len);
        cairo_close_path(cr);
        // The gradient runs across the barrel, with its brightest stop at 35% of the width and
        // dark edges, which makes the flat shape look like a round tube lit from the left.
        setLinear(cr, x, 0, x + bw, 0, {{0, metal.darker(0.35)}, {0.35, metal.lighter(0.6)}, {1, metal.darker(0.45)}});
        cairo_fill_preserve(cr);
        setColor(cr, dark);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // Muzzle ring and bands in the cannon's colour.
        roundRect(cr, x - bw * 0.12, y - 1, bw * 1.24, bw * 0.45, bw * 0.15);
        setLinear(cr, x, 0, x + bw, 0, {{0, body.darker(0.2)}, {0.4, body.lighter(0.5)}, {1, body.darker(0.3)}});
        cairo_fill_preserve(cr);
        setColor(cr, dark);
        // The ring's outline reuses the 1.5 line width set for the barrel above, as the width
        // stays in the context until it is changed.
        cairo_stroke(cr);
        cairo_rectangle(cr, x, y + len * 0.45, bw, len * 0.1);
        setColor(cr, body.alpha(0.9));
        cairo_fill(cr);
    }
    // The turret dome round the pivot.
    double R = main ? W * 0.34 : W * 0.32;
    // The dome comes after the barrels because they stop exactly at the pivot: it hides their
    // square roots. Drawn earlier, it would show the barrel ends lying across it.
    cairo_arc(cr, cx, pivot, R, 0, 2 * kPi);
    // The gradient's centre is moved up and to the left of the dome's own centre, so the highlight
    // sits off the middle and the disc reads as a ball.
    setRadial(cr, cx - R * 0.3, pivot - R * 0.35, R * 0.1, R * 1.1,
              {{0, body.lighter(0.6)}, {0.5, body}, {1, body.darker(0.4)}});
    cairo_fill_preserve(cr);
    setColor(cr, dark);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_arc(cr, cx, pivot, R * 0.55, 0, 2 * kPi);
    setColor(cr, body.darker(0.25));
    cairo_fill_preserve(cr);
    setColor(cr, body.lighter(0.5).alpha(0.8));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Only id 0 carries a star; the other cannons show their id as a number, in the dark outline
    // colour.
    if (main) {
        starPath(cr, cx, pivot, R * 0.38, R * 0.16, 5);
        setColor(cr, Rgba::hex("#fff3b0"));
        cairo_fill(cr);
    } else {
        TextStyle st = label(R * 0.7, dark);
        drawText(cr, std::to_string(id), cx, pivot, st);
    }
    return img;
}

Image paintMainPedestal() {
    const int W = 176, H = 58;
    Image img(W, H);
    Pen cr(img);
    // The curve starts and ends on the bottom edge of the image, so the closing line runs along y
    // = H and the pedestal has a flat base with half of that stroke cut away.
    cairo_move_to(cr, 6, H);
    cairo_curve_to(cr, 12, 14, 40, 4, W / 2.0, 4);
    cairo_curve_to(cr, W - 40, 4, W - 12, 14, W - 6, H);
    cairo_close_path(cr);
    setLinear(cr, 0, 0, 0, H, {{0, Rgba::hex("#6a8bb0")}, {0.5, Rgba::hex("#34506f")}, {1, Rgba::hex("#1b2c40")}});
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#f5c542"));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (int i = 0; i < 5; ++i) {
        // The five lamps stand at x = 30, 59, 88, 117 and 146, which is symmetrical about the
        // middle, W / 2 = 88. Another count or spacing needs a new starting x.
        double x = 30 + i * 29;
        cairo_arc(cr, x, 40, 4, 0, 2 * kPi);
        setColor(cr, Rgba::hex("#9fd8ff"));
        cairo_fill(cr);
    }
    return img;
}

Image paintVicePedestal() {
    const int W = 70, H = 48;
    Image img(W, H);
    Pen cr(img);
    // The centre is at 64% of the height, the same fraction that paintCannonBarrel uses for its
    // pivot. The gradient below starts at 0.3 * H instead of 0 because the ellipse fills only the
    // lower part of the canvas.
    ellipsePath(cr, W / 2.0, H * 0.64, W * 0.47, H * 0.33);
    setLinear(cr, 0, H * 0.3, 0, H, {{0, Rgba::hex("#6a8bb0")}, {1, Rgba::hex("#1b2c40")}});
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#9fd8ff", 0.8));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return img;
}

// The argument picks both the palette and the symbol, so the table and the switch must keep the
// same order. It must be 0 to 3: the default case draws the coin for 3, but the table lookup has
// no fallback.
Image paintSkill(int which) {
    const Palette* p[] = {&kRed, &kBlue, &kPurple, &kGold};
    return roundButton(72, *p[which], [which](cairo_t* cr, double r) {
        switch (which) {
        case 0: drawCrosshair(cr, r, {1, 1, 1, 1}); break;
        case 1: drawLightning(cr, r, Rgba::hex("#bff3ff")); break;
        case 2: {
            TextStyle st = label(r * 1.2, Rgba::hex("#2e0e58"));
            st.fill = Rgba::hex("#fff3b0");
            drawText(cr, "x2", 0, 0, st);
            break;
        }
        default: coin(cr, 0, 0, r * 0.9, 1.0); break;
        }
    });
}

// The 72 pixel canvas matches the size paintSkill passes for its buttons. The disc is translucent
// in both states, yellow when running and black otherwise, so a picture beneath it still shows
// through.
Image paintTimerDisc(bool running) {
    Image img(72, 72);
    Pen cr(img);
    cairo_arc(cr, 36, 36, 33, 0, 2 * kPi);
    setColor(cr, running ? Rgba::hex("#ffd23a", 0.45) : Rgba::hex("#000000", 0.55));
    cairo_fill(cr);
    return img;
}

// The layers share one centre: circles at radius 88 and 74, stars on radius 81 halfway between
// them, and a soft glow over it all. The tint comes only from the colour passed in, so one painter
// serves several rings.
Image paintRing(const Rgba& c) {
    const int S = 190;
    Image img(S, S);
    Pen cr(img);
    double k = S / 2.0;
    cairo_arc(cr, k, k, 88, 0, 2 * kPi);
    setColor(cr, c.alpha(0.8));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_arc(cr, k, k, 74, 0, 2 * kPi);
    setColor(cr, c.alpha(0.5));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (int i = 0; i < 12; ++i) {
        double a = i * kPi / 6;
        // Saving and restoring round each star keeps the moves from adding up. Turning by the
        // star's own angle gives all twelve the same attitude towards the centre.
        cairo_save(cr);
        cairo_translate(cr, k + 81 * std::cos(a), k + 81 * std::sin(a));
        cairo_rotate(cr, a);
        starPath(cr, 0, 0, 7, 3, 3, 0);
        setColor(cr, c.lighter(0.5));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // The glow is clear at radius 60 and at 92 and strongest at 60 + 0.7 * 32 = 82.4, close to the
    // ring of stars. The disc filled below can therefore cover the middle without tinting it.
    setRadial(cr, k, k, 60, 92, {{0, c.alpha(0)}, {0.7, c.alpha(0.25)}, {1, c.alpha(0)}});
    cairo_arc(cr, k, k, 92, 0, 2 * kPi);
    cairo_fill(cr);
    return img;
}

Image paintScope() {
    const int S = 220;
    Image img(S, S);
    Pen cr(img);
    double c = S / 2.0;
    // This colour holds for the circles, the hairs and the centre dot, as nothing below sets
    // another.
    setColor(cr, Rgba::hex("#ff3b30", 0.95));
    cairo_set_line_width(cr, 4);
    cairo_arc(cr, c, c, 96, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2);
    cairo_arc(cr, c, c, 60, 0, 2 * kPi);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
        double a = i * kPi / 2;
        // The hairs run from radius 20 to 108, crossing both circles but leaving a gap round the
        // dot. The loop only collects four separate segments, and the single stroke after it draws
        // them together.
        cairo_move_to(cr, c + 20 * std::cos(a), c + 20 * std::sin(a));
        cairo_line_to(cr, c + 108 * std::cos(a), c + 108 * std::sin(a));
    }
    cairo_stroke(cr);
    cairo_arc(cr, c, c, 5, 0, 2 * kPi);
    cairo_fill(cr);
    return img;
}

Image paintWarning() {
    const int W = 480, H = 270;
    Image img(W, H);
    Pen cr(img);
    cairo_save(cr);
    cairo_translate(cr, W / 2.0, H / 2.0);
    // The scale maps the canvas to -1..1 both ways, so the circular gradient becomes an ellipse of
    // the image's proportions. The corners are then about 1.414 from the centre, and the arc of
    // radius 1.5 covers them.
    cairo_scale(cr, W / 2.0, H / 2.0);
    cairo_arc(cr, 0, 0, 1.5, 0, 2 * kPi);
    // The middle stays clear up to 0.55. The middle of each side, at distance 1, falls halfway
    // along the gradient with an alpha of about 0.21, and the corners come close to 0.6.
    setRadial(cr, 0, 0, 0.55, 1.45,
              {{0, Rgba::hex("#ff0000", 0)}, {0.6, Rgba::hex("#ff1a1a", 0.25)}, {1, Rgba::hex("#ff0000", 0.6)}});
    cairo_fill(cr);
    cairo_restore(cr);
    return img;
}

Image paintPlateInsets() {
    // pt_di.png: stretched with cap insets (38, 0, 2, 36): a 36-high bar whose
    // left 38 and right 40 columns are the rounded ends.
    Image img(80, 36);
    Pen cr(img);
    // Of the 80 columns, 38 and 40 are kept as ends and the 2 between them are stretched. The
    // radius of 14 stays well within the ends, and the middle columns hold only level lines and a
    // vertical gradient, so stretching does not distort them.
    roundRect(cr, 1, 1, 78, 34, 14);
    setLinear(cr, 0, 0, 0, 36, {{0, Rgba::hex("#24598f", 0.95)}, {1, Rgba::hex("#0c2b4d", 0.95)}});
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#f5c542"));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 12, 6);
    cairo_line_to(cr, 68, 6);
    setColor(cr, Rgba{1, 1, 1, 0.3});
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return img;
}

Image paintTopBar() {
    // di_a.png at (W/2, H-15): crystal count from W/2-55, coins from W/2+30.
    const int W = 300, H = 32;
    Image img(W, H);
    Pen cr(img);
    roundRect(cr, 1, 2, W - 2, H - 4, 13);
    setLinear(cr, 0, 0, 0, H, {{0, Rgba::hex("#0d2c4d", 0.85)}, {1, Rgba::hex("#061a30", 0.85)}});
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#f5c542", 0.9));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    double mid = W / 2.0;
    // With the middle at 150, the crystal is centred at 80 for a count starting at 95, and the
    // coin at 166 for one starting at 180. Moving an icon or the text start on one side only would
    // make them collide.
    crystal(cr, mid - 70, H / 2.0, 10, Rgba::hex("#4fd2ff"));
    coin(cr, mid + 16, H / 2.0, 11, 1.0);
    cairo_move_to(cr, mid - 6, 7);
    cairo_line_to(cr, mid - 6, H - 7);
    setColor(cr, Rgba::hex("#9fd8ff", 0.4));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return img;
}

// Paints either the coloured fill or the empty frame of a bar. The frame ignores both colours,
// which is why its callers pass empty ones.
Image paintProgress(bool fill, int w, int h, const Rgba& a, const Rgba& b) {
    Image img(w, h);
    Pen cr(img);
    if (fill) {
        roundRect(cr, 0, 0, w, h, h / 2.0);
        setLinear(cr, 0, 0, 0, h, {{0, a.lighter(0.4)}, {0.5, a}, {1, b}});
        cairo_fill(cr);
        roundRect(cr, 3, 2, w - 6, h * 0.35, h * 0.2);
        setColor(cr, Rgba{1, 1, 1, 0.35});
        cairo_fill(cr);
    } else {
        // The inset of 1 leaves room for the outer half of the 2 pixel outline, which would
        // otherwise be cut off at the image border.
        roundRect(cr, 1, 1, w - 2, h - 2, h / 2.0);
        setColor(cr, Rgba::hex("#061a30", 0.85));
        cairo_fill_preserve(cr);
        setColor(cr, Rgba::hex("#f5c542"));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    return img;
}

// 0 gives a glowing disc with a plus, 1 a green arrow and any other value a smaller yellow arrow.
// Drawing is centred on the origin after the move to the middle of the canvas.
Image paintSuo(int which) {
    Image img(40, 40);
    Pen cr(img);
    cairo_translate(cr, 20, 20);
    if (which == 0) {
        cairo_arc(cr, 0, 0, 14, 0, 2 * kPi);
        setRadial(cr, 0, 0, 0, 16,
                  {{0, Rgba::hex("#fff7b0")}, {0.7, Rgba::hex("#ffb300")}, {1, Rgba::hex("#ffb300", 0)}});
        cairo_fill(cr);
        TextStyle st = label(20, Rgba::hex("#6e4300"));
        drawText(cr, "+", 0, 0, st);
    } else {
        drawArrow(cr, which == 1 ? 12 : 9, -kPi / 2, which == 1 ? Rgba::hex("#7be05a") : Rgba::hex("#ffd23a"));
    }
    return img;
}

} // namespace

// Makes the cannon painter callable from other files, since paintCannonBarrel sits in the unnamed
// namespace and is visible only here. The pictures match the atlas entries made below from the
// same id and grey flag.
Image paintCannon(int id, bool grey) { return paintCannonBarrel(id, grey); }

// Registers each picture under its file name together with the function that paints it. Painters
// without arguments are passed directly; the others are wrapped in a lambda that fixes size,
// colours and text.
void addHud(Catalog& c) {
    AtlasDef& start = c.atlas("Images/Game/StartUI");
    start.add("logo.png", paintTitleLogo);
    start.add("start.png", [] { return button(230, 84, kOrange, "START", 40); });
    start.add("moreGame.png", [] { return button(160, 56, kBlue, "More Games", 22); });

    // Each atlas is filled completely before the next one is requested, so no earlier AtlasDef
    // reference is used after a later atlas() call.
    AtlasDef& high = c.atlas("Images/Game/commonHigh");
    high.add("di_a.png", paintTopBar);
    high.add("di_b.png", [] { return plate(66, 42, 14, 0.85, Rgba::hex("#f5c542", 0.9)); });
    high.add("pt_di.png", paintPlateInsets);
    high.add("soundOpen.png",
             [] { return roundButton(58, kBlue, [](cairo_t* cr, double r) { drawSpeaker(cr, r, true); }); });
    high.add("soundClose.png",
             [] { return roundButton(58, kGrey, [](cairo_t* cr, double r) { drawSpeaker(cr, r, false); }); });
    high.add("setting.png", [] { return roundButton(50, kBlue, [](cairo_t* cr, double r) { drawGear(cr, r); }); });
    high.add("rightLeft.png", [] {
        Image img(46, 146);
        Pen cr(img);
        glossyPlate(cr, 1, 1, 44, 144, 14, kOrange.top, kOrange.bottom, kOrange.rim, 3);
        cairo_translate(cr, 23, 50);
        drawArrow(cr, 13, 0, Rgba{1, 1, 1, 1});
        // This move adds to the one before it, so the cannon symbol lands at (23, 94), 44 pixels
        // under the arrow at (23, 50).
        cairo_translate(cr, 0, 44);
        drawCannonGlyph(cr, 14, Rgba::hex("#3fa9f5"));
        return img;
    });
    high.add("huafei.png", [] { return roundButton(62, kPurple, [](cairo_t* cr, double r) { drawPhone(cr, r); }); });
    high.add("coinGet.png", [] {
        return roundButton(66, kGold, [](cairo_t* cr, double r) {
            coin(cr, -r * 0.3, r * 0.2, r * 0.55, 1.0);
            coin(cr, r * 0.35, r * 0.1, r * 0.55, 0.9);
            // The upper coin is drawn last and so overlaps the two below it.
            coin(cr, 0, -r * 0.35, r * 0.55, 1.0);
        });
    });
    high.add("coinLight.png", [] { return rays(120, Rgba::hex("#ffe680"), 14); });
    // Each fill is smaller than its frame so that the rim stays visible round it: 396 x 18 in 404
    // x 26 leaves 4 pixels on every side, and the boss bar's 306 x 20 in 316 x 30 leaves 5. Resize
    // them in pairs.
    high.add("jyz_b.png", [] { return paintProgress(false, 404, 26, {}, {}); });
    high.add("jyz_a.png", [] { return paintProgress(true, 396, 18, Rgba::hex("#4fe0ff"), Rgba::hex("#1670d0")); });
    high.add("boss_hpd.png", [] { return paintProgress(false, 316, 30, {}, {}); });
    high.add("boss_hp.png", [] { return paintProgress(true, 306, 20, Rgba::hex("#ff6b5a"), Rgba::hex("#b3141c")); });
    high.add("hong.png", paintWarning);
    high.add("bossCome.png",
             [] { return banner(440, 130, "BOSS INCOMING!", kRed, Rgba::hex("#fff7c2"), Rgba::hex("#ffb300")); });
    high.add("fail.png",
             [] { return banner(400, 120, "THE BOSS ESCAPED", kGrey, Rgba::hex("#ffffff"), Rgba::hex("#b0bec5")); });
    high.add("next5stage.png", [] {
        return banner(460, 96, "Credit fish are coming!", kPurple, Rgba::hex("#ffffff"), Rgba::hex("#ffd6f5"));
    });

    AtlasDef& bat = c.atlas("Images/Game/BattleUI");
    bat.add("pt_fa.png", [] { return paintCannonBarrel(0, false); });
    bat.add("pt_dzd.png", paintMainPedestal);
    bat.add("pt_dzx.png", paintVicePedestal);
    for (int i = 1; i <= 10; ++i) {
        // The id is captured by value, so each painter keeps its own number once the loop variable
        // has moved on. The names use the same 1 to 10; id 0 is registered separately above,
        // without a grey version.
        bat.add("cannon" + std::to_string(i) + ".png", [i] { return paintCannonBarrel(i, false); });
        bat.add("gary_cannon" + std::to_string(i) + ".png", [i] { return paintCannonBarrel(i, true); });
    }
    bat.add("lock.png", [] {
        Image img(34, 38);
        Pen cr(img);
        cairo_translate(cr, 17, 20);
        drawPadlock(cr, 16);
        return img;
    });
    // The painter's index is one behind the file names: suo.png is 0, suo2.png is 1 and suo3.png
    // is 2.
    bat.add("suo.png", [] { return paintSuo(0); });
    bat.add("suo2.png", [] { return paintSuo(1); });
    bat.add("suo3.png", [] { return paintSuo(2); });
    bat.add("crit.png", [] {
        return caption(230, 80, "CRIT!", 56, Rgba::hex("#fff7c2"), Rgba::hex("#ff6a00"), Rgba::hex("#5a0d00"));
    });
    bat.add("skill0.png", [] { return paintSkill(0); });
    bat.add("skill1.png", [] { return paintSkill(1); });
    // File numbers and painter indexes part here: there is no skill2.png, so skill3.png uses index
    // 2 and skill4.png index 3. Passing the file number would draw the wrong symbol, or index past
    // the palette table for 4.
    bat.add("skill3.png", [] { return paintSkill(2); });
    bat.add("skill4.png", [] { return paintSkill(3); });
    bat.add("cdTimer.png", [] { return paintTimerDisc(false); });
    bat.add("continueTimer.png", [] { return paintTimerDisc(true); });
    bat.add("timeShow.png", [] { return plate(66, 22, 10, 0.8); });
    bat.add("quan-parts-quan.png", [] { return paintRing(Rgba::hex("#6fd3ff")); });
    bat.add("hongquan-parts-l.png", [] { return paintRing(Rgba::hex("#ffb347")); });
    bat.add("juji1.png", paintScope);
    bat.add("light1.png", [] { return rays(420, Rgba::hex("#fff0a0"), 18); });
    bat.add("tip0.png",
            [] { return banner(380, 130, "TREASURE!", kGold, Rgba::hex("#ffffff"), Rgba::hex("#fff0a0")); });
    bat.add("tip1.png",
            [] { return banner(380, 130, "GREAT CATCH!", kBlue, Rgba::hex("#ffffff"), Rgba::hex("#bff3ff")); });
    bat.add("tip2.png",
            [] { return banner(400, 140, "HUGE CATCH!", kOrange, Rgba::hex("#fff7c2"), Rgba::hex("#ffd23a")); });
}

} // namespace contentgen::art
