/*
 * Paints the plates, buttons, ribbons and captions that dialogs are built from, and the small
 * glyphs that go on them. The functions that return an Image draw on a canvas of their own, while
 * the glyph functions draw into the caller's context around the origin, scaled by r. roundButton
 * joins the two: it paints a disc, moves the origin to its centre and calls a glyph with the
 * radius to fill. Colours come from a Palette, and label supplies the text style that button,
 * banner and caption start from. Glyphs that rotate restore the transform afterwards, but others
 * leave their colour and line width set, so callers should set their own before drawing on.
 */
#include "art/UiKit.h"
#include <algorithm>
#include <cmath>

namespace contentgen::art::ui {

// The values are given in the order top, bottom, rim: the light end of the gradient, its dark end
// and the outline. Text outlines on buttons and banners are also derived from the rim, so a pale
// rim would weaken the contrast of white words.
const Palette kOrange{Rgba::hex("#ffc94a"), Rgba::hex("#f07a00"), Rgba::hex("#7a3300")};
const Palette kGrey{Rgba::hex("#c9d1d9"), Rgba::hex("#7b8794"), Rgba::hex("#3e4650")};
const Palette kBlue{Rgba::hex("#6fd3ff"), Rgba::hex("#1670d0"), Rgba::hex("#0a3468")};
const Palette kGreen{Rgba::hex("#9af06a"), Rgba::hex("#2e9e34"), Rgba::hex("#114a14")};
const Palette kRed{Rgba::hex("#ff8a7a"), Rgba::hex("#d42a2a"), Rgba::hex("#5e0c10")};
const Palette kGold{Rgba::hex("#fff1a6"), Rgba::hex("#e7a400"), Rgba::hex("#6e4300")};
const Palette kPurple{Rgba::hex("#d9a6ff"), Rgba::hex("#7b3fc4"), Rgba::hex("#2e0e58")};
const Palette kPanel{Rgba::hex("#2a7fc4"), Rgba::hex("#0f3f72"), Rgba::hex("#f5c542")};
// Unlike the palettes above, its colours carry alpha, so what lies behind shows through slightly.
const Palette kDark{Rgba::hex("#143c63", 0.92), Rgba::hex("#0a2440", 0.92), Rgba::hex("#7fc8ff", 0.8)};

TextStyle label(double size, const Rgba& outline) {
    TextStyle st;
    st.face = Face::Bold;
    st.size = size;
    st.fill = {1, 1, 1, 1};
    st.outline = outline;
    // The outline grows with the text, 2.7 px at size 30, and stops shrinking at 1 px, which takes
    // over below a size of about 11.
    st.outlineWidth = std::max(1.0, size * 0.09);
    return st;
}

// Paints a raised button, with words if any are given. A textSize of 0 or less means 0.42 of the
// height, so a 64 px button gets about 26.9. Corner radius and rim follow the height as well, the
// rim never thinner than 2 px.
Image button(int w, int h, const Palette& p, const std::string& text, double textSize) {
    Image img(w, h);
    Pen cr(img);
    double r = h * 0.32;
    // Drop shade under the button.
    roundRect(cr, 2, 4, w - 4, h - 5, r);
    setColor(cr, {0, 0, 0, 0.3});
    cairo_fill(cr);
    // The face ends at h - 3 and the shade below it at h - 1, so a 2 px strip of shade stays
    // visible under the button. Changing either height alters how far the button seems to stand
    // out.
    glossyPlate(cr, 1, 1, w - 2, h - 4, r, p.top, p.bottom, p.rim, std::max(2.0, h * 0.06));
    if (!text.empty()) {
        double s = textSize > 0 ? textSize : h * 0.42;
        // The face runs from 1 to h - 3, so its middle is h / 2 - 1, not the middle of the image.
        // The width limit leaves a quarter of the height free at each end: a 180 by 64 button
        // allows 148 px of text.
        drawText(cr, text, w / 2.0, h / 2.0 - 1, fitText(text, label(s, p.rim.darker(0.2)), w - h * 0.5));
    }
    return img;
}

// Paints a glossy disc and lets the callback draw the glyph on it. The callback is called before
// the function returns, so it may use the caller's locals by reference. An empty std::function
// would throw, so a plain disc needs a callback that does nothing.
Image roundButton(int d, const Palette& p, const std::function<void(cairo_t*, double)>& icon) {
    Image img(d, d);
    Pen cr(img);
    double c = d / 2.0, r = d / 2.0 - 2;
    // The shade is moved right by 1 and down by 2. Its radius stops 2 px short of half the size,
    // so its lowest point, c + 2 + r, lies exactly on the image border.
    cairo_arc(cr, c + 1, c + 2, r, 0, 2 * kPi);
    setColor(cr, {0, 0, 0, 0.3});
    cairo_fill(cr);
    cairo_arc(cr, c, c, r - 1, 0, 2 * kPi);
    setRadial(cr, c - r * 0.3, c - r * 0.4, r * 0.1, r * 1.2, {{0, p.top.lighter(0.3)}, {0.5, p.top}, {1, p.bottom}});
    cairo_fill_preserve(cr);
    setColor(cr, p.rim);
    cairo_set_line_width(cr, std::max(2.0, d * 0.05));
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, c, c);
    // The glyph gets 0.62 of the radius to stay clear of the rim: d = 56 gives r = 26 and a glyph
    // radius of about 16. It must leave no unfinished path behind, because cairo_restore brings
    // back the transform and colours but not the path, and the sheen's fill would then include it.
    icon(cr, r * 0.62);
    cairo_restore(cr);
    // Sheen.
    ellipsePath(cr, c - r * 0.15, c - r * 0.5, r * 0.6, r * 0.3);
    // The gradient covers exactly the height of the ellipse, from c - 0.8 r to c - 0.2 r, so the
    // shine fades out at its lower edge. It is painted after the glyph and lies over it like
    // glass.
    setLinear(cr, 0, c - r * 0.8, 0, c - r * 0.2, {{0, {1, 1, 1, 0.55}}, {1, {1, 1, 1, 0}}});
    cairo_fill(cr);
    return img;
}

// Paints a framed panel from the outside in: body, rim, light line, then the optional sheen. Each
// step is inset by a multiple of rim, so width and height must be larger than four rims or the
// sheen's rectangle turns negative.
Image panel(int w, int h, double radius, const Palette& p, double rim, bool sheen) {
    Image img(w, h);
    Pen cr(img);
    // The path is inset by half the rim because a stroke spreads equally to both sides. The rim
    // then fills exactly the outermost rim pixels.
    roundRect(cr, rim / 2, rim / 2, w - rim, h - rim, radius);
    setLinear(cr, 0, 0, 0, h, {{0, p.top}, {1, p.bottom}});
    cairo_fill_preserve(cr);
    setColor(cr, p.rim);
    cairo_set_line_width(cr, rim);
    cairo_stroke(cr);
    // A thin inner light line keeps the rim crisp on dark water.
    roundRect(cr, rim * 1.5, rim * 1.5, w - rim * 3, h - rim * 3, std::max(1.0, radius - rim));
    // The line lies 1.5 rims in: with a rim of 4 it is centred 6 px from the border, leaving a
    // narrow strip of body colour between the two. The radius shrinks with the inset to keep the
    // curves roughly parallel, but not below 1.
    setColor(cr, p.rim.lighter(0.5).alpha(0.5));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (sheen) {
        // The shine is limited to the top 30 percent of the panel or 1.2 radii, whichever is less.
        // A 90 px panel with radius 24 gets min(27, 28.8) = 27 px.
        roundRect(cr, rim * 2, rim * 2, w - rim * 4, std::min(h * 0.3, radius * 1.2), std::max(1.0, radius - rim * 2));
        setLinear(cr, 0, rim * 2, 0, rim * 2 + radius * 1.2, {{0, {1, 1, 1, 0.22}}, {1, {1, 1, 1, 0}}});
        cairo_fill(cr);
    }
    return img;
}

// A flat dark backing without gloss. alpha applies to the fill only; the rim is drawn with
// whatever alpha its own colour has, so a faint plate can still have a clear edge.
Image plate(int w, int h, double radius, double alpha, const Rgba& rim) {
    Image img(w, h);
    Pen cr(img);
    roundRect(cr, 1, 1, w - 2, h - 2, radius);
    setLinear(cr, 0, 0, 0, h, {{0, Rgba::hex("#0d2c4d", alpha)}, {1, Rgba::hex("#061a30", alpha)}});
    cairo_fill_preserve(cr);
    setColor(cr, rim);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return img;
}

Image banner(int w, int h, const std::string& text, const Palette& p, const Rgba& top, const Rgba& bottom) {
    Image img(w, h);
    Pen cr(img);
    // The plate takes 62 percent of the height and is centred: h = 120 gives rh = 74.4 and ry =
    // 22.8. The room below it is needed by the tails, which reach down to ry + 1.2 rh, about 112.
    double rh = h * 0.62, ry = (h - rh) / 2;
    // Ribbon tails.
    for (int s = 0; s < 2; ++s) {
        // A tail starts 0.12 w in from the side, while the plate drawn later starts at 0.1 w, so
        // the plate hides the joint. dir mirrors the shape. The middle point sticks out only 0.07
        // w against 0.11 w above and below it, which cuts the notch into the ribbon's end.
        double x0 = s ? w - w * 0.12 : w * 0.12;
        double dir = s ? 1 : -1;
        cairo_move_to(cr, x0, ry + rh * 0.25);
        cairo_line_to(cr, x0 + dir * w * 0.11, ry + rh * 0.25);
        cairo_line_to(cr, x0 + dir * w * 0.07, ry + rh * 0.75);
        cairo_line_to(cr, x0 + dir * w * 0.11, ry + rh * 1.2);
        cairo_line_to(cr, x0, ry + rh * 1.2);
        cairo_close_path(cr);
        setColor(cr, p.bottom.darker(0.25));
        cairo_fill_preserve(cr);
        setColor(cr, p.rim);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    glossyPlate(cr, w * 0.1, ry, w * 0.8, rh, rh * 0.3, p.top, p.bottom, p.rim, 3);
    TextStyle st = label(rh * 0.62, p.rim.darker(0.3));
    st.fill = top;
    st.fill2 = bottom;
    // The text may use 0.74 w of the plate's 0.8 w, which keeps it off the rounded ends.
    drawText(cr, text, w / 2.0, ry + rh / 2, fitText(text, st, w * 0.74));
    return img;
}

// Draws words alone, with no plate behind them, so the outline and shadow have to keep them
// readable. The limit of w - 0.3 * size leaves room for both at the sides: 260 px at size 34
// allows about 250.
Image caption(int w, int h, const std::string& text, double size, const Rgba& top, const Rgba& bottom,
              const Rgba& outline) {
    Image img(w, h);
    Pen cr(img);
    TextStyle st = label(size, outline);
    st.face = Face::Display;
    st.fill = top;
    st.fill2 = bottom;
    st.outlineWidth = size * 0.1;
    st.shadow = true;
    drawText(cr, text, w / 2.0, h / 2.0, fitText(text, st, w - size * 0.3));
    return img;
}

Image rays(int d, const Rgba& c, int count) {
    Image img(d, d);
    Pen cr(img);
    double r = d / 2.0;
    cairo_translate(cr, r, r);
    for (int i = 0; i < count; ++i) {
        double a = 2 * kPi * i / count;
        cairo_move_to(cr, 0, 0);
        // The rays are 2 pi / count apart and each fills 45 percent of its share: 12 rays stand 30
        // degrees apart and are 13.5 degrees wide. As the centre is the current point, cairo_arc
        // first adds a line from there to the start of the arc, and closing the path completes the
        // wedge.
        cairo_arc(cr, 0, 0, r, a - kPi / count * 0.45, a + kPi / count * 0.45);
        cairo_close_path(cr);
    }
    // One gradient colours all wedges in a single fill. It reaches zero alpha at the radius, so
    // the rays have no visible outer edge.
    setRadial(cr, 0, 0, 0, r, {{0, c.alpha(0.85)}, {0.6, c.alpha(0.35)}, {1, c.alpha(0)}});
    cairo_fill(cr);
    // A white glow covers the centre, where the wedges meet in a point. With a count of 0 or less
    // it is the only thing drawn.
    cairo_arc(cr, 0, 0, r * 0.45, 0, 2 * kPi);
    setRadial(cr, 0, 0, 0, r * 0.45, {{0, Rgba{1, 1, 1, 0.8}}, {1, c.alpha(0)}});
    cairo_fill(cr);
    return img;
}

// ---- glyphs -----------------------------------------------------------------------

static void white(cairo_t* cr, double r) {
    // Expects a finished path from the caller and uses it up: the fill keeps it for the outline,
    // and the stroke then clears it. The outline is at least 1 px wide so that small glyphs keep
    // their edge.
    setColor(cr, {1, 1, 1, 1});
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#0b2a4a", 0.9));
    cairo_set_line_width(cr, std::max(1.0, r * 0.12));
    cairo_stroke(cr);
}

void drawSpeaker(cairo_t* cr, double r, bool on) {
    cairo_move_to(cr, -r * 0.8, -r * 0.3);
    cairo_line_to(cr, -r * 0.35, -r * 0.3);
    cairo_line_to(cr, r * 0.15, -r * 0.75);
    cairo_line_to(cr, r * 0.15, r * 0.75);
    cairo_line_to(cr, -r * 0.35, r * 0.3);
    cairo_line_to(cr, -r * 0.8, r * 0.3);
    cairo_close_path(cr);
    white(cr, r);
    cairo_new_path(cr);
    if (on) {
        for (int i = 1; i <= 2; ++i) {
            // The two waves have radii of 0.35 r and 0.7 r and open to the right, about 46 degrees
            // up and down from the axis. Each is stroked by itself, otherwise cairo would join the
            // end of one arc to the start of the next.
            cairo_arc(cr, r * 0.15, 0, r * 0.35 * i, -0.8, 0.8);
            setColor(cr, {1, 1, 1, 1});
            cairo_set_line_width(cr, r * 0.16);
            cairo_stroke(cr);
        }
    } else {
        cairo_move_to(cr, r * 0.35, -r * 0.35);
        cairo_line_to(cr, r * 0.95, r * 0.35);
        cairo_move_to(cr, r * 0.95, -r * 0.35);
        cairo_line_to(cr, r * 0.35, r * 0.35);
        setColor(cr, Rgba::hex("#ff4d4d"));
        cairo_set_line_width(cr, r * 0.2);
        cairo_stroke(cr);
    }
}

void drawGear(cairo_t* cr, double r) {
    const int teeth = 8;
    const double outer = r * 0.95, inner = r * 0.7;
    for (int i = 0; i < teeth; ++i) {
        // Eight teeth are 45 degrees apart, so half is 22.5. The foot of a tooth uses 95 percent
        // of that and its top 45 percent; the remainder becomes the short valley to the next
        // tooth, drawn by that tooth's first line.
        const double a = 2 * kPi * i / teeth, half = kPi / teeth;
        // A tooth: flat top on the outer ring, flanks down to the inner one.
        const double a0 = a - half * 0.95, a1 = a - half * 0.45, a2 = a + half * 0.45, a3 = a + half * 0.95;
        if (i == 0)
            cairo_move_to(cr, inner * std::cos(a0), inner * std::sin(a0));
        else
            cairo_line_to(cr, inner * std::cos(a0), inner * std::sin(a0));
        cairo_line_to(cr, outer * std::cos(a1), outer * std::sin(a1));
        cairo_line_to(cr, outer * std::cos(a2), outer * std::sin(a2));
        cairo_line_to(cr, inner * std::cos(a3), inner * std::sin(a3));
    }
    cairo_close_path(cr);
    // The hub's hole shows the button through it.
    cairo_new_sub_path(cr);
    // The hole is traced against the direction of the teeth. Under cairo's default winding rule
    // the two cancel out, which leaves the middle unpainted; a plain cairo_arc would fill it. The
    // new sub-path keeps a line from being drawn between rim and hole.
    cairo_arc_negative(cr, 0, 0, r * 0.3, 2 * kPi, 0);
    white(cr, r);
    cairo_new_path(cr);
}

void drawNote(cairo_t* cr, double r) {
    // Two heads, two stems and the beam joining them.
    ellipsePath(cr, -r * 0.45, r * 0.55, r * 0.3, r * 0.22);
    ellipsePath(cr, r * 0.45, r * 0.4, r * 0.3, r * 0.22);
    cairo_rectangle(cr, -r * 0.25, -r * 0.6, r * 0.14, r * 1.15);
    cairo_rectangle(cr, r * 0.65, -r * 0.75, r * 0.14, r * 1.15);
    // The beam is traced clockwise on screen, as cairo_rectangle does for the stems. Their
    // overlaps therefore add up under the winding rule and are filled instead of cut out.
    cairo_move_to(cr, -r * 0.25, -r * 0.6);
    cairo_line_to(cr, r * 0.79, -r * 0.85);
    cairo_line_to(cr, r * 0.79, -r * 0.55);
    cairo_line_to(cr, -r * 0.25, -r * 0.3);
    cairo_close_path(cr);
    setColor(cr, Rgba::hex("#0b2a4a", 0.9));
    cairo_set_line_width(cr, std::max(1.0, r * 0.12));
    // The outline comes before the fill, the reverse of most glyphs here. The white then covers
    // the outline's inner lines where heads, stems and beam overlap, and the note reads as one
    // shape.
    cairo_stroke_preserve(cr);
    setColor(cr, {1, 1, 1, 1});
    cairo_fill(cr);
}

void drawPhone(cairo_t* cr, double r) {
    roundRect(cr, -r * 0.45, -r * 0.85, r * 0.9, r * 1.7, r * 0.18);
    setColor(cr, Rgba::hex("#263238"));
    cairo_fill_preserve(cr);
    setColor(cr, {1, 1, 1, 1});
    cairo_set_line_width(cr, r * 0.1);
    cairo_stroke(cr);
    // The screen ends at 0.43 r, which leaves the lower strip of the body for the round button
    // centred at 0.62 r.
    cairo_rectangle(cr, -r * 0.33, -r * 0.62, r * 0.66, r * 1.05);
    setLinear(cr, 0, -r * 0.6, 0, r * 0.4, {{0, Rgba::hex("#8fe3ff")}, {1, Rgba::hex("#2e9bd6")}});
    cairo_fill(cr);
    cairo_arc(cr, 0, r * 0.62, r * 0.1, 0, 2 * kPi);
    setColor(cr, {1, 1, 1, 1});
    cairo_fill(cr);
}

void drawSword(cairo_t* cr, double r, const Rgba& blade) {
    cairo_save(cr);
    // The sword is laid out upright and turned 45 degrees clockwise, so the tip points up and to
    // the right. The tip is 1.1 r from the centre, but on the diagonal that is only about 0.78 r
    // along each axis, so it fits a square icon.
    cairo_rotate(cr, kPi / 4);
    cairo_move_to(cr, 0, -r * 1.1);
    cairo_line_to(cr, r * 0.18, -r * 0.85);
    cairo_line_to(cr, r * 0.18, r * 0.35);
    cairo_line_to(cr, -r * 0.18, r * 0.35);
    cairo_line_to(cr, -r * 0.18, -r * 0.85);
    cairo_close_path(cr);
    setLinear(cr, -r * 0.2, 0, r * 0.2, 0, {{0, blade.lighter(0.6)}, {1, blade}});
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#1b2838"));
    cairo_set_line_width(cr, std::max(1.0, r * 0.08));
    cairo_stroke(cr);
    roundRect(cr, -r * 0.5, r * 0.35, r, r * 0.18, r * 0.06);
    setColor(cr, Rgba::hex("#f5c542"));
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#1b2838"));
    // No line width is set here, so the guard gets the same outline as the blade.
    cairo_stroke(cr);
    cairo_rectangle(cr, -r * 0.1, r * 0.53, r * 0.2, r * 0.45);
    setColor(cr, Rgba::hex("#8a4b14"));
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawCrosshair(cairo_t* cr, double r, const Rgba& c) {
    setColor(cr, c);
    cairo_set_line_width(cr, std::max(1.5, r * 0.14));
    cairo_arc(cr, 0, 0, r * 0.7, 0, 2 * kPi);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
        double a = i * kPi / 2;
        // Each line starts at 0.3 r, leaving a gap around the centre dot, and crosses the ring at
        // 0.7 r. The ends reach 1.05 r, slightly beyond the given radius, so the caller needs a
        // little margin.
        cairo_move_to(cr, std::cos(a) * r * 0.3, std::sin(a) * r * 0.3);
        cairo_line_to(cr, std::cos(a) * r * 1.05, std::sin(a) * r * 1.05);
    }
    cairo_stroke(cr);
    cairo_arc(cr, 0, 0, r * 0.12, 0, 2 * kPi);
    cairo_fill(cr);
}

void drawLightning(cairo_t* cr, double r, const Rgba& c) {
    cairo_move_to(cr, r * 0.2, -r);
    cairo_line_to(cr, -r * 0.55, r * 0.15);
    cairo_line_to(cr, -r * 0.05, r * 0.15);
    cairo_line_to(cr, -r * 0.25, r);
    cairo_line_to(cr, r * 0.55, -r * 0.2);
    cairo_line_to(cr, r * 0.05, -r * 0.2);
    cairo_close_path(cr);
    // The gradient runs over the full height from -r to r, pale at the top and reaching the given
    // colour at the lower tip.
    setLinear(cr, 0, -r, 0, r, {{0, c.lighter(0.6)}, {1, c}});
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#4a2a00"));
    cairo_set_line_width(cr, std::max(1.0, r * 0.1));
    cairo_stroke(cr);
}

void drawArrow(cairo_t* cr, double r, double angle, const Rgba& c) {
    cairo_save(cr);
    // The arrow is drawn pointing right, so an angle of 0 means right, and since y grows downwards
    // a positive angle turns it clockwise: kPi / 2 is down, kPi is left. The gradient is set after
    // the turn and turns along, so at kPi the lighter side is at the bottom.
    cairo_rotate(cr, angle);
    cairo_move_to(cr, r, 0);
    cairo_line_to(cr, 0, -r * 0.8);
    cairo_line_to(cr, 0, -r * 0.35);
    cairo_line_to(cr, -r, -r * 0.35);
    cairo_line_to(cr, -r, r * 0.35);
    cairo_line_to(cr, 0, r * 0.35);
    cairo_line_to(cr, 0, r * 0.8);
    cairo_close_path(cr);
    setLinear(cr, 0, -r, 0, r, {{0, c.lighter(0.4)}, {1, c}});
    cairo_fill_preserve(cr);
    setColor(cr, c.darker(0.6));
    cairo_set_line_width(cr, std::max(1.0, r * 0.12));
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawCannonGlyph(cairo_t* cr, double r, const Rgba& body) {
    roundRect(cr, -r * 0.32, -r * 0.95, r * 0.64, r * 1.3, r * 0.2);
    // The shading runs across the barrel with its light spot at 0.4 of the width, which makes the
    // flat shape look round.
    setLinear(cr, -r * 0.32, 0, r * 0.32, 0, {{0, body.darker(0.2)}, {0.4, body.lighter(0.4)}, {1, body.darker(0.3)}});
    cairo_fill_preserve(cr);
    setColor(cr, body.darker(0.6));
    cairo_set_line_width(cr, std::max(1.0, r * 0.1));
    cairo_stroke(cr);
    // The round base is drawn after the barrel and covers its lower end, which reaches 0.35 r. Its
    // own outline reuses the line width set for the barrel.
    cairo_arc(cr, 0, r * 0.45, r * 0.55, 0, 2 * kPi);
    setRadial(cr, -r * 0.15, r * 0.3, r * 0.05, r * 0.6, {{0, body.lighter(0.5)}, {1, body.darker(0.3)}});
    cairo_fill_preserve(cr);
    setColor(cr, body.darker(0.6));
    cairo_stroke(cr);
}

void drawPadlock(cairo_t* cr, double r) {
    // With y growing downwards, kPi to 2 * kPi is the upper half of the circle, from left to
    // right. The path goes on down the right leg, and the left leg is a sub-path of its own.
    cairo_arc(cr, 0, -r * 0.2, r * 0.45, kPi, 2 * kPi);
    cairo_line_to(cr, r * 0.45, r * 0.1);
    cairo_move_to(cr, -r * 0.45, r * 0.1);
    cairo_line_to(cr, -r * 0.45, -r * 0.2);
    setColor(cr, Rgba::hex("#cfd8dc"));
    cairo_set_line_width(cr, r * 0.22);
    cairo_stroke(cr);
    // The body starts at -0.05 r while the legs end at 0.1 r, so drawing it second hides their
    // blunt ends.
    roundRect(cr, -r * 0.7, -r * 0.05, r * 1.4, r * 1.05, r * 0.18);
    setLinear(cr, 0, 0, 0, r, {{0, Rgba::hex("#ffd54a")}, {1, Rgba::hex("#c78a00")}});
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#5a3a00"));
    cairo_set_line_width(cr, r * 0.1);
    cairo_stroke(cr);
    cairo_arc(cr, 0, r * 0.38, r * 0.14, 0, 2 * kPi);
    setColor(cr, Rgba::hex("#5a3a00"));
    cairo_fill(cr);
}

void drawClock(cairo_t* cr, double r) {
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
    setColor(cr, {1, 1, 1, 1});
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#0b2a4a"));
    cairo_set_line_width(cr, r * 0.15);
    cairo_stroke(cr);
    // The hands are two sub-paths stroked together, with the colour and width left over from the
    // rim: one points straight up, and a shorter one points right and slightly down.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 0, -r * 0.65);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, r * 0.45, r * 0.2);
    cairo_stroke(cr);
}

} // namespace contentgen::art::ui
