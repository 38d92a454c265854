#pragma once
// The game's one visual language for interface pictures: deep-sea blue
// panels with a gold rim, glossy capsule buttons (orange when you can buy,
// grey when you cannot, blue for navigation, red for closing), round icon
// buttons, white lettering with a dark outline.
#include "art/Draw.h"
#include <functional>
#include <string>

namespace contentgen::art::ui {

struct Palette {
    Rgba top, bottom, rim;
};

extern const Palette kOrange, kGrey, kBlue, kGreen, kRed, kGold, kPurple, kPanel, kDark;

/// White lettering with a dark outline, sized to fit.
TextStyle label(double size, const Rgba& outline = Rgba::hex("#0b2a4a"));

/// A capsule button with an optional caption.
Image button(int w, int h, const Palette& p, const std::string& caption = "", double textSize = 0);
/// A round button with an icon painted by `icon` into a box centred on (0,0) of size r.
Image roundButton(int d, const Palette& p, const std::function<void(cairo_t*, double r)>& icon);
/// A panel for 9-slice stretching: rounded corners well inside a third of each side.
Image panel(int w, int h, double radius, const Palette& p, double rim, bool sheen = true);
/// A dark, see-through plate (HUD backs, toasts).
Image plate(int w, int h, double radius, double alpha, const Rgba& rim = Rgba::hex("#9fd8ff", 0.5));
/// A banner of big outlined text on a ribbon.
Image banner(int w, int h, const std::string& text, const Palette& ribbon, const Rgba& textTop, const Rgba& textBottom);
/// Big outlined text alone (notices, pop-up captions).
Image caption(int w, int h, const std::string& text, double size, const Rgba& top, const Rgba& bottom,
              const Rgba& outline);
/// Soft light rays for things that shine.
Image rays(int d, const Rgba& colour, int count);

// Small glyph painters used by icons and buttons (centred on 0,0, radius r).
void drawSpeaker(cairo_t* cr, double r, bool on);
void drawPhone(cairo_t* cr, double r);
void drawSword(cairo_t* cr, double r, const Rgba& blade);
void drawCrosshair(cairo_t* cr, double r, const Rgba& c);
void drawLightning(cairo_t* cr, double r, const Rgba& c);
void drawArrow(cairo_t* cr, double r, double angle, const Rgba& c);
void drawCannonGlyph(cairo_t* cr, double r, const Rgba& body);
void drawPadlock(cairo_t* cr, double r);
void drawClock(cairo_t* cr, double r);
/// A cog wheel with eight teeth (the settings).
void drawGear(cairo_t* cr, double r);
/// Two joined quavers (music).
void drawNote(cairo_t* cr, double r);

} // namespace contentgen::art::ui
