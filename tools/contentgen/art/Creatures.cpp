/*
 * Draws one animation frame of a creature from vector shapes, seen with its head towards negative
 * x. paintCreature makes the canvas, moves the origin to the middle and picks a painter by style,
 * passing it the phase ph in radians and the size W by H. The painters place their shapes as
 * fractions of W and H and move them with sines and cosines of ph. They paint from back to front,
 * so the order of the blocks decides what covers what. They share the cairo context and its
 * current path, which the small helpers build, stroke or use up.
 */
#include "art/Creatures.h"
#include <cmath>

namespace contentgen::art {

namespace {

using Pt = std::pair<double, double>;

// Strokes the current path and clears it, as cairo_stroke does. Callers that also want a fill must
// do it first and with preserve, or nothing is left to stroke.
void outline(cairo_t* cr, const Rgba& c, double w) {
    setColor(cr, c);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
}

void eye(cairo_t* cr, double x, double y, double r) {
    // Drops any leftover path; otherwise cairo_arc would join its last point to the circle with a
    // line.
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    setColor(cr, {1, 1, 1, 1});
    cairo_fill_preserve(cr);
    // The edge scales with the eye but stays at least 0.8 wide: a radius of 3 would give 0.6 and
    // is raised.
    outline(cr, Rgba::hex("#1a1a2e"), std::max(0.8, r * 0.2));
    // Pupil and highlight sit off centre towards negative x, so the eye looks the way the creature
    // faces.
    cairo_arc(cr, x - r * 0.15, y, r * 0.6, 0, 2 * kPi);
    setColor(cr, Rgba::hex("#101828"));
    cairo_fill(cr);
    cairo_arc(cr, x - r * 0.35, y - r * 0.25, r * 0.22, 0, 2 * kPi);
    setColor(cr, {1, 1, 1, 0.95});
    cairo_fill(cr);
}

// A tapering tentacle or tail along a wavy centre line.
void taper(cairo_t* cr, const std::vector<Pt>& line, double w0, double w1) {
    // Builds a closed path and leaves the painting to the caller. At each point the direction from
    // the previous to the next neighbour is turned by 90 degrees and scaled to w, so w0 and w1 are
    // half widths. On a level line from (0,0) to (10,0) with w0 = 2, the first pair is (0,2) and
    // (0,-2). The line needs at least two points, because the width divides by size() - 1.
    std::vector<Pt> left, right;
    for (size_t i = 0; i < line.size(); ++i) {
        size_t j = std::min(i + 1, line.size() - 1), k = i ? i - 1 : 0;
        double dx = line[j].first - line[k].first, dy = line[j].second - line[k].second;
        // The lower limit avoids a division by zero where neighbouring points coincide.
        double l = std::max(1e-6, std::hypot(dx, dy));
        double w = w0 + (w1 - w0) * double(i) / (line.size() - 1);
        left.push_back({line[i].first - dy / l * w, line[i].second + dx / l * w});
        right.push_back({line[i].first + dy / l * w, line[i].second - dx / l * w});
    }
    cairo_new_sub_path(cr);
    cairo_move_to(cr, left[0].first, left[0].second);
    for (auto& p : left) cairo_line_to(cr, p.first, p.second);
    // The right side is walked backwards so that the outline goes once round the shape without
    // crossing itself.
    for (auto it = right.rbegin(); it != right.rend(); ++it) cairo_line_to(cr, it->first, it->second);
    cairo_close_path(cr);
}

void manta(cairo_t* cr, const FishSpec& f, double ph, double W, double H) {
    // Sine and cosine are a quarter cycle apart: the tips slide along x between 0.03W and 0.13W
    // while the half span changes between about 0.34H and 0.47H. Together they read as a wing beat
    // from above.
    double flap = std::sin(ph);
    double span = H * 0.47 * (0.86 + 0.14 * std::cos(ph));
    double tipX = W * (0.08 + 0.05 * flap);
    double ow = std::max(1.2, H * 0.02);
    // Tail whip.
    std::vector<Pt> tail;
    for (int i = 0; i <= 20; ++i) {
        double k = i / 20.0;
        // The factor k holds the root still and lets the end swing by up to 0.05H. Subtracting k *
        // 5 delays the motion along the tail, so the wave runs towards its end.
        tail.push_back({W * 0.2 + k * W * 0.28, H * 0.05 * std::sin(ph * 1 - k * 5) * k});
    }
    // Painted before the body, which reaches to 0.22W and so covers the tail's root at 0.2W.
    taper(cr, tail, H * 0.025, 0.6);
    setColor(cr, f.colTop.darker(0.2));
    cairo_fill(cr);
    // Wings and body as one smooth shape.
    std::vector<Pt> p = {{-W * 0.42, 0},
                         {-W * 0.36, -H * 0.1},
                         {-W * 0.12, -span * 0.55},
                         {tipX, -span},
                         {W * 0.12, -span * 0.6},
                         {W * 0.22, -H * 0.08},
                         {W * 0.22, H * 0.08},
                         {W * 0.12, span * 0.6},
                         {tipX, span},
                         {-W * 0.12, span * 0.55},
                         {-W * 0.36, H * 0.1}};
    // The points go once round from the nose, with the two sides mirrored in y, so both wings beat
    // alike.
    smoothClosed(cr, p);
    setRadial(cr, -W * 0.05, 0, H * 0.05, H * 0.55,
              {{0, f.colTop.lighter(0.25)}, {0.6, f.colTop}, {1, f.colTop.darker(0.3)}});
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    // The seed depends on the kind alone, so the spots do not flicker between frames. Their y
    // range follows span, which makes them move in and out with the wings.
    Rng rng(uint32_t(f.kind) * 31);
    for (int i = 0; i < 14; ++i) {
        double x = rng.uniform(-W * 0.2, W * 0.15), y = rng.uniform(-span * 0.8, span * 0.8);
        cairo_new_path(cr);
        cairo_arc(cr, x, y, rng.uniform(1.5, 3.5) * H / 100, 0, 2 * kPi);
        setColor(cr, f.colAccent.alpha(0.7));
        cairo_fill(cr);
    }
    // Spine ridge.
    cairo_move_to(cr, -W * 0.35, 0);
    cairo_line_to(cr, W * 0.2, 0);
    setColor(cr, f.colTop.lighter(0.4).alpha(0.5));
    cairo_set_line_width(cr, H * 0.05);
    cairo_stroke(cr);
    cairo_restore(cr);
    outline(cr, f.colOutline, ow);
    // Head fins.
    for (int s = -1; s <= 1; s += 2) {
        // Multiplying y by s mirrors the fin and its eye to the other side of the head.
        cairo_move_to(cr, -W * 0.37, s * H * 0.06);
        cairo_curve_to(cr, -W * 0.46, s * H * 0.06, -W * 0.48, s * H * 0.13, -W * 0.44, s * H * 0.16);
        cairo_curve_to(cr, -W * 0.42, s * H * 0.12, -W * 0.38, s * H * 0.1, -W * 0.33, s * H * 0.1);
        setColor(cr, f.colTop.darker(0.1));
        cairo_fill_preserve(cr);
        outline(cr, f.colOutline, ow * 0.8);
        eye(cr, -W * 0.33, s * H * 0.085, H * 0.035);
    }
}

void chest(cairo_t* cr, const FishSpec& f, double ph, double W, double H) {
    double ow = std::max(1.2, H * 0.025);
    // The box spans x from -0.42W to 0.18W, and the tail takes it on to 0.40W. In y it runs from
    // -0.12H to 0.40H, which leaves the upper part for lid, glow and coins.
    double bw = W * 0.6, bh = H * 0.52, bx = -W * 0.42, by = -H * 0.12;
    // Tail and side fins.
    double sw = std::sin(ph);
    // The tail starts 2 units inside the box, and the box is painted afterwards, so no gap shows
    // at the joint. Only the two outer tips move with sw; the notch between them stays put.
    std::vector<Pt> tail = {{bx + bw - 2, by + bh * 0.35},
                            {bx + bw + W * 0.22, by + bh * 0.05 + sw * H * 0.08},
                            {bx + bw + W * 0.16, by + bh * 0.5},
                            {bx + bw + W * 0.22, by + bh * 0.95 + sw * H * 0.08},
                            {bx + bw - 2, by + bh * 0.65}};
    cairo_move_to(cr, tail[0].first, tail[0].second);
    for (auto& q : tail) cairo_line_to(cr, q.first, q.second);
    cairo_close_path(cr);
    setLinear(cr, bx + bw, 0, bx + bw + W * 0.22, 0, {{0, f.colFin}, {1, f.colFin.lighter(0.4)}});
    cairo_fill_preserve(cr);
    outline(cr, f.colOutline, ow);
    // Box.
    roundRect(cr, bx, by, bw, bh, H * 0.06);
    setLinear(cr, 0, by, 0, by + bh, {{0, f.colTop.lighter(0.15)}, {1, f.colTop.darker(0.25)}});
    cairo_fill_preserve(cr);
    outline(cr, f.colOutline, ow);
    // Planks and gold bands.
    setColor(cr, f.colTop.darker(0.35).alpha(0.6));
    cairo_set_line_width(cr, ow * 0.6);
    for (int i = 1; i < 3; ++i) {
        cairo_move_to(cr, bx + 3, by + bh * i / 3.0);
        cairo_line_to(cr, bx + bw - 3, by + bh * i / 3.0);
    }
    cairo_stroke(cr);
    // Each band is centred at 15 or 85 percent of the box width, and its gradient is set anew so
    // that the bright middle falls on that band.
    for (double k : {0.15, 0.85}) {
        cairo_rectangle(cr, bx + bw * k - W * 0.03, by, W * 0.06, bh);
        setLinear(cr, bx + bw * k - W * 0.03, 0, bx + bw * k + W * 0.03, 0,
                  {{0, f.colAccent.darker(0.2)}, {0.5, f.colAccent.lighter(0.4)}, {1, f.colAccent.darker(0.2)}});
        cairo_fill_preserve(cr);
        outline(cr, f.colOutline, ow * 0.6);
    }
    // Lid, lifting a little with the beat, and the glow inside.
    double lift = 0.1 + 0.06 * (1 + sw);
    cairo_save(cr);
    cairo_translate(cr, bx + bw, by);
    cairo_rotate(cr, lift);
    double lh = H * 0.22;
    cairo_new_path(cr);
    cairo_move_to(cr, -bw, 0);
    cairo_curve_to(cr, -bw, -lh * 1.3, 0, -lh * 1.3, 0, 0);
    cairo_close_path(cr);
    cairo_restore(cr);
    cairo_save(cr);
    setRadial(cr, bx + bw * 0.5, by, 0, bw * 0.6, {{0, Rgba::hex("#fff7b0", 0.95)}, {1, Rgba::hex("#ffd000", 0)}});
    cairo_arc(cr, bx + bw * 0.5, by - lh * 0.2, bw * 0.55, kPi, 2 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
    // The coins stand at 0.3, 0.5 and 0.7 of the box width, the middle one 0.05H higher. They come
    // before the lid, which covers them where they overlap.
    for (int i = 0; i < 3; ++i)
        coin(cr, bx + bw * (0.3 + 0.2 * i), by - H * 0.02 - (i == 1 ? H * 0.05 : 0), H * 0.06, 0.9);
    cairo_save(cr);
    cairo_translate(cr, bx + bw, by);
    cairo_rotate(cr, -lift * 2.2);
    cairo_new_path(cr);
    cairo_move_to(cr, -bw, 0);
    cairo_curve_to(cr, -bw, -lh * 1.3, 0, -lh * 1.3, 0, 0);
    cairo_close_path(cr);
    setLinear(cr, 0, -lh, 0, 0, {{0, f.colTop.lighter(0.3)}, {1, f.colTop}});
    cairo_fill_preserve(cr);
    outline(cr, f.colOutline, ow);
    cairo_restore(cr);
    // Lock and eyes.
    roundRect(cr, bx + bw * 0.42, by + bh * 0.12, bw * 0.16, bh * 0.3, 2);
    setColor(cr, f.colAccent);
    cairo_fill_preserve(cr);
    outline(cr, f.colOutline, ow * 0.7);
    eye(cr, bx + bw * 0.2, by + bh * 0.55, H * 0.075);
    eye(cr, bx + bw * 0.42, by + bh * 0.6, H * 0.06);
    // Little fins paddling under the box.
    for (int i = 0; i < 2; ++i) {
        double x = bx + bw * (0.3 + 0.4 * i), y = by + bh;
        // The paddle angle swings between 0.1 and 0.9 radians, twice per cycle because of ph * 2.
        // The two fins are 2 radians apart, so they do not beat together. Only the tip depends on
        // the angle; the base stays on the box.
        double a = 0.5 + 0.4 * std::sin(ph * 2 + i * 2);
        cairo_move_to(cr, x, y - 2);
        cairo_line_to(cr, x - std::cos(a) * H * 0.18, y + std::sin(a) * H * 0.2);
        cairo_line_to(cr, x + W * 0.08, y - 2);
        cairo_close_path(cr);
        setColor(cr, f.colFin);
        cairo_fill_preserve(cr);
        outline(cr, f.colOutline, ow * 0.7);
    }
}

void crab(cairo_t* cr, const FishSpec& f, double ph, double W, double H) {
    double ow = std::max(1.5, H * 0.018);
    // Half sizes of the shell. Legs, claws and eyes are placed from them, so changing either moves
    // the limbs along with the body.
    double rx = W * 0.22, ry = H * 0.3;
    // Legs, four a side, stepping in turn.
    for (int s = -1; s <= 1; s += 2)
        for (int i = 0; i < 4; ++i) {
            double bx = -rx * 0.2 + i * rx * 0.35, by = s * ry * 0.8;
            // Neighbouring legs are 1.6 radians apart, about a quarter cycle, and the far side is
            // shifted by half a cycle: when a leg moves forward, its opposite moves back. The root
            // stays fixed, the knee moves by step and the foot by 1.5 times that.
            double step = std::sin(ph + i * 1.6 + (s > 0 ? kPi : 0)) * W * 0.03;
            std::vector<Pt> leg = {{bx, by},
                                   {bx + rx * 0.3 + step, s * (ry + H * 0.12)},
                                   {bx + rx * 0.55 + step * 1.5, s * (ry + H * 0.2)}};
            taper(cr, leg, H * 0.035, H * 0.012);
            setColor(cr, f.colTop.darker(0.1));
            cairo_fill_preserve(cr);
            outline(cr, f.colOutline, ow);
        }
    // Claws reaching forward, pincers opening and closing.
    for (int s = -1; s <= 1; s += 2) {
        // Runs between 0.05 and 0.45 radians. The offset of 0.8 on one side keeps the two claws
        // from moving in step.
        double open = 0.25 + 0.2 * std::sin(ph + (s > 0 ? 0.8 : 0));
        std::vector<Pt> arm = {{-rx * 0.5, s * ry * 0.6}, {-rx * 1.1, s * ry * 0.95}, {-rx * 1.45, s * ry * 0.7}};
        taper(cr, arm, H * 0.05, H * 0.04);
        setColor(cr, f.colTop);
        cairo_fill_preserve(cr);
        outline(cr, f.colOutline, ow);
        double cx = -rx * 1.55, cy = s * ry * 0.62;
        for (int j = -1; j <= 1; j += 2) {
            cairo_save(cr);
            // The origin moves to the claw's hinge, so that the rotation turns the pincer about
            // its root and not about the crab's centre.
            cairo_translate(cr, cx + rx * 0.1, cy);
            cairo_rotate(cr, j * open * s);
            cairo_new_path(cr);
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, -rx * 0.1, j * H * 0.1, -rx * 0.5, j * H * 0.08, -rx * 0.6, j * H * 0.005);
            cairo_curve_to(cr, -rx * 0.4, j * H * 0.03, -rx * 0.15, j * H * 0.02, 0, 0);
            setLinear(cr, -rx * 0.6, 0, 0, 0, {{0, f.colAccent}, {1, f.colTop}});
            cairo_fill_preserve(cr);
            outline(cr, f.colOutline, ow);
            cairo_restore(cr);
        }
    }
    // Shell.
    std::vector<Pt> shell;
    for (int i = 0; i < 24; ++i) {
        double a = 2 * kPi * i / 24;
        // Six shallow bulges go round the rim. With 24 points there are four to a bulge, giving
        // the factors 1.06, 1, 0.94 and 1, which smoothClosed rounds off.
        double bump = 1 + 0.06 * std::cos(a * 6);
        shell.push_back({rx * std::cos(a) * bump, ry * std::sin(a) * bump});
    }
    smoothClosed(cr, shell);
    setRadial(cr, -rx * 0.2, -ry * 0.2, ry * 0.1, ry * 1.2,
              {{0, f.colTop.lighter(0.35)}, {0.6, f.colTop}, {1, f.colTop.darker(0.3)}});
    cairo_fill_preserve(cr);
    outline(cr, f.colOutline, ow * 1.3);
    // Seeded by kind, so the spots keep their places from frame to frame. There is no clip here;
    // the limit of 0.7 on r is what keeps their centres well within the shell.
    Rng rng(uint32_t(f.kind));
    for (int i = 0; i < 9; ++i) {
        double a = rng.uniform(0, 2 * kPi), r = rng.uniform(0.1, 0.7);
        cairo_new_path(cr);
        cairo_arc(cr, rx * r * std::cos(a), ry * r * std::sin(a), H * rng.uniform(0.015, 0.03), 0, 2 * kPi);
        setColor(cr, f.colAccent.alpha(0.6));
        cairo_fill(cr);
    }
    // Eyes on stalks at the front.
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, -rx * 0.8, s * ry * 0.25);
        cairo_line_to(cr, -rx * 1.05, s * ry * 0.32);
        // The stalk is an open line, so it is only stroked. The eye comes after it and covers its
        // outer end.
        outline(cr, f.colOutline, ow * 1.5);
        eye(cr, -rx * 1.08, s * ry * 0.33, H * 0.045);
    }
}

void octopus(cairo_t* cr, const FishSpec& f, double ph, double W, double H) {
    double ow = std::max(1.2, H * 0.02);
    // Eight arms trailing behind the mantle, each waving on its own beat.
    for (int i = 0; i < 8; ++i) {
        // Spreads the arms evenly from -1 to 1. With eight arms none lies on the centre line; the
        // inner two are at about -0.14 and 0.14.
        double side = (i - 3.5) / 3.5;
        std::vector<Pt> arm;
        for (int k = 0; k <= 24; ++k) {
            double t = k / 24.0;
            double x = W * 0.02 + t * W * 0.44;
            // The arms fan out from 0.14H at the root to 0.40H at the tip for the outermost pair.
            // The wave grows with t, so the roots hold still, and adding i sets neighbours 1
            // radian apart. At most a tip reaches 0.40H + 0.07H = 0.47H, which stays inside the
            // half height.
            double y = side * H * (0.14 + 0.26 * t) + H * 0.07 * t * std::sin(ph - t * 5 + i);
            arm.push_back({x, y});
        }
        taper(cr, arm, H * 0.055, 0.8);
        setLinear(cr, 0, 0, W * 0.46, 0, {{0, f.colTop}, {1, f.colTop.lighter(0.25)}});
        cairo_fill_preserve(cr);
        outline(cr, f.colOutline, ow * 0.8);
        // Suckers.
        for (int k = 4; k < 22; k += 4) {
            cairo_new_path(cr);
            // Suckers sit on points 4, 8, 12, 16 and 20 of the arm's own centre line, so they
            // follow its wave.
            cairo_arc(cr, arm[size_t(k)].first, arm[size_t(k)].second, H * 0.012, 0, 2 * kPi);
            setColor(cr, f.colBelly.alpha(0.8));
            cairo_fill(cr);
        }
    }
    // Mantle, pulsing.
    double pulse = 1 + 0.05 * std::sin(ph);
    // The length is multiplied and the width divided by the same factor, so the area stays
    // constant: at 1.05 the half length is 0.273W and the half width about 0.248H.
    ellipsePath(cr, -W * 0.17, 0, W * 0.26 * pulse, H * 0.26 / pulse);
    setRadial(cr, -W * 0.25, -H * 0.05, H * 0.02, W * 0.3,
              {{0, f.colTop.lighter(0.35)}, {0.6, f.colTop}, {1, f.colTop.darker(0.3)}});
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    Rng rng(uint32_t(f.kind) * 13);
    for (int i = 0; i < 12; ++i) {
        cairo_new_path(cr);
        cairo_arc(cr, rng.uniform(-W * 0.4, 0), rng.uniform(-H * 0.2, H * 0.2), H * rng.uniform(0.015, 0.035), 0,
                  2 * kPi);
        setColor(cr, f.colAccent.alpha(0.7));
        cairo_fill(cr);
    }
    cairo_restore(cr);
    outline(cr, f.colOutline, ow * 1.2);
    eye(cr, -W * 0.06, -H * 0.13, H * 0.06);
    eye(cr, -W * 0.06, H * 0.13, H * 0.06);
}

void dragon(cairo_t* cr, const FishSpec& f, double ph, double W, double H) {
    double ow = std::max(1.0, H * 0.02);
    // The body winds sideways like a serpent seen from above.
    auto centre = [&](double t) {
        // The sway grows from nothing at the head to its full 0.12H at t = 0.4, so the head stays
        // at (-0.36W, 0) in all frames. Subtracting t * 6 puts nearly one full wave on the body
        // and sends it towards the tail.
        return Pt{-W * 0.36 + t * W * 0.8, H * 0.12 * std::sin(ph - t * 6) * std::min(1.0, t * 2.5)};
    };
    std::vector<Pt> line;
    // These 41 points serve twice: as the centre line of the body and as the places of the scales.
    for (int k = 0; k <= 40; ++k) line.push_back(centre(k / 40.0));
    // Side fins along the body.
    for (int i = 0; i < 3; ++i) {
        // Fins grow at t = 0.2, 0.42 and 0.64 and take their position from centre, so they ride on
        // the winding body. The body is painted over them and hides their roots.
        double t = 0.2 + i * 0.22;
        Pt c = centre(t);
        for (int s = -1; s <= 1; s += 2) {
            // Stretches the fins between 0.5 and 1.1 of their reach, twice per cycle, with 1
            // radian between one pair and the next.
            double flap = 0.8 + 0.3 * std::sin(ph * 2 + i);
            cairo_move_to(cr, c.first - W * 0.03, c.second);
            cairo_curve_to(cr, c.first, c.second + s * H * 0.3 * flap, c.first + W * 0.08,
                           c.second + s * H * 0.32 * flap, c.first + W * 0.09, c.second + s * H * 0.05);
            cairo_close_path(cr);
            setColor(cr, f.colFin.alpha(0.9));
            cairo_fill_preserve(cr);
            outline(cr, f.colOutline, ow * 0.8);
        }
    }
    taper(cr, line, H * 0.13, H * 0.02);
    // The gradient runs across the picture's y axis and does not bend with the body, so the parts
    // that sway furthest out look darker.
    setLinear(cr, 0, -H * 0.15, 0, H * 0.15,
              {{0, f.colTop.darker(0.1)}, {0.5, f.colTop.lighter(0.25)}, {1, f.colTop.darker(0.1)}});
    cairo_fill_preserve(cr);
    outline(cr, f.colOutline, ow);
    // Scales down the back.
    for (int k = 4; k < 38; k += 3) {
        Pt c = line[size_t(k)];
        cairo_new_path(cr);
        // The scales shrink towards the tail with the body: the radius falls from about 0.037H at
        // k = 4 to about 0.010H at k = 37.
        cairo_arc(cr, c.first, c.second, H * 0.04 * (1 - k / 50.0), 0, 2 * kPi);
        setColor(cr, f.colAccent.alpha(0.85));
        cairo_fill(cr);
    }
    // Head with horns and whiskers.
    Pt hc = centre(0);
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, hc.first + W * 0.04, hc.second + s * H * 0.08);
        cairo_line_to(cr, hc.first + W * 0.14, hc.second + s * H * 0.2);
        cairo_line_to(cr, hc.first + W * 0.07, hc.second + s * H * 0.06);
        setColor(cr, f.colAccent);
        cairo_fill_preserve(cr);
        outline(cr, f.colOutline, ow * 0.8);
        cairo_move_to(cr, hc.first - W * 0.08, hc.second + s * H * 0.04);
        // Both ends of the whisker are fixed and only a control point moves. Its sine term is not
        // multiplied by s, so both whiskers sway to the same side.
        cairo_curve_to(cr, hc.first - W * 0.1, hc.second + s * H * 0.25, hc.first + W * 0.02,
                       hc.second + s * H * 0.3 + H * 0.05 * std::sin(ph), hc.first + W * 0.05,
                       hc.second + s * H * 0.38);
        outline(cr, f.colFin.lighter(0.2), ow * 1.2);
    }
    // The head is painted after the horns and whiskers so that it covers their roots.
    ellipsePath(cr, hc.first - W * 0.03, hc.second, W * 0.09, H * 0.12);
    setRadial(cr, hc.first - W * 0.05, hc.second, 1, W * 0.1, {{0, f.colTop.lighter(0.4)}, {1, f.colTop}});
    cairo_fill_preserve(cr);
    outline(cr, f.colOutline, ow);
    eye(cr, hc.first - W * 0.03, hc.second - H * 0.07, H * 0.04);
    eye(cr, hc.first - W * 0.03, hc.second + H * 0.07, H * 0.04);
}

void turtle(cairo_t* cr, const FishSpec& f, double ph, double W, double H) {
    double ow = std::max(1.0, H * 0.02);
    double rx = W * 0.3, ry = H * 0.3;
    // Flippers: the front pair rows, the back pair steers.
    for (int s = -1; s <= 1; s += 2) {
        // The front flippers turn between 0 and 1 radian. Multiplying the angle by s mirrors it,
        // so both sides row together.
        double a = 0.5 * std::sin(ph);
        cairo_save(cr);
        cairo_translate(cr, -rx * 0.45, s * ry * 0.8);
        cairo_rotate(cr, s * (0.5 + a));
        // The ellipse lies away from the new origin, so the rotation swings the whole flipper from
        // its shoulder.
        ellipsePath(cr, rx * 0.25, s * ry * 0.55, rx * 0.22, ry * 0.65);
        setLinear(cr, 0, 0, 0, s * ry, {{0, f.colBelly}, {1, f.colBelly.darker(0.2)}});
        cairo_fill_preserve(cr);
        outline(cr, f.colOutline, ow);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, rx * 0.6, s * ry * 0.7);
        // The back pair swings half as far, around -0.4 radians, and runs 1 radian ahead of the
        // front pair.
        cairo_rotate(cr, s * (-0.4 + 0.25 * std::sin(ph + 1)));
        ellipsePath(cr, rx * 0.15, s * ry * 0.25, rx * 0.12, ry * 0.3);
        setColor(cr, f.colBelly.darker(0.1));
        cairo_fill_preserve(cr);
        outline(cr, f.colOutline, ow);
        cairo_restore(cr);
    }
    // Head and tail.
    ellipsePath(cr, -rx * 1.12, H * 0.02 * std::sin(ph * 0.5), rx * 0.28, ry * 0.32);
    setColor(cr, f.colBelly);
    cairo_fill_preserve(cr);
    outline(cr, f.colOutline, ow);
    eye(cr, -rx * 1.18, -ry * 0.16, H * 0.035);
    eye(cr, -rx * 1.18, ry * 0.16, H * 0.035);
    cairo_move_to(cr, rx * 0.95, -ry * 0.1);
    cairo_line_to(cr, rx * 1.25, 0);
    cairo_line_to(cr, rx * 0.95, ry * 0.1);
    setColor(cr, f.colBelly.darker(0.1));
    cairo_fill(cr);
    // Shell with its plates.
    ellipsePath(cr, 0, 0, rx, ry);
    // The shell comes after the flippers, head and tail, and hides their inner ends.
    setRadial(cr, -rx * 0.2, 0, ry * 0.1, rx * 1.1,
              {{0, f.colTop.lighter(0.3)}, {0.7, f.colTop}, {1, f.colTop.darker(0.3)}});
    cairo_fill_preserve(cr);
    outline(cr, f.colOutline, ow * 1.3);
    setColor(cr, f.colAccent.alpha(0.85));
    cairo_set_line_width(cr, ow * 1.1);
    for (int i = -1; i <= 1; ++i) {
        double cx = i * rx * 0.5;
        std::vector<Pt> hex;
        for (int k = 0; k < 6; ++k) {
            // Starting at 30 degrees puts a corner at 90 degrees, at (cx, 0.34ry), exactly where
            // the seams below begin. The plates are about 0.42rx wide and 0.5rx apart, so a narrow
            // gap stays between them.
            double a = kPi / 6 + k * kPi / 3;
            hex.push_back({cx + rx * 0.24 * std::cos(a), ry * 0.34 * std::sin(a)});
        }
        cairo_new_sub_path(cr);
        // Both cairo calls have the same signature, so the index can choose: move to the first
        // corner, draw a line to the others.
        for (size_t k = 0; k < hex.size(); ++k) (k ? cairo_line_to : cairo_move_to)(cr, hex[k].first, hex[k].second);
        cairo_close_path(cr);
    }
    cairo_stroke(cr);
    for (int s = -1; s <= 1; s += 2)
        for (int i = -1; i <= 1; ++i) {
            // Six seams lead outward from the upper and lower plate corners, leaning slightly away
            // from the middle.
            cairo_move_to(cr, i * rx * 0.5, s * ry * 0.34);
            cairo_line_to(cr, i * rx * 0.55, s * ry * 0.9);
        }
    cairo_stroke(cr);
}

} // namespace

// Returns a picture in the size that canvas() gives. A style that matches none of the six names
// raises no error and gets no creature painted.
Image paintCreature(const FishSpec& f, int frame, bool bellyUp) {
    Image img = f.canvas();
    Pen cr(img);
    f.enterFrame(cr);
    // The painters measure from the centre of the creature. The flip below relies on this too:
    // mirrored about any other line, the drawing would shift off its place.
    cairo_translate(cr, f.width / 2.0, f.height / 2.0);
    // Mirrors y only, so the head still points the same way.
    if (bellyUp) cairo_scale(cr, 1, -1);
    // With 8 frames, frame 2 gives a quarter cycle. The full circle would fall on frame 8, one
    // past the last, so the first pose is not shown twice in a loop. The lower limit of 1 avoids
    // dividing by zero.
    double ph = 2 * kPi * frame / std::max(1, f.frames);
    double W = f.width, H = f.height;
    if (f.style == "manta")
        manta(cr, f, ph, W, H);
    else if (f.style == "chest")
        chest(cr, f, ph, W, H);
    else if (f.style == "crab")
        crab(cr, f, ph, W, H);
    else if (f.style == "octopus")
        octopus(cr, f, ph, W, H);
    else if (f.style == "dragon")
        dragon(cr, f, ph, W, H);
    else if (f.style == "turtle")
        turtle(cr, f, ph, W, H);
    return img;
}

} // namespace contentgen::art
