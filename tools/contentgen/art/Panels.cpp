// Dialog and panel frames: Common (plates, buttons, icons shared by every
// dialog), BattleUI2 (the in-battle upgrade panels), BattleUI3 (phone
// credit), UpgradeLayer (the upgrade screen) and Guide (the tutorial).
//
// Frames that the game stretches as 9-slices keep their rounded corners
// inside a third of each side, so the engine's default insets (the middle
// third) stretch only flat colour.
#include "art/Catalog.h"
#include "art/UiKit.h"
#include <cmath>

namespace contentgen::art {

using namespace ui;

namespace {

// Uses roundButton for the disc and supplies only the cross. The callback draws around (0, 0) with
// the radius it is handed, here (56 / 2 - 2) * 0.62, about 16, so each arm ends roughly 9.7 px
// from the centre on both axes.
Image paintClose() {
    return roundButton(56, kRed, [](cairo_t* cr, double r) {
        cairo_move_to(cr, -r * 0.6, -r * 0.6);
        cairo_line_to(cr, r * 0.6, r * 0.6);
        cairo_move_to(cr, r * 0.6, -r * 0.6);
        cairo_line_to(cr, -r * 0.6, r * 0.6);
        setColor(cr, Rgba::hex("#5e0c10"));
        cairo_set_line_width(cr, r * 0.5);
        // The path is kept so the same cross can be stroked twice. The dark stroke is 0.5 r wide
        // and the white one 0.3 r, which leaves a dark edge of 0.1 r, about 1.6 px, on each side.
        // Swapping the two strokes would bury the white one.
        cairo_stroke_preserve(cr);
        setColor(cr, {1, 1, 1, 1});
        cairo_set_line_width(cr, r * 0.3);
        cairo_stroke(cr);
    });
}

// The 3 px outline is centred on a path inset by 1.5, so its outer edge falls exactly on the image
// border and nothing is cut off. The corners end 1.5 + 14 = 15.5 px in, inside the 22 px third
// that must not stretch. Two atlases use this painter, so a change here shows in both.
Image paintRowCard() {
    Image img(66, 66);
    Pen cr(img);
    roundRect(cr, 1.5, 1.5, 63, 63, 14);
    setLinear(cr, 0, 0, 0, 66, {{0, Rgba::hex("#f2fbff")}, {1, Rgba::hex("#bfe3fa")}});
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#3d8fd1"));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    return img;
}

Image paintNamePlate() {
    Image img(176, 28);
    Pen cr(img);
    roundRect(cr, 1, 1, 174, 26, 12);
    // The colour holds until 0.75 of the width, x = 132, apart from its slow shift to a lighter
    // blue, then fades out to nothing at x = 176. The last stop keeps the same blue with zero
    // alpha, so the fade does not change hue. There is no outline, since a stroke would still mark
    // the faded end.
    setLinear(cr, 0, 0, 176, 0,
              {{0, Rgba::hex("#2f6fb0")}, {0.75, Rgba::hex("#5aa8e8", 0.7)}, {1, Rgba::hex("#5aa8e8", 0)}});
    cairo_fill(cr);
    return img;
}

// Gives a glyph its own square canvas without a button behind it. The origin moves to the centre
// and f receives a radius one pixel short of the edge: d = 36 gives 17, so a coin drawn at r *
// 0.92 has a radius of about 15.6. A glyph that draws beyond r has only that one pixel to spare.
Image icon(int d, const std::function<void(cairo_t*, double)>& f) {
    Image img(d, d);
    Pen cr(img);
    cairo_translate(cr, d / 2.0, d / 2.0);
    f(cr, d / 2.0 - 1);
    return img;
}

// Two bands share the 46 px height: a 2 px gold line at the bottom, brightest in the middle, and
// above it 44 px of very faint blue that grows from nothing to 0.12 alpha where it meets the line.
Image paintSeparator() {
    Image img(66, 46);
    Pen cr(img);
    cairo_rectangle(cr, 0, 44, 66, 2);
    setLinear(cr, 0, 0, 66, 0,
              {{0, Rgba::hex("#f5c542", 0.2)}, {0.5, Rgba::hex("#f5c542", 0.9)}, {1, Rgba::hex("#f5c542", 0.2)}});
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 0, 66, 44);
    setLinear(cr, 0, 0, 0, 44, {{0, Rgba::hex("#ffffff", 0)}, {1, Rgba::hex("#9fd8ff", 0.12)}});
    cairo_fill(cr);
    return img;
}

// The fill is about half transparent, so whatever lies behind the box shows through. The stroke
// covers 0.5 to 3.5 px from the border, and the corner curve ends at 2 + 14 = 16 px, inside the 22
// px third.
Image paintFrameBox() {
    Image img(66, 66);
    Pen cr(img);
    roundRect(cr, 2, 2, 62, 62, 14);
    setColor(cr, Rgba::hex("#0a2a4c", 0.55));
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#7fc8ff"));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    return img;
}

// The disc gives the callback a radius of (48 - 2) * 0.62, about 28.5, so the digit is drawn at a
// size near 54. No fitText is applied: one digit fits, but a longer number could run over the rim.
// label sets the outline from the size, and only the typeface is replaced afterwards.
Image paintCountdown(int n) {
    return roundButton(96, kOrange, [n](cairo_t* cr, double r) {
        TextStyle st = label(r * 1.9, Rgba::hex("#7a3300"));
        st.face = Face::Display;
        drawText(cr, std::to_string(n), 0, 0, st);
    });
}

// The fish is described in place, so its look can be tuned without touching any other spec. Fields
// not set here keep the defaults of FishSpec.
Image paintMascot() {
    FishSpec f;
    f.kind = 5;
    f.width = 132;
    f.height = 104;
    f.frames = 8;
    f.top = 0.3;
    f.bottom = 0.28;
    f.shapeA = 0.6;
    f.shapeB = 0.6;
    f.peduncle = 0.12;
    f.tail = "round";
    f.tailLength = 0.25;
    f.tailSpread = 0.3;
    f.dorsal = {0.25, 0.7, 0.12, "round"};
    f.anal = {0.6, 0.8, 0.1, "round"};
    f.pectoralLength = 0.2;
    f.colTop = Rgba::hex("#ff7a1a");
    f.colBelly = Rgba::hex("#ffb36b");
    f.colFin = Rgba::hex("#ff9a3d");
    f.colAccent = {1, 1, 1, 1};
    f.colOutline = Rgba::hex("#4a1d00");
    f.pattern = "bands";
    f.patternCount = 3;
    f.eyeAt = 0.15;
    f.eyeSize = 0.24;
    // Frame 1 of the 8 set above is used as a still picture. The contact sheets pass !sideOn as
    // the last argument, so false asks for the same view as the side-on kinds.
    return paintFish(f, 1, false);
}

// A crisp ring of radius 74 and width 5 covers 71.5 to 76.5 px from the centre, and a wider soft
// stroke is laid over it as a glow. The middle is left unpainted.
Image paintSpotRing() {
    const int S = 164;
    Image img(S, S);
    Pen cr(img);
    double c = S / 2.0;
    cairo_arc(cr, c, c, 74, 0, 2 * kPi);
    setColor(cr, Rgba::hex("#ffe14d", 0.95));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // The glow stroke spans radii 71 to 85, but its gradient runs from 68 to 82, peaks at 75 and
    // is clear at 82, which is half the image. The part of the stroke that passes the border is
    // therefore invisible, and no hard cut shows at the four sides.
    cairo_arc(cr, c, c, 78, 0, 2 * kPi);
    setRadial(cr, c, c, 68, 82,
              {{0, Rgba::hex("#ffe14d", 0)}, {0.5, Rgba::hex("#ffe14d", 0.5)}, {1, Rgba::hex("#ffe14d", 0)}});
    cairo_set_line_width(cr, 14);
    cairo_stroke(cr);
    return img;
}

Image paintHand() {
    // Anchored at its top left: the fingertip.
    // Wide enough for the turned hand's wrist (it reaches x = 89).
    const int W = 96, H = 84;
    Image img(W, H);
    Pen cr(img);
    cairo_translate(cr, 4, 4);
    // The hand is drawn upright, then turned about the path's starting point, which stays at (4,
    // 4). A negative angle turns it anticlockwise on screen, so the wrist swings to the right: the
    // corner (52, 74) lands at x = 4 + 52 * cos 0.6 + 74 * sin 0.6, about 88.7. A larger angle or
    // a longer hand needs a new W.
    cairo_rotate(cr, -0.6);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, 6, -3, 12, 0, 12, 8);
    cairo_line_to(cr, 12, 34);
    cairo_curve_to(cr, 20, 30, 26, 32, 28, 38);
    cairo_curve_to(cr, 36, 36, 40, 38, 42, 44);
    cairo_curve_to(cr, 50, 42, 54, 46, 54, 54);
    cairo_line_to(cr, 52, 74);
    cairo_curve_to(cr, 48, 88, 20, 92, 10, 80);
    cairo_line_to(cr, -10, 52);
    cairo_curve_to(cr, -14, 44, -6, 40, 0, 46);
    cairo_close_path(cr);
    setLinear(cr, 0, 0, 40, 80, {{0, Rgba::hex("#ffffff")}, {1, Rgba::hex("#ffd9b8")}});
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#3a2410"));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    return img;
}

Image paintSpeech() {
    // dialogBg.png is stretched with cap insets (20, 42, 10, 20).
    Image img(60, 90);
    Pen cr(img);
    // The corner curve ends 2 + 16 = 18 px in, just short of the 20 px inset. A radius above 18
    // would push the curve into the part that stretches.
    roundRect(cr, 2, 2, 56, 86, 16);
    setLinear(cr, 0, 0, 0, 90, {{0, Rgba::hex("#ffffff")}, {1, Rgba::hex("#e3f4ff")}});
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#3d8fd1"));
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    return img;
}

// Paints one upgrade tab in its lit or unlit state. Both states share size, glyph and text
// position, so swapping the two frames moves nothing. Any value of which other than 0 or 1 gives
// the crystal.
Image paintTab(const std::string& text, bool selected, int which) {
    const int W = 66, H = 104;
    Image img(W, H);
    Pen cr(img);
    const Palette& p = selected ? kOrange : kBlue;
    roundRect(cr, 1.5, 1.5, W - 3, H - 3, 14);
    setLinear(cr, 0, 0, W, 0, {{0, p.top}, {1, p.bottom}});
    cairo_fill_preserve(cr);
    setColor(cr, selected ? Rgba::hex("#fff3b0") : p.rim);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The glyphs draw around the origin, so it is moved to the upper part of the tab for them. It
    // has to be put back before the text and the shade below, which use image coordinates.
    cairo_save(cr);
    cairo_translate(cr, W / 2.0, 38);
    if (which == 0)
        drawCannonGlyph(cr, 18, Rgba::hex("#f5b82e"));
    else if (which == 1)
        drawCannonGlyph(cr, 16, Rgba::hex("#4cd964"));
    else
        crystal(cr, 0, 0, 17, Rgba::hex("#4fd2ff"));
    cairo_restore(cr);
    drawText(cr, text, W / 2.0, 80, fitText(text, label(17, p.rim.darker(0.2)), W - 8));
    // The unlit shade goes on last so that it dims the plate, glyph and text together. It follows
    // the same rounded outline as the plate, which keeps the corners outside it unshaded.
    if (!selected) {
        roundRect(cr, 1.5, 1.5, W - 3, H - 3, 14);
        setColor(cr, Rgba::hex("#0a2440", 0.25));
        cairo_fill(cr);
    }
    return img;
}

// The angle is passed on to drawArrow: 0 points right and kPi points left. The origin moves to the
// plate's centre, (23, 73), and is not restored because nothing is drawn after the arrow.
Image paintSideTab(double angle) {
    Image img(46, 146);
    Pen cr(img);
    glossyPlate(cr, 1, 1, 44, 144, 14, kOrange.top, kOrange.bottom, kOrange.rim, 3);
    cairo_translate(cr, 23, 73);
    drawArrow(cr, 14, angle, Rgba{1, 1, 1, 1});
    return img;
}

// big changes only the base colour, gold instead of green; both notes have the same size. The
// shades are all derived from base, so a new note colour needs a single edit. Both frames are
// centred on (52, 29), the second one 6 px inside the first.
Image paintBanknote(bool big) {
    Image img(104, 58);
    Pen cr(img);
    Rgba base = big ? Rgba::hex("#ffcc33") : Rgba::hex("#5bd67a");
    roundRect(cr, 3, 6, 98, 46, 6);
    setLinear(cr, 0, 0, 104, 58, {{0, base.lighter(0.4)}, {0.5, base}, {1, base.darker(0.25)}});
    cairo_fill_preserve(cr);
    setColor(cr, base.darker(0.6));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundRect(cr, 9, 12, 86, 34, 4);
    setColor(cr, base.darker(0.4).alpha(0.7));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 52, 29);
    drawPhone(cr, 13);
    cairo_restore(cr);
    // s takes the values -1 and 1, which puts one dot on each side of the phone, at x = 20 and x =
    // 84.
    for (int s = -1; s <= 1; s += 2) {
        cairo_arc(cr, 52 + s * 32, 29, 7, 0, 2 * kPi);
        setColor(cr, base.lighter(0.6));
        cairo_fill(cr);
    }
    return img;
}

// big picks the gold palette over the purple one and leaves the layout alone. The phone sits at x
// = 26 and the plus sign is centred at x = 84, so the right half of the plate stays plain.
Image paintCreditPop(bool big) {
    const int W = 190, H = 62;
    Image img(W, H);
    Pen cr(img);
    glossyPlate(cr, 2, 4, W - 4, H - 8, 18, big ? kGold.top : kPurple.top, big ? kGold.bottom : kPurple.bottom,
                big ? kGold.rim : kPurple.rim, 3);
    cairo_save(cr);
    cairo_translate(cr, 26, H / 2.0);
    drawPhone(cr, 16);
    cairo_restore(cr);
    drawText(cr, "+", 84, H / 2.0, label(30, Rgba::hex("#2e0e58")));
    return img;
}

// The words are part of the picture, so other wording needs a new frame. They are centred at x =
// 68 and limited to 100 px, so they end by x = 118, inside the plate's right edge at 127.
Image paintOffline() {
    Image img(128, 24);
    Pen cr(img);
    roundRect(cr, 1, 1, 126, 22, 10);
    setColor(cr, Rgba::hex("#061a30", 0.7));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, 12, 12);
    drawClock(cr, 8);
    cairo_restore(cr);
    drawText(cr, "1 day away:", 68, 12, fitText("1 day away:", label(13), 100));
    return img;
}

// Paints either the empty disc or the tick alone, without a disc under it. Both use the same 40 px
// canvas, so the tick falls into place when its frame is laid over the other at the same position.
Image paintRadio(bool mark) {
    Image img(40, 40);
    Pen cr(img);
    if (!mark) {
        cairo_arc(cr, 20, 20, 15, 0, 2 * kPi);
        setColor(cr, {1, 1, 1, 1});
        cairo_fill_preserve(cr);
        setColor(cr, Rgba::hex("#3d8fd1"));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    } else {
        cairo_move_to(cr, 9, 21);
        cairo_line_to(cr, 17, 29);
        cairo_line_to(cr, 32, 10);
        setColor(cr, Rgba::hex("#1f8a1f"));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
    }
    return img;
}

/// A settings row's name: its round icon, then the words, left aligned.
Image paintSettingLabel(const std::string& words, const Palette& p,
                        const std::function<void(cairo_t*, double)>& glyph) {
    const int W = 250, H = 50;
    Image img(W, H);
    Pen cr(img);
    Image badge = roundButton(46, p, glyph);
    // The 46 px badge is painted 2 px in from the left and top, so it ends at x = 48 and leaves 10
    // px before the words begin at 58.
    cairo_set_source_surface(cr, badge.surface(), 2, 2);
    cairo_paint(cr);
    TextStyle st = fitText(words, label(26, Rgba::hex("#0b2a4a")), W - 62);
    // drawText centres on the x it is given, so left alignment means adding half the measured
    // width to the left edge. The width must be measured with the fitted style, as the unfitted
    // one could be wider. The limit of W - 62 = 188 ends the words by x = 246.
    drawText(cr, words, 58 + textWidth(words, st) / 2, H / 2.0, st);
    return img;
}

/// An on/off switch: a capsule track with its knob at the lit end.
Image paintSwitch(bool on) {
    const int W = 100, H = 46;
    Image img(W, H);
    Pen cr(img);
    const Palette& p = on ? kGreen : kGrey;
    roundRect(cr, 2, 5, W - 4, H - 7, (H - 7) / 2.0);
    setColor(cr, {0, 0, 0, 0.3});
    cairo_fill(cr);
    roundRect(cr, 2, 3, W - 4, H - 8, (H - 8) / 2.0);
    // The palette is used upside down, the darker colour on top, so the track looks sunken where a
    // button looks raised.
    setLinear(cr, 0, 3, 0, H - 5, {{0, p.bottom}, {1, p.top}});
    cairo_fill_preserve(cr);
    setColor(cr, p.rim);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // The knob is 3 px smaller in radius than the track's half height: kr = 16 against 19, centred
    // at ky = 22. Its centre is at kx = 76 when on and 24 when off, a mirror image across the 100
    // px width.
    const double kr = (H - 14) / 2.0, ky = 3 + (H - 8) / 2.0;
    const double kx = on ? W - 8 - kr : 8 + kr;
    const char* word = on ? "ON" : "OFF";
    TextStyle st = label(18, p.rim);
    // The word is centred in the space the knob leaves free, then moved 2 px towards the knob,
    // away from the rounded end. On: 8 to 60 has its middle at 34, so x = 36. Off: 40 to 92 has
    // its middle at 66, so x = 64.
    drawText(cr, word, on ? (8 + kx - kr) / 2 + 2 : (kx + kr + W - 8) / 2 - 2, ky, st);
    cairo_arc(cr, kx, ky, kr, 0, 2 * kPi);
    setRadial(cr, kx - kr * 0.3, ky - kr * 0.4, kr * 0.1, kr * 1.2,
              {{0, Rgba::hex("#ffffff")}, {0.6, Rgba::hex("#eef3f7")}, {1, Rgba::hex("#b8c4ce")}});
    cairo_fill_preserve(cr);
    setColor(cr, p.rim.alpha(0.8));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return img;
}

} // namespace

void addPanels(Catalog& c) {
    AtlasDef& com = c.atlas("Images/Game/Common");
    com.add("kefuBg.png", [] { return plate(42, 30, 10, 0.7); });
    com.add("bg_edit.png", [] { return plate(42, 30, 12, 0.95, Rgba::hex("#ffffff", 0.4)); });
    com.add("close.png", paintClose);
    com.add("di_tm.png", [] { return plate(66, 66, 18, 0.55, Rgba::hex("#9fd8ff", 0.6)); });
    // The corner ends at half the rim plus the radius, 2 + 24 = 26 px, within the 30 px third of a
    // 90 px frame.
    com.add("di_ls.png", [] { return panel(90, 90, 24, kPanel, 4); });
    com.add("di_hui.png", paintNamePlate);
    com.add("ls_di.png", paintRowCard);
    // The coloured and the grey face have the same size and no words, so one can replace the other
    // without shifting the layout.
    com.add("an_h.png", [] { return button(120, 58, kOrange); });
    com.add("an_hui.png", [] { return button(120, 58, kGrey); });
    com.add("q_jb.png", [] { return icon(36, [](cairo_t* cr, double r) { coin(cr, 0, 0, r * 0.92, 1.0); }); });
    com.add("q_sh.png", [] { return icon(34, [](cairo_t* cr, double r) { drawSword(cr, r, Rgba::hex("#cfe8ff")); }); });
    com.add("q_sw.png",
            [] { return icon(34, [](cairo_t* cr, double r) { crystal(cr, 0, 0, r * 0.92, Rgba::hex("#4fd2ff")); }); });
    // The empty text gives a bare ribbon. The two white text colours have no visible effect here
    // and only fill the parameters.
    com.add("title.png", [] { return banner(330, 66, "", kOrange, {1, 1, 1, 1}, {1, 1, 1, 1}); });
    com.add("sep.png", paintSeparator);
    com.add("kuang2.png", paintFrameBox);
    com.add("btn1.png", [] { return button(180, 64, kRed, "EXIT", 30); });
    com.add("btn2.png", [] { return button(180, 64, kOrange, "GET IT", 30); });
    com.add("btn3.png", [] { return button(180, 64, kGreen, "PLAY ON", 30); });
    com.add("btn4.png", [] { return button(180, 64, kGreen, "TAKE", 30); });
    com.add("btn5.png", [] { return button(180, 64, kGold, "CLAIM", 30); });
    com.add("paused.png", [] { return banner(400, 120, "PAUSED", kBlue, Rgba::hex("#ffffff"), Rgba::hex("#bff3ff")); });
    com.add("goon.png", [] {
        return caption(420, 60, "Tap to go on", 30, Rgba::hex("#ffffff"), Rgba::hex("#d8f4ff"), Rgba::hex("#0b3050"));
    });
    // i is captured by value, so each painter keeps its own number even if it runs after the loop
    // has moved on. The frames are djs_1.png to djs_3.png.
    for (int i = 1; i <= 3; ++i) com.add("djs_" + std::to_string(i) + ".png", [i] { return paintCountdown(i); });
    // The settings panel (ui/SettingsLayer).
    com.add("set_title.png", [] {
        return caption(260, 52, "SETTINGS", 34, Rgba::hex("#ffffff"), Rgba::hex("#fff2b8"), Rgba::hex("#6b3300"));
    });
    com.add("set_music.png", [] { return paintSettingLabel("Music", kPurple, drawNote); });
    // drawNote could be passed directly because it takes just a context and a radius. drawSpeaker
    // needs a wrapper to fix its third argument, and so does drawCrosshair for its colour.
    com.add("set_effects.png", [] {
        return paintSettingLabel("Effects", kBlue, [](cairo_t* cr, double r) { drawSpeaker(cr, r, true); });
    });
    com.add("set_hold.png", [] {
        return paintSettingLabel("Hold to fire", kOrange,
                                 [](cairo_t* cr, double r) { drawCrosshair(cr, r, Rgba::hex("#ffffff")); });
    });
    com.add("switch_on.png", [] { return paintSwitch(true); });
    com.add("switch_off.png", [] { return paintSwitch(false); });
    com.add("btn_hints.png", [] { return button(250, 58, kBlue, "REPLAY HINTS", 24); });
    // Starts from a smaller text size than the button above because its words are longer. Both
    // have the same limit of 250 - 58 * 0.5 = 221 px.
    com.add("btn_hints_done.png", [] { return button(250, 58, kGreen, "HINTS ARE BACK", 22); });

    AtlasDef& up = c.atlas("Images/Game/BattleUI2");
    up.add("cannonInfoBg.png", [] { return plate(180, 56, 16, 0.78, Rgba::hex("#f5c542", 0.9)); });
    up.add("main_q_sh.png",
           [] { return icon(24, [](cairo_t* cr, double r) { drawSword(cr, r, Rgba::hex("#cfe8ff")); }); });
    up.add("main_q_jb.png", [] { return icon(24, [](cairo_t* cr, double r) { coin(cr, 0, 0, r * 0.92, 1.0); }); });
    up.add("upgradeH.png", [] { return button(68, 42, kGreen); });
    up.add("upgradeG.png", [] { return button(68, 42, kGrey); });
    up.add("offlineAward.png", paintOffline);
    up.add("guide.png", [] {
        Image img(52, 36);
        Pen cr(img);
        cairo_translate(cr, 26, 18);
        drawArrow(cr, 16, kPi, Rgba::hex("#ffd23a"));
        return img;
    });
    up.add("q_sw2.png",
           [] { return icon(46, [](cairo_t* cr, double r) { crystal(cr, 0, 0, r * 0.9, Rgba::hex("#4fd2ff")); }); });

    AtlasDef& credit = c.atlas("Images/Game/BattleUI3");
    credit.add("huaFei1.png", [] { return paintBanknote(false); });
    credit.add("huaFei2.png", [] { return paintBanknote(true); });
    credit.add("Open_20.png", [] { return paintCreditPop(false); });
    credit.add("Open_21.png", [] { return paintCreditPop(true); });
    // The corner ends 1.5 + 12 = 13.5 px in, which just fits the 14 px third of the 42 px height.
    // A larger radius would need a taller frame.
    credit.add("change_bg.png", [] {
        Image img(66, 42);
        Pen cr(img);
        roundRect(cr, 1.5, 1.5, 63, 39, 12);
        setColor(cr, {1, 1, 1, 1});
        cairo_fill_preserve(cr);
        setColor(cr, Rgba::hex("#3d8fd1"));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        return img;
    });
    credit.add("change_bg2.png", paintRowCard);
    credit.add("title_dhjl.png", [] {
        return caption(230, 48, "EXCHANGE", 32, Rgba::hex("#ffffff"), Rgba::hex("#fff0a0"), Rgba::hex("#7a3300"));
    });
    credit.add("selBg.png", [] { return paintRadio(false); });
    credit.add("sel.png", [] { return paintRadio(true); });
    credit.add("andhhf.png", [] { return button(210, 64, kGreen, "EXCHANGE", 28); });

    AtlasDef& ul = c.atlas("Images/Game/UpgradeLayer");
    ul.add("za_a.png", [] {
        return panel(90, 90, 22, {Rgba::hex("#2f86cc"), Rgba::hex("#15508c"), Rgba::hex("#7fc8ff")}, 3);
    });
    ul.add("rightLeft2.png", [] { return paintSideTab(kPi); });
    // Each tab is registered twice with the same text and glyph number: the zk_ frame unlit and
    // the zkl_ frame lit. Keep the pairs in step when changing either.
    ul.add("zk_zd.png", [] { return paintTab("Battle", false, 0); });
    ul.add("zkl_zd.png", [] { return paintTab("Battle", true, 0); });
    ul.add("zk_fz.png", [] { return paintTab("Assist", false, 1); });
    ul.add("zkl_fz.png", [] { return paintTab("Assist", true, 1); });
    ul.add("zk_sw.png", [] { return paintTab("Gods", false, 2); });
    ul.add("zkl_sw.png", [] { return paintTab("Gods", true, 2); });

    AtlasDef& guide = c.atlas("Images/Game/Guide");
    guide.add("dialogBg.png", paintSpeech);
    guide.add("fish.png", paintMascot);
    guide.add("circle.png", paintSpotRing);
    guide.add("handle.png", paintHand);
    guide.add("ok.png", [] { return button(130, 54, kGreen, "OK", 28); });
}

} // namespace contentgen::art
