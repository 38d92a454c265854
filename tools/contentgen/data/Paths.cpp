// Paths are authored as waypoints and turned into Bezier sections with
// Catmull-Rom tangents, so every path is smooth (C1) through its waypoints and
// each section starts exactly where the previous one ended. Section times
// follow the section's arc length, which keeps the swim speed even.
//
// Screen: 960 wide, 540 high at 16:9; taller screens show more at the top, so
// no path leaves or enters through the top edge and the action stays within
// y 60..520. Shoal paths start at least 250 points off screen (the entering
// fish swims at ten times its speed until it touches the screen sensor) and
// end at least 400 points off screen, beyond any shoal offset, so the fish
// always leaves the sensor and is destroyed.
#include "data/Paths.h"
#include <cmath>

namespace contentgen::data {

namespace {

using Pts = std::vector<Vec2>;

Vec2 bezierAt(const BezierSection& s, double t) {
    double u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * s.sp.x + b * s.cp1.x + c * s.cp2.x + d * s.ep.x, a * s.sp.y + b * s.cp1.y + c * s.cp2.y + d * s.ep.y};
}

double arcLength(const BezierSection& s) {
    double len = 0;
    Vec2 prev = s.sp;
    for (int i = 1; i <= 64; ++i) {
        Vec2 p = bezierAt(s, i / 64.0);
        len += std::hypot(p.x - prev.x, p.y - prev.y);
        prev = p;
    }
    return len;
}

double round2(double v) { return std::round(v * 100.0) / 100.0; }
Vec2 round2(Vec2 v) { return {round2(v.x), round2(v.y)}; }

/// Catmull-Rom through the points, with mirrored phantom points at both ends.
std::vector<BezierSection> spline(const Pts& p) {
    std::vector<BezierSection> out;
    size_t n = p.size();
    auto at = [&](long i) -> Vec2 {
        if (i < 0) return {2 * p[0].x - p[1].x, 2 * p[0].y - p[1].y};
        if (i >= static_cast<long>(n)) return {2 * p[n - 1].x - p[n - 2].x, 2 * p[n - 1].y - p[n - 2].y};
        return p[static_cast<size_t>(i)];
    };
    for (long i = 0; i + 1 < static_cast<long>(n); ++i) {
        Vec2 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        BezierSection s;
        s.sp = round2(p1);
        s.cp1 = round2(Vec2{p1.x + (p2.x - p0.x) / 6.0, p1.y + (p2.y - p0.y) / 6.0});
        s.cp2 = round2(Vec2{p2.x - (p3.x - p1.x) / 6.0, p2.y - (p3.y - p1.y) / 6.0});
        s.ep = round2(p2);
        out.push_back(s);
    }
    return out;
}

/// Sections timed by length at `speed` points per second.
std::vector<BezierSection> atSpeed(const Pts& p, double speed) {
    auto secs = spline(p);
    for (auto& s : secs) s.time = round2(std::max(0.2, arcLength(s) / speed));
    return secs;
}

/// Boss timing: the first section takes `entry` seconds, the last `exit`,
/// the ones between share `middle` seconds by length.
std::vector<BezierSection> timed(const Pts& p, double entry, double middle, double exit) {
    auto secs = spline(p);
    double inner = 0;
    for (size_t i = 1; i + 1 < secs.size(); ++i) inner += arcLength(secs[i]);
    for (size_t i = 0; i < secs.size(); ++i) {
        if (i == 0)
            secs[i].time = entry;
        else if (i + 1 == secs.size())
            secs[i].time = exit;
        else
            secs[i].time = round2(middle * arcLength(secs[i]) / inner);
    }
    return secs;
}

Pts mirrorX(Pts p) {
    for (auto& v : p) v.x = 960 - v.x;
    return p;
}
Pts mirrorY(Pts p) {
    for (auto& v : p) v.y = 580 - v.y;
    return p;
} // about y = 290, inside 60..520

// Shoal shapes, authored swimming left to right. Ends are far off screen.
const Pts kWave = {{-300, 300}, {0, 300}, {240, 370}, {480, 300}, {720, 230}, {960, 300}, {1400, 300}};
const Pts kRise = {{-300, 110}, {0, 140}, {300, 230}, {600, 340}, {900, 440}, {1400, 500}};
const Pts kHump = {{-300, 150}, {0, 170}, {300, 360}, {600, 410}, {900, 270}, {1400, 150}};
const Pts kSCurve = {{-300, 430}, {100, 430}, {350, 340}, {600, 230}, {860, 200}, {1400, 200}};
const Pts kDouble = {{-300, 280}, {0, 280}, {170, 400}, {400, 200}, {640, 400}, {880, 220}, {1400, 300}};
const Pts kUTurn = {{-300, 430}, {100, 430}, {520, 420}, {760, 320}, {600, 190}, {220, 160}, {-450, 160}};
const Pts kFromBed = {{250, -300}, {300, 0}, {420, 200}, {650, 330}, {900, 380}, {1400, 400}};
const Pts kRainbow = {{120, -300}, {180, 0}, {330, 300}, {520, 420}, {720, 300}, {860, 0}, {920, -450}};
const Pts kLoop = {{-300, 250}, {150, 250}, {420, 250}, {580, 340}, {480, 450},
                   {370, 350},  {540, 240}, {820, 250}, {1400, 250}};
const Pts kZigzag = {{-300, 200}, {100, 200}, {300, 370}, {500, 200}, {700, 370}, {900, 220}, {1400, 300}};
const Pts kStraight = {{-300, 340}, {480, 315}, {1400, 345}};
const Pts kDive = {{-300, 470}, {80, 460}, {320, 300}, {560, 140}, {820, 160}, {1400, 330}};
const Pts kCornerUp = {{-250, -250}, {60, 60}, {330, 230}, {640, 330}, {960, 460}, {1400, 500}};

struct Shoal {
    int id;
    const Pts* shape;
    bool rightToLeft;
    bool flipY;
    double speed;
};

// Ids 0 to 13 are also the title screen's demonstration paths: a mix of
// directions that reads well behind the logo and the start button.
const Shoal kShoals[] = {
    {0, &kWave, false, false, 62},      {1, &kWave, true, false, 60},      {2, &kRise, false, false, 58},
    {3, &kRise, true, false, 64},       {4, &kHump, false, false, 60},     {5, &kHump, true, true, 56},
    {6, &kSCurve, false, false, 62},    {7, &kSCurve, true, false, 60},    {8, &kDouble, false, false, 66},
    {9, &kFromBed, false, false, 55},   {10, &kFromBed, true, false, 58},  {11, &kRise, false, true, 60},
    {12, &kStraight, true, false, 70},  {13, &kLoop, false, false, 62},    {14, &kWave, false, true, 58},
    {15, &kWave, true, true, 64},       {16, &kRise, true, true, 62},      {17, &kHump, true, false, 58},
    {18, &kHump, false, true, 60},      {19, &kSCurve, false, true, 56},   {20, &kSCurve, true, true, 62},
    {21, &kDouble, true, false, 64},    {22, &kDouble, false, true, 60},   {23, &kDouble, true, true, 62},
    {24, &kUTurn, false, false, 56},    {25, &kUTurn, true, false, 58},    {26, &kUTurn, false, true, 60},
    {27, &kUTurn, true, true, 56},      {28, &kRainbow, false, false, 54}, {29, &kRainbow, true, false, 56},
    {30, &kLoop, true, false, 60},      {31, &kLoop, false, true, 62},     {32, &kZigzag, false, false, 64},
    {33, &kZigzag, true, false, 62},    {34, &kZigzag, false, true, 60},   {35, &kStraight, false, false, 72},
    {36, &kStraight, false, true, 68},  {37, &kDive, false, false, 60},    {38, &kDive, true, false, 62},
    {39, &kCornerUp, false, false, 58}, {40, &kCornerUp, true, false, 60}, {41, &kDive, true, true, 58},
};

// Boss paths: 3 s to swim in, 25 s on screen, then 4 s to swim away, so the
// boss is leaving when its 30 s run out. 51 to 54 serve every boss; 55, 57,
// 58, 59 only the smaller bosses (wide loops); 56, 60, 61, 62 only the two
// largest, drawn at 1.5 and 2.25 times their size (tight loops near the centre).
struct Boss {
    int id;
    Pts points;
};
const Boss kBosses[] = {
    {51,
     {{-380, 300},
      {200, 300},
      {460, 380},
      {720, 300},
      {600, 200},
      {340, 220},
      {260, 340},
      {480, 390},
      {700, 320},
      {1500, 330}}},
    {52,
     {{1340, 280},
      {760, 280},
      {500, 200},
      {260, 280},
      {360, 380},
      {620, 360},
      {700, 250},
      {480, 200},
      {260, 300},
      {-540, 300}}},
    {53,
     {{480, -420},
      {480, 180},
      {700, 300},
      {480, 390},
      {260, 300},
      {480, 200},
      {700, 300},
      {480, 370},
      {300, 280},
      {-540, 260}}},
    {54,
     {{-380, 220},
      {240, 220},
      {480, 320},
      {720, 220},
      {720, 360},
      {480, 260},
      {240, 360},
      {300, 230},
      {560, 330},
      {1500, 320}}},
    {55,
     {{-380, 400},
      {180, 400},
      {480, 160},
      {780, 400},
      {780, 160},
      {480, 400},
      {180, 160},
      {300, 300},
      {640, 300},
      {1500, 280}}},
    {56,
     {{1340, 300},
      {660, 300},
      {540, 220},
      {420, 300},
      {540, 360},
      {660, 280},
      {540, 230},
      {420, 330},
      {480, 300},
      {-540, 300}}},
    {57,
     {{1340, 180},
      {780, 180},
      {200, 260},
      {300, 410},
      {680, 400},
      {780, 250},
      {460, 160},
      {200, 300},
      {500, 400},
      {-540, 380}}},
    {58,
     {{480, -420},
      {480, 150},
      {760, 260},
      {640, 410},
      {320, 410},
      {200, 260},
      {480, 170},
      {760, 330},
      {500, 400},
      {1500, 420}}},
    {59,
     {{-380, 160},
      {160, 170},
      {360, 410},
      {600, 170},
      {800, 410},
      {640, 300},
      {320, 300},
      {200, 400},
      {600, 380},
      {1500, 300}}},
    {60,
     {{-380, 280},
      {320, 280},
      {480, 360},
      {640, 280},
      {480, 210},
      {320, 290},
      {480, 360},
      {640, 270},
      {480, 220},
      {1500, 250}}},
    {61,
     {{480, -420},
      {480, 210},
      {620, 300},
      {480, 370},
      {340, 300},
      {480, 230},
      {640, 320},
      {480, 360},
      {360, 300},
      {-540, 300}}},
    {62,
     {{1340, 240},
      {640, 240},
      {520, 340},
      {360, 300},
      {440, 210},
      {600, 250},
      {600, 350},
      {420, 340},
      {380, 240},
      {-540, 220}}},
};

// Fish-group paths: long, calm crossings at path speed 1 (group fish are not
// sped up), so a formation keeps its shape from one edge to the other.
struct Group {
    int id;
    Pts points;
    double speed;
};
const Group kGroups[] = {
    {71, {{-320, 300}, {-100, 300}, {480, 310}, {1060, 300}, {1500, 300}}, 75},
    {72, {{1280, 300}, {1060, 300}, {480, 290}, {-100, 300}, {-540, 300}}, 75},
    {73, {{-320, 200}, {-100, 210}, {480, 330}, {1060, 210}, {1500, 200}}, 70},
    {74, {{1280, 380}, {1060, 370}, {480, 250}, {-100, 370}, {-540, 380}}, 70},
    {75, {{-320, 390}, {-100, 390}, {480, 380}, {1060, 390}, {1500, 390}}, 80},
    {76, {{1280, 200}, {1060, 200}, {480, 210}, {-100, 200}, {-540, 200}}, 80},
    {77, {{-320, 170}, {-100, 190}, {480, 300}, {1060, 400}, {1500, 420}}, 72},
    {78, {{1280, 420}, {1060, 400}, {480, 300}, {-100, 190}, {-540, 170}}, 72},
};

} // namespace

PathTable buildPaths() {
    PathTable t;
    for (const auto& s : kShoals) {
        Pts p = *s.shape;
        if (s.flipY) p = mirrorY(p);
        if (s.rightToLeft) p = mirrorX(p);
        t[s.id] = atSpeed(p, s.speed);
    }
    for (const auto& b : kBosses) t[b.id] = timed(b.points, 3.0, 25.0, 4.0);
    for (const auto& g : kGroups) t[g.id] = atSpeed(g.points, g.speed);
    return t;
}

plist::Node pathsToPlist(const PathTable& paths) {
    auto root = plist::Node::dict();
    for (const auto& [id, secs] : paths) {
        auto arr = plist::Node::array();
        for (const auto& s : secs) {
            auto d = plist::Node::dict();
            d.set("sp_x", plist::Node::real(s.sp.x, 2));
            d.set("sp_y", plist::Node::real(s.sp.y, 2));
            d.set("cp1_x", plist::Node::real(s.cp1.x, 2));
            d.set("cp1_y", plist::Node::real(s.cp1.y, 2));
            d.set("cp2_x", plist::Node::real(s.cp2.x, 2));
            d.set("cp2_y", plist::Node::real(s.cp2.y, 2));
            d.set("ep_x", plist::Node::real(s.ep.x, 2));
            d.set("ep_y", plist::Node::real(s.ep.y, 2));
            d.set("time", plist::Node::real(s.time, 2));
            arr.push(std::move(d));
        }
        root.set(std::to_string(id), std::move(arr));
    }
    return root;
}

} // namespace contentgen::data
