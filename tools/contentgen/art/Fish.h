#pragma once
// Fish kinds as described in content/art/fish.txt: how each kind looks
// (drawn by a parametric fish painter or, for the odd shapes, by a painter
// of its own), its swim animation, and the numbers of the fish table.
//
// One outline serves the picture and the physics shape: the painter and the
// shape builder both read FishSpec::halfHeight, so a net lands on a fish
// where it is drawn.
#include "art/Draw.h"
#include <map>
#include <string>
#include <vector>

namespace contentgen::art {

struct FinSpec {
    double from = 0, to = 0, height = 0; ///< body-length fractions, frame-height fraction
    std::string shape = "tri";           ///< tri, sail, spike, long, round
    bool present() const { return height > 0; }
};

struct FishSpec {
    int kind = 0;
    std::string name;
    std::string style = "fish"; ///< fish, manta, chest, crab, octopus, dragon, turtle
    int width = 64, height = 40;
    int frames = 8;
    double delay = 0.1;
    double speed = 1.0;
    double offsetX = 40, offsetY = 30;
    // Body: half-heights above and below the centre line (frame-height
    // fractions), the profile exponents and the peduncle half-height.
    double top = 0.4, bottom = 0.4, shapeA = 0.75, shapeB = 0.8, peduncle = 0.12;
    std::string tail = "fork";
    double tailLength = 0.3, tailSpread = 0.4;
    FinSpec dorsal, anal, pelvic;
    double pectoralAt = 0.3, pectoralLength = 0.2;
    Rgba colTop = Rgba::hex("#3a7bd5"), colBelly = Rgba::hex("#e8f4ff"), colFin = Rgba::hex("#5aa0ff"),
         colAccent = Rgba::hex("#ffffff"), colOutline = Rgba::hex("#12305a");
    std::string pattern = "none";
    int patternCount = 0;
    double eyeAt = 0.14, eyeSize = 0.32;
    double swim = 0.3;               ///< tail swing in radians
    std::vector<std::string> extras; ///< sword, lure, spikes, whiskers, teeth, badge, scales, crown
    double sword = 0;                ///< sword length as a body-length fraction
    int cryFrames = 0;               ///< frames of its cry (from the game's fish-kind table)
    double scale = 1;                ///< the scale the game draws the kind at (from the table)
    // How the atlas frames are drawn (not read from the book): a margin of
    // canvas on each side for limbs that reach past the frame, in design
    // units, and the pixels per design unit (bosses: their game scale).
    int padX = 0, padY = 0;
    double density = 1;

    /// An empty frame picture: (width + 2 padX, height + 2 padY) x density.
    Image canvas() const;
    /// Makes the painter's units the frame's: origin at the frame's top
    /// left inside the margins, one unit per design unit.
    void enterFrame(cairo_t* cr) const;

    bool has(const std::string& e) const;
    /// Body length from the nose to the peduncle, in pixels.
    double bodyLength() const;
    /// Left margin (nose x) in pixels.
    double noseX() const;
    /// Half-height of the body above (+) / below (-) the centre line at u
    /// (0 nose, 1 peduncle), in pixels, before the swim bend.
    double halfHeight(double u, bool upper) const;
};

/// Reads content/art/fish.txt; logs and skips malformed lines.
std::map<int, FishSpec> loadFishBook(const std::string& path);

/// Swim frame i (0-based) of a kind, upright and facing left before the
/// belly-up turn that the game's flipping expects; `bellyUp` applies it.
Image paintFish(const FishSpec& spec, int frame, bool bellyUp);
/// Kind 17's cry frames: the same whale opening its mouth and spouting.
Image paintCry(const FishSpec& spec, int frame);

/// Convex polygons (each at most 8 points, counter-clockwise, y up, centred
/// on the frame's centre) covering the kind as the game shows it, mirror
/// symmetric about the travel axis because the body does not flip with
/// the sprite.
std::vector<std::vector<std::pair<double, double>>> fishShape(const FishSpec& spec);

} // namespace contentgen::art
