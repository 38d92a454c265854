// The parametric fish painter. A fish is laid out in body coordinates
// (t along the body: 0 nose, 1 peduncle, 1 + tail length at the tail tip;
// v across it in pixels, positive towards the belly) and every outline is
// a dense polyline in those coordinates. A spine bent by a travelling wave
// maps them to the picture, so body, fins, stripes and tail all follow the
// same tail beat and the frames of a kind loop seamlessly.
#include "art/Fish.h"
#include "art/Creatures.h"
#include "defs/FishKinds.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace contentgen::art {

bool FishSpec::has(const std::string& e) const { return std::find(extras.begin(), extras.end(), e) != extras.end(); }

// The frame width less a margin on both sides is shared by sword, body and tail, so this is the
// pixel length of one unit of t. With width 200, tail 0.3 and no sword the margin is 7 and the
// body gets (200 - 14) / 1.3 = about 143 pixels. noseX repeats the margin formula, so the two must
// change together.
double FishSpec::bodyLength() const {
    double m = std::max(2.0, width * 0.035);
    return (width - 2 * m) / (1 + tailLength + sword);
}

// Shifts the nose right by the sword's length, which puts the sword tip (t = -sword) exactly on
// the left margin.
double FishSpec::noseX() const {
    double m = std::max(2.0, width * 0.035);
    return m + sword * bodyLength();
}

// Distance from the centre line to the back or the belly, in pixels. The sine bulge peaks where
// u^shapeA is 0.5: at u = 0.5 for shapeA 1, near 0.4 for 0.75. The u^6 weight hardly counts at mid
// body (0.016 at u = 0.5) but is 1 at u = 1, so the result there is exactly peduncle * height,
// where the tail joins. Values of u outside 0..1 give the end values.
double FishSpec::halfHeight(double u, bool upper) const {
    u = std::clamp(u, 0.0, 1.0);
    double h0 = (upper ? top : bottom) * height;
    // The floor at 0 matters because pow of a negative number with a fractional exponent is NaN,
    // which would spread into the whole outline.
    double s = std::pow(std::max(0.0, std::sin(kPi * std::pow(u, shapeA))), shapeB);
    double w = std::pow(u, 6);
    return h0 * s * (1 - w) + peduncle * height * w;
}

// ---- loading ------------------------------------------------------------------

namespace {

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

// The default stands in for a missing word, not for a bad one: text that strtod cannot read comes
// back as 0.
double d(const std::vector<std::string>& w, size_t i, double def = 0) {
    return i < w.size() ? std::strtod(w[i].c_str(), nullptr) : def;
}

// Reads "from to height [shape]". Without the fourth word the fin keeps FinSpec's own shape, and a
// shape finTV does not recognise is drawn as its triangular fin.
FinSpec fin(const std::vector<std::string>& w) {
    FinSpec f;
    f.from = d(w, 0);
    f.to = d(w, 1);
    f.height = d(w, 2);
    if (w.size() > 3) f.shape = w[3];
    return f;
}

} // namespace

// A file that cannot be opened gives an empty book and a message on stderr. A bad line is reported
// with its number and skipped, so one typo does not lose the rest of the book.
std::map<int, FishSpec> loadFishBook(const std::string& path) {
    std::map<int, FishSpec> book;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "contentgen: cannot read %s\n", path.c_str());
        return book;
    }
    // Points into the map while more kinds are being added. That works because std::map never
    // moves its elements on insertion; a vector or an unordered container with open addressing
    // would leave it dangling.
    FishSpec* cur = nullptr;
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        // '#' followed by a blank (or alone, or first on the line) starts a
        // comment; "#rrggbb" is a colour.
        for (size_t h = 0; (h = line.find('#', h)) != std::string::npos; ++h) {
            // In "colors = top #4fd2ff # sea" the first '#' is followed by '4' and stays, and the
            // second is followed by a blank and cuts the line there. The length test has to come
            // before the look at line[h + 1].
            bool first = line.find_first_not_of(" \t") == h;
            if (first || h + 1 >= line.size() || line[h + 1] == ' ' || line[h + 1] == '\t') {
                line.erase(h);
                break;
            }
        }
        auto w = words(line);
        if (w.empty()) continue;
        // "[kind 12]" splits into "[kind" and "12]", and atoi stops at the bracket. A "[kind" with
        // nothing after it falls through to the check below and is reported.
        if (w[0] == "[kind" && w.size() >= 2) {
            int k = std::atoi(w[1].c_str());
            // A second section for the same kind finds the existing entry and resets it, so
            // nothing of the earlier section survives.
            cur = &book[k];
            *cur = FishSpec{};
            cur->kind = k;
            continue;
        }
        // The "=" needs blanks around it: "speed=60" is a single word and gets reported. Passing
        // this test also guarantees that v below has at least one word, which the v[0] reads rely
        // on.
        if (!cur || w.size() < 3 || w[1] != "=") {
            std::fprintf(stderr, "contentgen: %s:%d: not understood, skipped\n", path.c_str(), lineNo);
            continue;
        }
        std::string key = w[0];
        std::vector<std::string> v(w.begin() + 2, w.end());
        FishSpec& f = *cur;
        if (key == "name") {
            // Joins the words with single blanks, so runs of blanks inside a name collapse.
            f.name.clear();
            for (auto& x : v) f.name += (f.name.empty() ? "" : " ") + x;
        } else if (key == "style")
            f.style = v[0];
        else if (key == "frame") {
            f.width = int(d(v, 0));
            f.height = int(d(v, 1));
        } else if (key == "frames")
            f.frames = std::max(1, int(d(v, 0)));
        else if (key == "delay")
            f.delay = d(v, 0);
        else if (key == "speed")
            f.speed = d(v, 0);
        else if (key == "shoal") {
            f.offsetX = d(v, 0);
            f.offsetY = d(v, 1);
        } else if (key == "body") {
            // Both heights are fractions of the frame height, measured from the centre line. "body
            // = 0.3 0.28" alone is enough: shapeA, shapeB and peduncle then become 0.75, 0.8 and
            // 0.12.
            f.top = d(v, 0);
            f.bottom = d(v, 1);
            f.shapeA = d(v, 2, 0.75);
            f.shapeB = d(v, 3, 0.8);
            f.peduncle = d(v, 4, 0.12);
        } else if (key == "tail") {
            f.tail = v[0];
            f.tailLength = d(v, 1, 0.3);
            f.tailSpread = d(v, 2, 0.4);
        } else if (key == "dorsal")
            f.dorsal = fin(v);
        else if (key == "anal")
            f.anal = fin(v);
        else if (key == "pelvic")
            f.pelvic = fin(v);
        else if (key == "pectoral") {
            f.pectoralAt = d(v, 0);
            f.pectoralLength = d(v, 1);
        } else if (key == "colors") {
            // Takes pairs of part name and colour. An odd word at the end is dropped, and a part
            // name not listed here is ignored without a message.
            for (size_t i = 0; i + 1 < v.size(); i += 2) {
                Rgba c = Rgba::hex(v[i + 1].c_str());
                if (v[i] == "top")
                    f.colTop = c;
                else if (v[i] == "belly")
                    f.colBelly = c;
                else if (v[i] == "fin")
                    f.colFin = c;
                else if (v[i] == "accent")
                    f.colAccent = c;
                else if (v[i] == "outline")
                    f.colOutline = c;
            }
        } else if (key == "pattern") {
            f.pattern = v[0];
            // Patterns named without a count get 0 here; drawPattern raises that to 1.
            f.patternCount = int(d(v, 1));
        } else if (key == "eye") {
            f.eyeAt = d(v, 0);
            f.eyeSize = d(v, 1);
        } else if (key == "swim")
            f.swim = d(v, 0);
        else if (key == "extras")
            f.extras = v;
        else if (key == "sword")
            f.sword = d(v, 0);
        else
            std::fprintf(stderr, "contentgen: %s:%d: unknown key %s\n", path.c_str(), lineNo, key.c_str());
    }
    // What the game also reads comes from its fish-kind table.
    for (auto& [k, f] : book) {
        const FishKind& row = fishkinds::get(k);
        f.cryFrames = row.cryFrames;
        f.scale = row.drawScale;
    }
    return book;
}

// ---- the bent body -------------------------------------------------------------

namespace {

using Pt = std::pair<double, double>;
using Poly = std::vector<Pt>;

// The bent centre line, sampled at N + 1 evenly spaced values of t from a little before the sword
// tip to a little past the tail tip. map() turns body coordinates into picture coordinates with
// it. It keeps a reference to the spec, so the spec must outlive it.
struct Spine {
    const FishSpec& f;
    double L, x0, cy, t0 = 0.32, tMin, tMax;
    static constexpr int N = 240;
    std::vector<double> px, py, ang;

    // Works in two passes: first the direction of the line at each sample, then the positions,
    // found by walking outwards from the sample near t0. phase is the point in the tail beat in
    // radians and amp the largest bend, also in radians.
    Spine(const FishSpec& spec, double phase, double amp) : f(spec) {
        L = f.bodyLength();
        x0 = f.noseX();
        cy = f.height / 2.0;
        // The extra 0.05 at both ends leaves room for outlines that reach slightly past the tips.
        // With no sword and a tail of 0.3 the samples cover -0.05 to 1.35.
        tMin = -f.sword - 0.05;
        tMax = 1 + f.tailLength + 0.05;
        px.resize(N + 1);
        py.resize(N + 1);
        ang.resize(N + 1);
        double dt = (tMax - tMin) / N;
        for (int i = 0; i <= N; ++i) {
            double t = tMin + i * dt;
            double a;
            if (t >= t0) {
                // s runs from 0 at t0 to 1 at the far end, and the power 1.5 lets the bend grow
                // from nothing, so the line has no kink where the head part begins. Subtracting
                // 2.2 * (t - t0) from the phase delays the beat further back, which makes the wave
                // travel towards the tail.
                double s = (t - t0) / (tMax - t0);
                a = amp * std::pow(s, 1.5) * std::sin(phase - 2.2 * (t - t0));
            } else {
                // The head swings a little against the tail.
                double s = std::min(1.0, (t0 - t) / t0);
                // At most 12% of the tail's swing, with the opposite sign. It is also 0 at t0, so
                // the two halves meet smoothly.
                a = -amp * 0.12 * s * std::sin(phase);
            }
            ang[i] = a;
        }
        // This sample is pinned to the same place in every frame, so the fish bends around it
        // instead of drifting up and down. With the range -0.05 to 1.35 it is sample 63.
        int i0 = int(std::round((t0 - tMin) / dt));
        px[i0] = x0 + t0 * L;
        py[i0] = cy;
        // Every step has the length L * dt and only its direction changes, so the body bends
        // without stretching. The mean of two neighbouring angles is used for the segment between
        // them.
        for (int i = i0 + 1; i <= N; ++i) {
            double a = (ang[i] + ang[i - 1]) / 2;
            px[i] = px[i - 1] + L * dt * std::cos(a);
            py[i] = py[i - 1] + L * dt * std::sin(a);
        }
        // The same walk towards the nose, hence the minus signs.
        for (int i = i0 - 1; i >= 0; --i) {
            double a = (ang[i] + ang[i + 1]) / 2;
            px[i] = px[i + 1] - L * dt * std::cos(a);
            py[i] = py[i + 1] - L * dt * std::sin(a);
        }
    }

    // Finds the point on the spine by interpolation, then moves v pixels along the normal (-sin a,
    // cos a). On a straight spine that simply adds v to y, and y grows downwards, so positive v
    // goes to the belly.
    Pt map(double t, double v) const {
        double fi = (t - tMin) / (tMax - tMin) * N;
        // Staying just under N keeps i + 1 inside the arrays. A t beyond the sampled range lands
        // on the end of the spine instead of running on.
        fi = std::clamp(fi, 0.0, double(N) - 1e-6);
        int i = int(fi);
        double k = fi - i;
        double x = px[i] + (px[i + 1] - px[i]) * k;
        double y = py[i] + (py[i + 1] - py[i]) * k;
        double a = ang[i] + (ang[i + 1] - ang[i]) * k;
        return {x - v * std::sin(a), y + v * std::cos(a)};
    }

    // Takes the sample at or before t without interpolating, which is close enough for turning a
    // crown or a fin. As it reads one sample, the index may reach N itself.
    double angleAt(double t) const {
        double fi = std::clamp((t - tMin) / (tMax - tMin) * N, 0.0, double(N));
        return ang[size_t(fi)];
    }
};

// Adds a closed outline to whatever path is already there. paintGenericFish uses this to fill body
// and tail as one shape; elsewhere the previous path must have been consumed or cleared first.
void polyPath(cairo_t* cr, const Poly& p) {
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < p.size(); ++i) {
        if (i == 0)
            cairo_move_to(cr, p[i].first, p[i].second);
        else
            cairo_line_to(cr, p[i].first, p[i].second);
    }
    cairo_close_path(cr);
}

// Bends the corner points only, and the edges between them stay straight. An outline therefore
// needs enough points along t and v to follow the curve.
Poly mapPoly(const Spine& s, const Poly& tv) {
    Poly out;
    out.reserve(tv.size());
    for (auto& [t, v] : tv) out.push_back(s.map(t, v));
    return out;
}

// The body outline in (t, v): along the back from nose to peduncle, then
// along the belly back to the nose.
Poly bodyTV(const FishSpec& f) {
    Poly p;
    const int n = 48;
    // Negative v is the back. At u = 1 the two passes end peduncle * height above and below the
    // centre line, so the body has a blunt end that the tail overlaps.
    for (int i = 0; i <= n; ++i) {
        double u = double(i) / n;
        p.push_back({u, -f.halfHeight(u, true)});
    }
    for (int i = n; i >= 0; --i) {
        double u = double(i) / n;
        p.push_back({u, f.halfHeight(u, false)});
    }
    return p;
}

// A point on the quadratic Bezier curve from a to b with control point c: k = 0 gives a, k = 1
// gives b.
Pt quad(Pt a, Pt c, Pt b, double k) {
    double u = 1 - k;
    return {u * u * a.first + 2 * u * k * c.first + k * k * b.first,
            u * u * a.second + 2 * u * k * c.second + k * k * b.second};
}

// Starts at i = 1 and so leaves out a, which the caller must already have as the last point.
// Chained curves then share their joints without doubling them.
void addCurve(Poly& p, Pt a, Pt c, Pt b, int n = 10) {
    for (int i = 1; i <= n; ++i) p.push_back(quad(a, c, b, double(i) / n));
}

// The tail begins at t = 0.97, inside the body and a little narrower than the peduncle, so the
// body painted over it hides the joint. Lengths are parts of T added to 1: for T = 0.3 the fork's
// tips are at 1.3 and its notch at 1.126. An unknown tail name gets the tapering shape of the last
// branch.
Poly tailTV(const FishSpec& f) {
    double T = f.tailLength, sp = f.tailSpread * f.height, pd = f.peduncle * f.height * 0.9;
    Poly p;
    Pt baseTop{0.97, -pd}, baseBot{0.97, pd};
    p.push_back(baseTop);
    if (f.tail == "fork") {
        Pt tipU{1 + T, -sp}, notch{1 + T * 0.42, 0}, tipL{1 + T, sp};
        addCurve(p, baseTop, {1 + T * 0.45, -sp * 0.55}, tipU);
        addCurve(p, tipU, {1 + T * 0.62, -sp * 0.35}, notch);
        addCurve(p, notch, {1 + T * 0.62, sp * 0.35}, tipL);
        addCurve(p, tipL, {1 + T * 0.45, sp * 0.55}, baseBot);
    } else if (f.tail == "moon") {
        // The notch lies further out than the fork's (0.55 of T against 0.42), and the outer
        // control points sit nearer the base, so the lobes spread at once into a crescent.
        Pt tipU{1 + T, -sp}, notch{1 + T * 0.55, 0}, tipL{1 + T, sp};
        addCurve(p, baseTop, {1 + T * 0.2, -sp * 0.6}, tipU);
        addCurve(p, tipU, {1 + T * 0.52, -sp * 0.25}, notch);
        addCurve(p, notch, {1 + T * 0.52, sp * 0.25}, tipL);
        addCurve(p, tipL, {1 + T * 0.2, sp * 0.6}, baseBot);
    } else if (f.tail == "round") {
        Pt a{1 + T * 0.35, -sp}, b{1 + T, 0}, c{1 + T * 0.35, sp};
        addCurve(p, baseTop, {1 + T * 0.05, -sp * 0.8}, a);
        addCurve(p, a, {1 + T * 0.95, -sp * 0.95}, b);
        addCurve(p, b, {1 + T * 0.95, sp * 0.95}, c);
        addCurve(p, c, {1 + T * 0.05, sp * 0.8}, baseBot);
    } else if (f.tail == "flow") {
        // A long veil that trails in soft lobes (carp, dragon fish).
        Pt tipU{1 + T, -sp}, mid{1 + T * 0.8, sp * 0.05}, tipL{1 + T * 0.95, sp * 1.05};
        // The lower lobe hangs slightly deeper and ends slightly earlier than the upper one, so
        // the veil is not symmetrical.
        addCurve(p, baseTop, {1 + T * 0.3, -sp * 0.9}, tipU);
        addCurve(p, tipU, {1 + T * 0.75, -sp * 0.3}, mid);
        addCurve(p, mid, {1 + T * 0.75, sp * 0.5}, tipL);
        addCurve(p, tipL, {1 + T * 0.3, sp * 0.9}, baseBot);
    } else { // "point": an eel's or a whale's tapering end
        Pt tip{1 + T, 0};
        addCurve(p, baseTop, {1 + T * 0.5, -sp * 0.7}, tip);
        addCurve(p, tip, {1 + T * 0.5, sp * 0.7}, baseBot);
    }
    return p;
}

// A fin standing on the back (upper) or the belly: base along the body edge,
// outer edge shaped by the fin's style.
Poly finTV(const FishSpec& f, const FinSpec& fn, bool upper, double phase) {
    Poly p;
    const int n = 28;
    double sg = upper ? -1 : 1;
    double hgt = fn.height * f.height;
    double span = fn.to - fn.from;
    for (int i = n; i >= 0; --i) { // base, tail end to head end, a little inside the body
        double u = fn.from + span * i / n;
        // The base lies 1.5 pixels inside the body edge so that the body, painted later, covers
        // the seam. The floor at 0 keeps it from crossing the centre line where the body is thin.
        p.push_back({u, sg * std::max(0.0, f.halfHeight(u, upper) - 1.5)});
    }
    for (int i = 0; i <= n; ++i) {
        double s = double(i) / n;
        // g is the fin's height at s as a part of its full height, and sweep leans the fin back by
        // that share of its base. A fin from 0.3 to 0.6 with sweep 0.25 has its highest point
        // pushed back by 0.075.
        double g, sweep = 0.25;
        if (fn.shape == "sail")
            g = std::pow(std::sin(kPi * s), 0.6);
        else if (fn.shape == "round")
            g = std::pow(std::sin(kPi * s), 0.4) * 0.8;
        else if (fn.shape == "spike") {
            // The cosine makes points at s = 0, 0.2, 0.4 and so on, with dips to 45% between them.
            // The second factor is the envelope, which reaches 0 at about s = 0.91.
            g = (0.45 + 0.55 * std::fabs(std::cos(kPi * s * 5))) *
                std::pow(std::sin(kPi * std::min(1.0, s * 1.1)), 0.5);
            sweep = 0.15;
        } else if (fn.shape == "long") {
            // Rises to s = 0.85, then falls linearly to 30% of the height. The factor is exactly 1
            // at 0.85, so there is no step, and the large sweep lets the tip trail almost a whole
            // base length behind.
            g = std::pow(s, 0.6) * (s < 0.85 ? 1.0 : (1 - s) / 0.15 * 0.7 + 0.3);
            sweep = 0.9;
        } else { // tri: rises fast, falls long
            // The peak is at s = 0.3. Halfway up (s = 0.15) and halfway down (s = 0.65) both give
            // 0.5, which the power 0.8 rounds out to about 0.57.
            g = s < 0.3 ? s / 0.3 : std::max(0.0, (1 - s) / 0.7);
            g = std::pow(g, 0.8);
        }
        // A ripple of 6% that runs along the fin. Adding a full turn to the phase changes nothing,
        // so it loops with the tail beat.
        double wave = 1 + 0.06 * std::sin(phase + s * 4);
        double u = fn.from + span * s + sweep * span * g;
        double base = f.halfHeight(std::min(u, 1.0), upper);
        // The sweep can carry the outer edge past the body's end; from there on it stands on the
        // peduncle's height.
        if (u > 1) base = f.peduncle * f.height;
        p.push_back({u, sg * (base + hgt * g * wave)});
    }
    return p;
}

// Expects points already mapped to the picture, unlike finTV, which returns body coordinates.
// Fins, tail and pectoral all go through here, and the path is empty again afterwards.
void fillFin(cairo_t* cr, const Poly& pts, const FishSpec& f, double ow, const Pt& root) {
    polyPath(cr, pts);
    double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
    for (auto& [x, y] : pts) {
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        miny = std::min(miny, y);
        maxy = std::max(maxy, y);
    }
    // The gradient reaches as far as the longer side of the fin's bounding box, so the colour
    // lightens from root to tip at whatever size the fin has.
    setRadial(cr, root.first, root.second, 1, std::max(maxx - minx, maxy - miny),
              {{0, f.colFin.alpha(0.95)}, {1, f.colFin.lighter(0.35).alpha(0.8)}});
    cairo_fill_preserve(cr);
    cairo_save(cr);
    // Keeps the rays inside the fin. The clip ends with the cairo_restore below.
    cairo_clip_preserve(cr);
    // Fin rays from the root outwards.
    setColor(cr, f.colFin.darker(0.35).alpha(0.45));
    cairo_set_line_width(cr, std::max(0.6, ow * 0.45));
    size_t half = pts.size() / 2;
    for (size_t i = half; i < pts.size(); i += 3) {
        cairo_move_to(cr, (root.first + pts[pts.size() - 1 - (i - half)].first) / 2,
                      (root.second + pts[pts.size() - 1 - (i - half)].second) / 2);
        cairo_line_to(cr, pts[i].first, pts[i].second);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    setColor(cr, f.colOutline.alpha(0.85));
    cairo_set_line_width(cr, ow * 0.8);
    cairo_stroke(cr);
}

void drawEye(cairo_t* cr, const Spine& s, const FishSpec& f, double ow) {
    double u = f.eyeAt;
    double up = f.halfHeight(u, true);
    Pt c = s.map(u, -up * 0.28);
    // eyeSize is the diameter as a part of the frame height: 0.1 of 100 pixels gives a radius of
    // 5. The floor of 2 keeps the eye visible on tiny fish.
    double r = std::max(2.0, f.eyeSize * f.height * 0.5);
    cairo_new_path(cr);
    cairo_arc(cr, c.first, c.second, r, 0, 2 * kPi);
    setColor(cr, {1, 1, 1, 1});
    cairo_fill_preserve(cr);
    setColor(cr, f.colOutline);
    cairo_set_line_width(cr, std::max(0.8, ow * 0.7));
    cairo_stroke(cr);
    // The pupil is shifted left, towards the nose, and the highlight further left and up. These
    // offsets are in picture directions and do not turn with the spine.
    cairo_arc(cr, c.first - r * 0.18, c.second + r * 0.05, r * 0.62, 0, 2 * kPi);
    setRadial(cr, c.first - r * 0.18, c.second, r * 0.1, r * 0.62,
              {{0, Rgba::hex("#000000")}, {0.6, Rgba::hex("#10213a")}, {1, Rgba::hex("#2d5d8a")}});
    cairo_fill(cr);
    cairo_arc(cr, c.first - r * 0.38, c.second - r * 0.22, r * 0.22, 0, 2 * kPi);
    setColor(cr, {1, 1, 1, 0.95});
    cairo_fill(cr);
}

// Bands, stripes and the saddle reach out to v = -H or H, far beyond the body, so the caller must
// have set a clip to the body outline.
void drawPattern(cairo_t* cr, const Spine& s, const FishSpec& f, double ow) {
    const double H = f.height;
    // Seeding from the kind on every call gives the same numbers in each frame, so spots stay put
    // on the skin. Adding or reordering draws from rng below would move them.
    Rng rng(uint32_t(f.kind) * 77 + 5);
    if (f.pattern == "stripes" || f.pattern == "bands") {
        int n = std::max(1, f.patternCount);
        for (int i = 0; i < n; ++i) {
            // Three bands land at 0.2, 0.51 and 0.82, with the outer two at the ends of the range.
            // Four stripes are centred in equal parts instead: about 0.35, 0.49, 0.62 and 0.76.
            double uc = (f.pattern == "bands") ? 0.2 + 0.62 * i / std::max(1, n - 1) : 0.28 + 0.55 * (i + 0.5) / n;
            if (n == 1) uc = 0.45;
            double wdt = (f.pattern == "bands") ? 0.075 : 0.05;
            Poly band;
            for (int k = 0; k <= 12; ++k) {
                double v = -H + 2 * H * k / 12;
                // Both sides get the same wobble, so the band is wavy but keeps its width.
                band.push_back({uc - wdt + 0.025 * std::sin(k * 0.8), v});
            }
            for (int k = 12; k >= 0; --k) {
                double v = -H + 2 * H * k / 12;
                band.push_back({uc + wdt + 0.025 * std::sin(k * 0.8), v});
            }
            Poly m = mapPoly(s, band);
            polyPath(cr, m);
            setColor(cr, f.colAccent.alpha(0.92));
            cairo_fill_preserve(cr);
            if (f.pattern == "bands") {
                setColor(cr, Rgba::hex("#1b1b1b").alpha(0.85));
                cairo_set_line_width(cr, std::max(1.0, ow * 1.1));
                cairo_stroke(cr);
            } else {
                // The fill kept the path. Without clearing it the next stripe would be added to it
                // and this one painted again, darker because the colour is translucent.
                cairo_new_path(cr);
            }
        }
    } else if (f.pattern == "spots") {
        int n = std::max(1, f.patternCount);
        for (int i = 0; i < n; ++i) {
            double u = rng.uniform(0.22, 0.92);
            double up = f.halfHeight(u, true), dn = f.halfHeight(u, false);
            // From 85% of the way to the back down to 30% of the way to the belly, which leaves
            // the lower belly without spot centres.
            double v = rng.uniform(-up * 0.85, dn * 0.3);
            Pt c = s.map(u, v);
            double r = rng.uniform(0.035, 0.07) * H;
            cairo_new_path(cr);
            cairo_arc(cr, c.first, c.second, r, 0, 2 * kPi);
            setColor(cr, f.colAccent.alpha(0.85));
            cairo_fill(cr);
        }
    } else if (f.pattern == "lateral") {
        Poly line;
        for (int k = 0; k <= 30; ++k) {
            double u = 0.12 + 0.88 * k / 30;
            // The share of H added to the body's own height keeps the line visible at the thin
            // peduncle.
            line.push_back({u, -f.halfHeight(u, true) * 0.18 - H * 0.03});
        }
        for (int k = 30; k >= 0; --k) {
            double u = 0.12 + 0.88 * k / 30;
            line.push_back({u, f.halfHeight(u, false) * 0.12 + H * 0.02});
        }
        polyPath(cr, mapPoly(s, line));
        setColor(cr, f.colAccent.alpha(0.9));
        cairo_fill(cr);
    } else if (f.pattern == "saddle") {
        // A dark back (tangs, sharks): the upper third in the accent colour.
        Poly back;
        for (int k = 0; k <= 30; ++k) {
            double u = double(k) / 30;
            back.push_back({u, -H});
        }
        for (int k = 30; k >= 0; --k) {
            double u = double(k) / 30;
            double up = f.halfHeight(u, true);
            // The lower edge waves between the centre line (sine at -1) and half the back's height
            // (sine at 1).
            back.push_back({u, -up * (0.25 + 0.25 * std::sin(u * 9))});
        }
        polyPath(cr, mapPoly(s, back));
        setColor(cr, f.colAccent.alpha(0.9));
        cairo_fill(cr);
    }
    if (f.has("scales")) {
        setColor(cr, f.colOutline.alpha(0.22));
        cairo_set_line_width(cr, std::max(0.6, ow * 0.5));
        double step = std::max(4.0, H * 0.09);
        int cols = int(f.bodyLength() * 0.8 / step);
        for (int ci = 0; ci < cols; ++ci) {
            double u = 0.25 + 0.7 * ci / std::max(1, cols);
            double up = f.halfHeight(u, true), dn = f.halfHeight(u, false);
            // Odd columns start half a step higher, so the scales interlock like roof tiles.
            for (double v = -up + step * ((ci % 2) ? 0.5 : 1.0); v < dn - step * 0.5; v += step) {
                Pt c = s.map(u, v);
                cairo_new_path(cr);
                // The arc covers the side facing the nose and is open towards the tail.
                cairo_arc(cr, c.first + step * 0.2, c.second, step * 0.55, kPi * 0.6, kPi * 1.4);
                cairo_stroke(cr);
            }
        }
    }
}

void drawExtrasBehind(cairo_t* cr, const Spine& s, const FishSpec& f, double ow, int frame) {
    const double H = f.height;
    if (f.has("lure")) {
        // The angler's stalk arcs forward from the forehead to a glowing bulb.
        // The bulb hangs in front of the mouth, inside the frame.
        double up = f.halfHeight(0.22, true);
        // Limits the stalk to the room above the forehead, less 12% of H for the glow. With H =
        // 100 and a forehead 30 above the centre, that is min(20, 50 - 30 - 12) = 8.
        double rise = std::min(H * 0.2, H / 2.0 - up - H * 0.12);
        Pt a = s.map(0.22, -up + 1);
        Pt tip = s.map(0.02, -up * 0.55 - rise * 0.3);
        Pt ctl = s.map(0.1, -up - rise * 1.6);
        cairo_move_to(cr, a.first, a.second);
        // Both control points are the same, which pulls the stalk into a sharper arch than two
        // separate ones would.
        cairo_curve_to(cr, ctl.first, ctl.second, ctl.first, ctl.second, tip.first, tip.second);
        setColor(cr, f.colOutline);
        cairo_set_line_width(cr, std::max(1.2, ow * 1.2));
        cairo_stroke(cr);
        // Pulses between 0.5 and 1 once per swim cycle, so the last frame leads back into the
        // first.
        double glow = 0.75 + 0.25 * std::sin(2 * kPi * frame / std::max(1, f.frames));
        setRadial(
            cr, tip.first, tip.second, 0, H * 0.13,
            {{0, Rgba::hex("#fffbd0", glow)}, {0.35, Rgba::hex("#ffe25a", 0.7 * glow)}, {1, Rgba::hex("#ffe25a", 0)}});
        cairo_arc(cr, tip.first, tip.second, H * 0.13, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_arc(cr, tip.first, tip.second, H * 0.05, 0, 2 * kPi);
        setColor(cr, Rgba::hex("#fffde8"));
        cairo_fill(cr);
    }
}

void drawExtrasFront(cairo_t* cr, const Spine& s, const FishSpec& f, double ow, int frame) {
    const double H = f.height;
    if (f.sword > 0) {
        Poly sw;
        // The sword starts at t = 0.05, inside the head, and narrows to 2% of the height at its
        // tip, the point that noseX places on the margin.
        double up = f.halfHeight(0.04, true) * 0.5;
        sw.push_back({0.05, -up});
        sw.push_back({-f.sword, -H * 0.01});
        sw.push_back({-f.sword, H * 0.01});
        sw.push_back({0.05, up * 0.6});
        polyPath(cr, mapPoly(s, sw));
        setLinear(cr, 0, H * 0.45, 0, H * 0.55, {{0, f.colTop.lighter(0.2)}, {1, f.colBelly}});
        cairo_fill_preserve(cr);
        setColor(cr, f.colOutline);
        cairo_set_line_width(cr, ow);
        cairo_stroke(cr);
    }
    // Mouth.
    {
        Pt a = s.map(0.015, f.halfHeight(0.02, false) * 0.2);
        Pt b = s.map(0.07, f.halfHeight(0.07, false) * 0.35);
        cairo_move_to(cr, a.first, a.second);
        cairo_line_to(cr, b.first, b.second);
        setColor(cr, f.colOutline.alpha(0.9));
        cairo_set_line_width(cr, std::max(0.8, ow * 0.8));
        cairo_stroke(cr);
    }
    if (f.has("teeth")) {
        setColor(cr, {1, 1, 1, 1});
        // Four separate triangles collected in one path and filled together after the loop.
        for (int i = 0; i < 4; ++i) {
            double u = 0.03 + i * 0.025;
            Pt a = s.map(u, f.halfHeight(u, false) * 0.25);
            cairo_move_to(cr, a.first - H * 0.02, a.second);
            cairo_line_to(cr, a.first + H * 0.02, a.second);
            cairo_line_to(cr, a.first, a.second + H * 0.05);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
    }
    if (f.has("whiskers")) {
        setColor(cr, f.colFin.darker(0.2));
        cairo_set_line_width(cr, std::max(0.8, ow * 0.8));
        for (int i = 0; i < 2; ++i) {
            Pt a = s.map(0.03, f.halfHeight(0.03, false) * 0.3);
            // One sway per swim cycle; adding i puts the two whiskers out of step.
            double sway = 0.15 * std::sin(2 * kPi * frame / f.frames + i);
            cairo_move_to(cr, a.first, a.second);
            cairo_curve_to(cr, a.first - H * 0.12, a.second + H * (0.08 + 0.05 * i), a.first - H * (0.1 + sway),
                           a.second + H * (0.25 + 0.05 * i), a.first + H * (0.02 - sway * 0.3),
                           a.second + H * (0.32 + 0.06 * i));
            cairo_stroke(cr);
        }
    }
    if (f.has("gills")) {
        setColor(cr, f.colOutline.alpha(0.6));
        cairo_set_line_width(cr, std::max(0.8, ow * 0.7));
        for (int i = 0; i < 3; ++i) {
            double u = 0.2 + i * 0.035;
            Pt a = s.map(u, -f.halfHeight(u, true) * 0.35);
            Pt b = s.map(u - 0.01, f.halfHeight(u, false) * 0.35);
            cairo_move_to(cr, a.first, a.second);
            cairo_line_to(cr, b.first, b.second);
        }
        cairo_stroke(cr);
    } else {
        // The gill cover arc.
        double u = f.eyeAt + 0.1;
        Pt a = s.map(u, -f.halfHeight(u, true) * 0.5);
        Pt m = s.map(u + 0.035, 0);
        Pt b = s.map(u, f.halfHeight(u, false) * 0.55);
        cairo_move_to(cr, a.first, a.second);
        cairo_curve_to(cr, m.first, m.second, m.first, m.second, b.first, b.second);
        setColor(cr, f.colOutline.alpha(0.35));
        cairo_set_line_width(cr, std::max(0.8, ow * 0.8));
        cairo_stroke(cr);
    }
    if (f.has("badge")) {
        // The phone-credit emblem: a coin with a handset on the flank.
        Pt c = s.map(0.52, 0);
        double r = H * 0.2;
        coin(cr, c.first, c.second, r, 1.0);
        // Only the origin moves to the coin's centre, so the handset stays upright while the flank
        // bends.
        cairo_save(cr);
        cairo_translate(cr, c.first, c.second);
        roundRect(cr, -r * 0.28, -r * 0.45, r * 0.56, r * 0.9, r * 0.12);
        setColor(cr, Rgba::hex("#c0392b"));
        cairo_fill(cr);
        roundRect(cr, -r * 0.2, -r * 0.33, r * 0.4, r * 0.55, r * 0.05);
        setColor(cr, Rgba::hex("#dff6ff"));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    if (f.has("crown")) {
        Pt c = s.map(0.12, -f.halfHeight(0.12, true) - H * 0.02);
        cairo_save(cr);
        cairo_translate(cr, c.first, c.second);
        // Follows the tilt of the spine at the head and leans a further 0.2 radians towards the
        // nose.
        cairo_rotate(cr, s.angleAt(0.12) - 0.2);
        double w = H * 0.22;
        cairo_move_to(cr, -w / 2, 0);
        cairo_line_to(cr, -w / 2, -w * 0.5);
        cairo_line_to(cr, -w / 4, -w * 0.2);
        cairo_line_to(cr, 0, -w * 0.6);
        cairo_line_to(cr, w / 4, -w * 0.2);
        cairo_line_to(cr, w / 2, -w * 0.5);
        cairo_line_to(cr, w / 2, 0);
        cairo_close_path(cr);
        setLinear(cr, 0, -w * 0.6, 0, 0, {{0, Rgba::hex("#fff3a0")}, {1, Rgba::hex("#e8a200")}});
        cairo_fill_preserve(cr);
        setColor(cr, Rgba::hex("#7a4a00"));
        cairo_set_line_width(cr, ow * 0.8);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// Built directly in picture coordinates: the fin swings as a stiff fan about its root rather than
// bending with the spine. A length of 0 or less means no pectoral fin.
void drawPectoral(cairo_t* cr, const Spine& s, const FishSpec& f, double ow, double phase, bool big) {
    if (f.pectoralLength <= 0) return;
    double u = f.pectoralAt;
    Pt root = s.map(u, f.halfHeight(u, false) * 0.25);
    double len = f.pectoralLength * f.bodyLength() * (big ? 1.6 : 1.0);
    // Flaps twice per tail beat, between 0.2 and 0.9 radians below the line of the spine. The
    // factor on the phase has to stay a whole number or the frames would no longer loop.
    double a = s.angleAt(u) + 0.55 + 0.35 * std::sin(phase * 2);
    Poly p;
    p.push_back(root);
    double spread = big ? 0.9 : 0.35;
    for (int i = 0; i <= 16; ++i) {
        double k = -spread + 2 * spread * i / 16;
        // The big fan has a scalloped edge between 75% and 100% of its length. The ordinary one is
        // just rounded, dropping to about 91% at its sides.
        double rr = len * (big ? (0.75 + 0.25 * std::fabs(std::cos(k * 9))) : std::cos(k * 1.2));
        p.push_back({root.first + rr * std::cos(a + k), root.second + rr * std::sin(a + k)});
    }
    fillFin(cr, p, f, ow, root);
}

} // namespace

Image FishSpec::canvas() const {
    // Subtracting 1e-9 stops rounding noise from adding a pixel: a product that comes out as
    // 120.00000000001 stays 120 rather than becoming 121.
    return Image(int(std::ceil((width + 2 * padX) * density - 1e-9)),
                 int(std::ceil((height + 2 * padY) * density - 1e-9)));
}

// Scaling before translating makes the padding count in frame units: a padX of 4 at density 2
// moves the origin by 8 pixels. Painters then draw in frame coordinates at whatever density.
void FishSpec::enterFrame(cairo_t* cr) const {
    cairo_scale(cr, density, density);
    cairo_translate(cr, padX, padY);
}

// Paints from back to front: lure, fins, tail, body with its pattern, outline, front details, eye,
// pectoral. The later layers cover the roots of the earlier ones, so the order cannot be changed
// freely. bodyOnly stops after a plain white silhouette of body and tail.
static Image paintGenericFish(const FishSpec& f, int frame, bool bellyUp, bool bodyOnly, double mouthOpen = 0) {
    Image img = f.canvas();
    Pen cr(img);
    f.enterFrame(cr);
    if (bellyUp) {
        // Mirrors about the middle of the frame: y becomes height - y, so 10 in a frame of 100
        // goes to 90.
        cairo_translate(cr, 0, f.height);
        cairo_scale(cr, 1, -1);
    }
    double phase = 2 * kPi * frame / std::max(1, f.frames);
    Spine s(f, phase, f.swim);
    double ow = std::max(1.0, f.height * 0.03);

    Poly body = mapPoly(s, bodyTV(f));
    Poly tail = mapPoly(s, tailTV(f));
    if (bodyOnly) {
        polyPath(cr, body);
        polyPath(cr, tail);
        // Body and tail overlap near t = 1 and run the same way round, so the winding rule fills
        // the overlap. The even-odd rule would leave a hole there.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        setColor(cr, {1, 1, 1, 1});
        cairo_fill(cr);
        return img;
    }
    drawExtrasBehind(cr, s, f, ow, frame);
    // Fins behind the body.
    if (f.dorsal.present()) {
        Poly d = mapPoly(s, finTV(f, f.dorsal, true, phase));
        // The root lies on the centre line under the middle of the fin, so colour fans out from
        // within the body.
        fillFin(cr, d, f, ow, s.map((f.dorsal.from + f.dorsal.to) / 2, 0));
    }
    if (f.anal.present()) {
        // The phase offsets here and for the pelvic fin keep the fins from rippling in step.
        Poly a = mapPoly(s, finTV(f, f.anal, false, phase + 1));
        fillFin(cr, a, f, ow, s.map((f.anal.from + f.anal.to) / 2, 0));
    }
    if (f.pelvic.present()) {
        Poly a = mapPoly(s, finTV(f, f.pelvic, false, phase + 2));
        fillFin(cr, a, f, ow, s.map((f.pelvic.from + f.pelvic.to) / 2, 0));
    }
    fillFin(cr, tail, f, ow, s.map(1.0, 0));
    // Tail stripes for banded fish.
    if (f.pattern == "bands") {
        cairo_save(cr);
        polyPath(cr, tail);
        cairo_clip(cr);
        Poly edge;
        double T = f.tailLength;
        // Covers the last quarter of the tail's length and runs past its end; the clip to the tail
        // trims it.
        for (int k = 0; k <= 10; ++k) edge.push_back({1 + T * 0.75, -f.height + 2.0 * f.height * k / 10});
        for (int k = 10; k >= 0; --k) edge.push_back({1 + T * 1.2, -f.height + 2.0 * f.height * k / 10});
        polyPath(cr, mapPoly(s, edge));
        setColor(cr, Rgba::hex("#1b1b1b", 0.7));
        cairo_fill(cr);
        cairo_restore(cr);
    }

    // The body.
    double top = f.height / 2.0 - f.top * f.height, bot = f.height / 2.0 + f.bottom * f.height;
    polyPath(cr, body);
    setLinear(cr, 0, top, 0, bot,
              {{0, f.colTop.darker(0.12)}, {0.35, f.colTop}, {0.62, f.colBelly}, {1, f.colBelly.darker(0.08)}});
    cairo_fill_preserve(cr);
    cairo_save(cr);
    // The clip uses up the path, which is why the outline is laid again further down. It is
    // stroked after the restore so that its outer half is not cut off.
    cairo_clip(cr);
    drawPattern(cr, s, f, ow);
    // A soft light on the upper flank and a shade along the belly.
    {
        Pt c = s.map(0.35, -f.halfHeight(0.35, true) * 0.45);
        double rx = f.bodyLength() * 0.32, ry = f.halfHeight(0.35, true) * 0.4;
        cairo_save(cr);
        cairo_translate(cr, c.first, c.second);
        // A scale of 0 would put the cairo context into an error state, hence the floor of 1.
        cairo_scale(cr, rx, std::max(1.0, ry));
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        // cairo holds path points already transformed, so the ellipse survives this restore while
        // the gradient's radius is given in unscaled units again.
        cairo_restore(cr);
        setRadial(cr, c.first, c.second, 0, rx, {{0, {1, 1, 1, 0.45}}, {1, {1, 1, 1, 0}}});
        cairo_fill(cr);
    }
    cairo_restore(cr);
    polyPath(cr, body);
    setColor(cr, f.colOutline);
    cairo_set_line_width(cr, ow);
    cairo_stroke(cr);

    drawExtrasFront(cr, s, f, ow, frame);
    if (mouthOpen > 0) {
        // A wide open mouth (the whale's cry).
        Pt a = s.map(0.0, f.halfHeight(0.02, false) * 0.1);
        Pt b = s.map(0.16, f.halfHeight(0.16, false) * 0.2);
        // The lower lip: from 30% of the belly's height there when barely open to 100% at
        // mouthOpen = 1.
        Pt c = s.map(0.02, f.halfHeight(0.05, false) * (0.3 + 0.7 * mouthOpen));
        cairo_move_to(cr, a.first, a.second);
        cairo_curve_to(cr, a.first + 6, a.second - 2, b.first - 4, b.second, b.first, b.second);
        cairo_curve_to(cr, b.first - 8, c.second, c.first + 4, c.second, a.first, a.second);
        setColor(cr, Rgba::hex("#5a1020"));
        cairo_fill_preserve(cr);
        setColor(cr, f.colOutline);
        cairo_set_line_width(cr, ow);
        cairo_stroke(cr);
    }
    drawEye(cr, s, f, ow);
    drawPectoral(cr, s, f, ow, phase, f.has("spikes"));
    return img;
}

// Styles other than "fish" have their own painters behind paintCreature and do not use the spine
// at all.
Image paintFish(const FishSpec& f, int frame, bool bellyUp) {
    if (f.style != "fish") return paintCreature(f, frame, bellyUp);
    return paintGenericFish(f, frame, bellyUp, false);
}

Image paintCry(const FishSpec& f, int frame) {
    // Opens wide, spouts, closes: a bell over the cry frames.
    int n = std::max(1, f.cryFrames);
    // Sampling at the middle of each frame makes the bell symmetrical and gives even the first and
    // last frame some opening: for four frames 0.38, 0.92, 0.92, 0.38.
    double k = std::sin(kPi * (frame + 0.5) / n);
    FishSpec g = f;
    // The fish swims with 40% of its usual bend while it cries. This is done on a copy, as the
    // spec is shared with the ordinary frames.
    g.swim = f.swim * 0.4;
    Image img = paintGenericFish(g, frame, false, false, k);
    // A new pen starts without the frame transform, so enterFrame is needed again before drawing
    // over the finished fish.
    Pen cr(img);
    f.enterFrame(cr);
    // A water spout from the blowhole, growing with the cry.
    double L = f.bodyLength();
    double x = f.noseX() + L * 0.3, y = f.height / 2.0 - f.top * f.height * 0.95;
    // Measured from the blowhole up to 2 pixels below the frame's top, so the height of the spout
    // adapts to the room above the fish.
    double h = std::max(2.0, y - 2) * k;
    for (int i = 0; i < 7; ++i) {
        double a = -kPi / 2 + (i - 3) * 0.28;
        // The middle jet has the full height and the outermost ones about 48% of it.
        double r = h * (0.7 + 0.3 * std::cos((i - 3) * 0.8));
        double ex = x + std::cos(a) * r, ey = y + std::sin(a) * r;
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + (ex - x) * 0.3, y - r * 0.9, ex, ey - r * 0.2, ex, ey + r * 0.15);
    }
    setColor(cr, Rgba::hex("#e8fbff", 0.85));
    cairo_set_line_width(cr, std::max(2.0, f.height * 0.035));
    cairo_stroke(cr);
    for (int i = 0; i < 6; ++i) {
        double bx = x + (i - 2.5) * h * 0.25, by = y - h * (0.6 + 0.08 * (i % 3));
        bubble(cr, bx, by, std::max(1.5, f.height * 0.025 * (1 + i % 2)), k);
    }
    return img;
}

// ---- the physics outline ---------------------------------------------------------

std::vector<std::vector<std::pair<double, double>>> fishShape(const FishSpec& f) {
    // The outline as the game draws it at rest: body and tail for painted
    // fish (fins are too thin to count as hits), the whole creature otherwise.
    Image mask = f.style == "fish" ? paintGenericFish(f, 0, true, true) : paintCreature(f, 0, true);
    const int W = mask.width(), H = mask.height();
    const double cy = H / 2.0;
    // Half height of the silhouette in each pixel column, 0 where the column is empty. Pixels
    // count once they are about half opaque.
    std::vector<double> h(size_t(W), 0.0);
    int x0 = W, x1 = -1;
    for (int x = 0; x < W; ++x) {
        int topY = -1, botY = -1;
        for (int y = 0; y < H; ++y)
            if (mask.alphaAt(x, y) > 127) {
                if (topY < 0) topY = y;
                botY = y;
            }
        if (topY < 0) continue;
        // Union of the outline and its mirror: the body does not flip.
        h[size_t(x)] = std::max(cy - topY, botY + 1 - cy);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
    }
    std::vector<std::vector<std::pair<double, double>>> polys;
    // Nothing opaque in the mask: no polygons.
    if (x1 < x0) return polys;

    // Upper concave hull of the profile over [a, b], evaluated at x.
    auto hullAt = [&](int a, int b, double x) {
        // Tries all chords between two columns that span x and keeps the highest. Heights 10 at
        // column 0 and 20 at column 10 give at least 15 at column 5. The cost grows with the
        // square of the piece's width per call, and the search below calls it for most columns.
        double best = 0;
        for (int i = a; i <= b; ++i)
            for (int j = i; j <= b; ++j) {
                if (double(i) > x || double(j) < x) continue;
                double v =
                    (i == j) ? h[size_t(i)] : h[size_t(i)] + (h[size_t(j)] - h[size_t(i)]) * (x - i) / double(j - i);
                best = std::max(best, v);
            }
        return best;
    };
    // Split where the profile pinches most below its hull (the peduncle).
    std::vector<std::pair<int, int>> pieces{{x0, x1}};
    // At most one split per round, so at most four pieces.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::pair<int, int>> next;
        bool split = false;
        for (auto [a, b] : pieces) {
            int worst = -1;
            double depth = 0;
            // Leaves out the outer sixth at both ends, so that a split does not shave off a
            // sliver: for columns 0 to 60 it looks at 10 to 50.
            for (int x = a + (b - a) / 6; x <= b - (b - a) / 6; ++x) {
                double dd = hullAt(a, b, x) - h[size_t(x)];
                if (dd > depth) {
                    depth = dd;
                    worst = x;
                }
            }
            // The pinch must be deeper than 3 pixels and than a quarter of the hull. Under a hull
            // of 40, a profile of 28 splits (12 > 10) and one of 31 does not.
            if (!split && worst > 0 && depth > std::max(3.0, 0.25 * hullAt(a, b, worst))) {
                // Both pieces keep the column of the split, so there is no gap between them.
                next.push_back({a, worst});
                next.push_back({worst, b});
                split = true;
            } else {
                next.push_back({a, b});
            }
        }
        pieces = next;
        if (!split) break;
    }
    for (auto [a, b] : pieces) {
        // A piece this narrow would give a degenerate polygon.
        if (b - a < 2) continue;
        std::vector<std::pair<double, double>> upper;
        // Samples the hull at both ends and at the thirds; mirrored below, that makes eight
        // corners per piece.
        for (int k = 0; k < 4; ++k) {
            double x = a + (b - a) * k / 3.0;
            // At least 1 pixel, so that top and bottom corners never coincide at a pointed end.
            double v = std::max(1.0, hullAt(a, b, x));
            // x is measured from the middle of the mask, in its pixels, with density and padding
            // included.
            upper.push_back({x - W / 2.0, v});
        }
        // Counter-clockwise in y-up body space: along the bottom left to
        // right, then back along the top.
        std::vector<std::pair<double, double>> poly;
        for (auto& [x, v] : upper) poly.push_back({x, -v});
        for (auto it = upper.rbegin(); it != upper.rend(); ++it) poly.push_back({it->first, it->second});
        polys.push_back(poly);
    }
    return polys;
}

} // namespace contentgen::art
