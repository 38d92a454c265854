// The Items atlas: square icons of the cannons ("itemCannon%d.jpg"), the
// gods ("god%d.jpg"), the vice cannons' skills ("%d_%d.jpg") and the main
// cannon's skills ("SkillItem%d.png"). The ".jpg" names are frame names
// the game asks for; the icons are opaque tiles like photographs would be.
#include "art/Catalog.h"
#include "art/UiKit.h"
#include <cmath>
#include <cstdio>

namespace contentgen::art {

using namespace ui;

namespace {

// Paints small opaque tiles with a sign on each and registers them as frames of one atlas. A
// painter first covers its canvas with tile, then moves the origin to about the centre and draws
// the sign around it; god 0 alone writes its question mark without moving. godSign and skillSign
// rely on that shift, as they draw around (0, 0) with a given radius, and skillSign borrows its
// crown from godSign. The colour table is shared by the cannon icons and the skill icons, so a
// cannon and its skills match in colour.
const char* kCannonColours[] = {"#f5b82e", "#3fa9f5", "#4cd964", "#ff9500", "#af52de", "#ff2d55",
                                "#30d5c8", "#ffd60a", "#ff3b30", "#5e7bff", "#e0e6ee"};

// The plain square goes down first so that the corners outside the rounded plate are filled as
// well and the icon stays opaque. It must run before any translation, because it draws from the
// top left corner.
void tile(cairo_t* cr, int S, const Rgba& base, const Rgba& rim) {
    cairo_rectangle(cr, 0, 0, S, S);
    setColor(cr, rim.darker(0.3));
    cairo_fill(cr);
    roundRect(cr, 2, 2, S - 4, S - 4, S * 0.18);
    setRadial(cr, S * 0.4, S * 0.35, S * 0.05, S * 0.75, {{0, base.lighter(0.45)}, {0.6, base}, {1, base.darker(0.4)}});
    cairo_fill_preserve(cr);
    setColor(cr, rim);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

Image cannonIcon(int id) {
    const int S = 64;
    Image img(S, S);
    Pen cr(img);
    Rgba c = Rgba::hex(kCannonColours[id % 11]);
    tile(cr, S, Rgba::hex("#1b5f9e"), id == 0 ? Rgba::hex("#f5c542") : c);
    cairo_translate(cr, S / 2.0, S / 2.0 + 4);
    cairo_rotate(cr, 0.5);
    drawCannonGlyph(cr, id == 0 ? 22 : 18, c);
    if (id > 0) {
        // Turns back by the same angle so that the number stands upright. The shift to (32, 36)
        // remains, so the number lands at (50, 14), in the upper right corner.
        cairo_rotate(cr, -0.5);
        TextStyle st = label(14, Rgba::hex("#0b2a4a"));
        drawText(cr, std::to_string(id), 18, -22, st);
    }
    return img;
}

// The god medallions: each god a colour and a sign.
void godSign(cairo_t* cr, int god, double r) {
    Rgba ink = {1, 1, 1, 1};
    // The remainder lets the second ten gods repeat the signs of the first. It expects a number
    // counted from zero, which is why godIcon passes god - 1.
    switch (god % 10) {
    case 0: { // trident
        cairo_move_to(cr, 0, r);
        cairo_line_to(cr, 0, -r * 0.6);
        // The middle prong runs over the shaft and the curve below joins the outer two. All parts
        // are one path with a single stroke, so they share the same line width.
        for (int s = -1; s <= 1; ++s) {
            cairo_move_to(cr, s * r * 0.5, -r * 0.2);
            cairo_line_to(cr, s * r * 0.5, -r * 0.85);
        }
        cairo_move_to(cr, -r * 0.5, -r * 0.2);
        cairo_curve_to(cr, -r * 0.5, r * 0.1, r * 0.5, r * 0.1, r * 0.5, -r * 0.2);
        setColor(cr, ink);
        cairo_set_line_width(cr, r * 0.16);
        cairo_stroke(cr);
        break;
    }
    case 1: // wave
        for (int i = 0; i < 3; ++i) {
            double y = -r * 0.5 + i * r * 0.5;
            cairo_move_to(cr, -r * 0.8, y);
            cairo_curve_to(cr, -r * 0.4, y - r * 0.35, -r * 0.2, y + r * 0.35, 0, y);
            cairo_curve_to(cr, r * 0.2, y - r * 0.35, r * 0.4, y + r * 0.35, r * 0.8, y);
        }
        setColor(cr, ink);
        cairo_set_line_width(cr, r * 0.14);
        cairo_stroke(cr);
        break;
    case 2: // pearl
        cairo_arc(cr, 0, 0, r * 0.6, 0, 2 * kPi);
        setRadial(cr, -r * 0.2, -r * 0.2, 0, r * 0.7, {{0, {1, 1, 1, 1}}, {1, Rgba::hex("#d9c8ff")}});
        cairo_fill(cr);
        break;
    case 3:
        starPath(cr, 0, 0, r * 0.85, r * 0.38, 5);
        setColor(cr, Rgba::hex("#fff3b0"));
        cairo_fill(cr);
        break;
    case 4: // moon
        cairo_arc(cr, 0, 0, r * 0.7, 0, 2 * kPi);
        // Without a new sub-path cairo would draw a line from the end of the first circle to the
        // start of the second. The even-odd rule then leaves the area where the two overlap empty.
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, r * 0.35, -r * 0.2, r * 0.6, 2 * kPi, 0);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        setColor(cr, Rgba::hex("#fff6d0"));
        cairo_fill(cr);
        break;
    case 5: // sun
        for (int i = 0; i < 12; ++i) {
            double a = i * kPi / 6;
            cairo_move_to(cr, std::cos(a) * r * 0.5, std::sin(a) * r * 0.5);
            cairo_line_to(cr, std::cos(a) * r * 0.95, std::sin(a) * r * 0.95);
        }
        setColor(cr, Rgba::hex("#fff3b0"));
        cairo_set_line_width(cr, r * 0.12);
        cairo_stroke(cr);
        // The stroke has emptied the path but the colour is still set, so the disc is filled in
        // the colour of the rays and covers nothing but their inner ends.
        cairo_arc(cr, 0, 0, r * 0.45, 0, 2 * kPi);
        cairo_fill(cr);
        break;
    case 6: // shell
        cairo_move_to(cr, 0, r * 0.7);
        // The angle runs from 180 to 360 degrees, which is the upper half as y grows downwards.
        // The nine points go from (-0.85 r, 0.2 r) over the top at -0.6 r to (0.85 r, 0.2 r) and
        // close at the foot.
        for (int i = 0; i <= 8; ++i) {
            double a = kPi + i * kPi / 8;
            cairo_line_to(cr, std::cos(a) * r * 0.85, std::sin(a) * r * 0.8 + r * 0.2);
        }
        cairo_close_path(cr);
        setColor(cr, Rgba::hex("#ffe3f0"));
        cairo_fill_preserve(cr);
        setColor(cr, Rgba::hex("#a0406a"));
        cairo_set_line_width(cr, r * 0.07);
        cairo_stroke(cr);
        break;
    case 7: // anchor
        // The ring's lowest point is -0.65 r + 0.18 r = -0.47 r, exactly where the shank starts,
        // so a change to the ring must move the shank too.
        cairo_arc(cr, 0, -r * 0.65, r * 0.18, 0, 2 * kPi);
        cairo_move_to(cr, 0, -r * 0.47);
        cairo_line_to(cr, 0, r * 0.75);
        cairo_move_to(cr, -r * 0.4, -r * 0.25);
        cairo_line_to(cr, r * 0.4, -r * 0.25);
        cairo_move_to(cr, -r * 0.7, r * 0.25);
        cairo_curve_to(cr, -r * 0.6, r * 0.8, r * 0.6, r * 0.8, r * 0.7, r * 0.25);
        setColor(cr, ink);
        cairo_set_line_width(cr, r * 0.14);
        cairo_stroke(cr);
        break;
    case 8: drawLightning(cr, r * 0.9, Rgba::hex("#fff07a")); break;
    default: { // crown
        cairo_move_to(cr, -r * 0.8, r * 0.5);
        cairo_line_to(cr, -r * 0.8, -r * 0.4);
        cairo_line_to(cr, -r * 0.4, 0);
        cairo_line_to(cr, 0, -r * 0.7);
        cairo_line_to(cr, r * 0.4, 0);
        cairo_line_to(cr, r * 0.8, -r * 0.4);
        cairo_line_to(cr, r * 0.8, r * 0.5);
        cairo_close_path(cr);
        setLinear(cr, 0, -r * 0.7, 0, r * 0.5, {{0, Rgba::hex("#fff3a0")}, {1, Rgba::hex("#e8a200")}});
        cairo_fill(cr);
    }
    }
}

Image godIcon(int god) {
    const int S = 64;
    Image img(S, S);
    Pen cr(img);
    static const char* bg[] = {"#1e88e5", "#00897b", "#8e24aa", "#f4511e", "#3949ab",
                               "#c0ca33", "#d81b60", "#5d4037", "#00acc1", "#fb8c00"};
    // Zero has to leave early: (0 - 1) % 10 is -1 and would index before the colour table.
    if (god == 0) {
        tile(cr, S, Rgba::hex("#455a64"), Rgba::hex("#f5c542"));
        TextStyle st = label(40, Rgba::hex("#0b2a4a"));
        drawText(cr, "?", S / 2.0, S / 2.0, st);
        return img;
    }
    // Gods 11 to 20 reuse colour and sign of 1 to 10 and differ by a darker ground, a paler rim
    // and the halo. God 13, for example, takes entry 12 % 10 = 2 and the pearl, just like god 3.
    Rgba base = Rgba::hex(bg[(god - 1) % 10]);
    if (god > 10) base = base.mix(Rgba::hex("#1a1a40"), 0.35);
    tile(cr, S, base, god > 10 ? Rgba::hex("#e0e6ff") : Rgba::hex("#f5c542"));
    cairo_translate(cr, S / 2.0, S / 2.0);
    godSign(cr, god - 1, 22);
    if (god > 10) {
        // The second ten wear a halo.
        cairo_arc(cr, 0, 0, 27, 0, 2 * kPi);
        setColor(cr, Rgba::hex("#e0e6ff", 0.6));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    return img;
}

// Draws one of eight signs, each scaled to sit well inside r. Any number outside 1 to 7 gets the
// crown, so a new skill needs its own case to be told apart from 8.
void skillSign(cairo_t* cr, int skill, double r) {
    switch (skill) {
    case 1: drawArrow(cr, r * 0.8, -kPi / 2, Rgba::hex("#7be05a")); break;
    case 2: drawSword(cr, r * 0.85, Rgba::hex("#e3f2ff")); break;
    case 3:
        starPath(cr, 0, 0, r * 0.85, r * 0.35, 4);
        setColor(cr, Rgba::hex("#ffe14d"));
        cairo_fill(cr);
        break;
    case 4: coin(cr, 0, 0, r * 0.7, 1.0); break;
    case 5: drawCrosshair(cr, r * 0.8, {1, 1, 1, 1}); break;
    case 6: drawLightning(cr, r * 0.85, Rgba::hex("#bff3ff")); break;
    case 7: { // shield
        cairo_move_to(cr, 0, -r * 0.8);
        cairo_line_to(cr, r * 0.65, -r * 0.5);
        cairo_curve_to(cr, r * 0.65, r * 0.2, r * 0.3, r * 0.6, 0, r * 0.85);
        cairo_curve_to(cr, -r * 0.3, r * 0.6, -r * 0.65, r * 0.2, -r * 0.65, -r * 0.5);
        cairo_close_path(cr);
        setLinear(cr, 0, -r, 0, r, {{0, Rgba::hex("#e3f2ff")}, {1, Rgba::hex("#7fa8d8")}});
        cairo_fill_preserve(cr);
        setColor(cr, Rgba::hex("#1b2838"));
        cairo_set_line_width(cr, r * 0.08);
        cairo_stroke(cr);
        break;
    }
    default: godSign(cr, 9, r); break; // crown: the last, greatest skill
    }
}

Image skillIcon(int cannon, int skill) {
    const int S = 60;
    Image img(S, S);
    Pen cr(img);
    // The cannon counts from zero here, while cannonIcon keeps entry 0 for the main cannon. Adding
    // one makes 0_1.jpg share its colour with itemCannon1.jpg and 9_1.jpg with itemCannon10.jpg.
    Rgba c = Rgba::hex(kCannonColours[(cannon + 1) % 11]);
    tile(cr, S, c.darker(0.35), c.lighter(0.3));
    cairo_translate(cr, S / 2.0, S / 2.0);
    skillSign(cr, skill, 21);
    TextStyle st = label(11, Rgba::hex("#0b2a4a"));
    drawText(cr, std::to_string(skill), -20, 20, st);
    return img;
}

// The palettes and signs follow the same order as paintSkill in Hud.cpp, so a skill's icon and its
// battle button match; change both together. The index must be 0 to 3, since the table is read
// before the switch.
Image mainSkillIcon(int i) {
    const int S = 64;
    Image img(S, S);
    Pen cr(img);
    const Palette* p[] = {&kRed, &kBlue, &kPurple, &kGold};
    tile(cr, S, p[i]->bottom, p[i]->top);
    cairo_translate(cr, S / 2.0, S / 2.0);
    switch (i) {
    case 0: drawCrosshair(cr, 22, {1, 1, 1, 1}); break;
    case 1: drawLightning(cr, 22, Rgba::hex("#bff3ff")); break;
    case 2: drawText(cr, "x2", 0, 0, label(30, Rgba::hex("#2e0e58"))); break;
    default:
        coin(cr, -6, 4, 14, 1.0);
        coin(cr, 8, -4, 14, 0.9);
        break;
    }
    return img;
}

} // namespace

void addIcons(Catalog& c) {
    AtlasDef& items = c.atlas("Images/Game/Items");
    for (int i = 0; i <= 10; ++i) items.add("itemCannon" + std::to_string(i) + ".jpg", [i] { return cannonIcon(i); });
    for (int g = 0; g <= 20; ++g) items.add("god" + std::to_string(g) + ".jpg", [g] { return godIcon(g); });
    // Gives 80 frames, from 0_1.jpg to 9_8.jpg: the cannon counts from 0 and the skill from 1.
    // Both numbers are captured by value, as each painter needs its own pair.
    for (int k = 0; k <= 9; ++k)
        for (int s = 1; s <= 8; ++s) {
            char n[32];
            std::snprintf(n, sizeof n, "%d_%d.jpg", k, s);
            items.add(n, [k, s] { return skillIcon(k, s); });
        }
    for (int i = 0; i <= 3; ++i) items.add("SkillItem" + std::to_string(i) + ".png", [i] { return mainSkillIcon(i); });
}

} // namespace contentgen::art
